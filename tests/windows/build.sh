#!/usr/bin/env bash
# Configures and builds the Windows build (cmake/windows_build.cmake) with
# MinGW-w64: the core's unit tests, the Win32 shell's tests,
# ixel-desktop.exe and its installer.
#
#   tests/windows/build.sh SOURCE-DIR BUILD-DIR
#
# Unoptimized and without debug information: the tests check behaviour, and
# this halves the compile time of the cross build.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SOURCE-DIR BUILD-DIR" >&2
  exit 2
fi
src="$1" build="$2"

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0
cmake --build "$build" --parallel "${IXEL_JOBS:-$(nproc)}" --target ixel_unit_tests ixel_win32_tests ixel_fake_webview2_runtime ixel_running_copy_probe ixel_hot_key_probe \
  ixel_run_at_log_in_probe ixel_tray_probe ixel_hud_window_probe ixel_display_mode_probe ixel-desktop ixel_installer ixel_upgrade_installer
