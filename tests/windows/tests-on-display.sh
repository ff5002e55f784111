#!/usr/bin/env bash
# The Win32 shell's tests that need real windows (the program's windows made
# by the window table), which the headless windows.win32_tests leaves out:
# the test program with a googletest filter, under Wine on a private Xvfb
# display.
#
#   tests/windows/tests-on-display.sh TESTS.exe FILTER PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 3 "TESTS.exe FILTER PREFIX" "$@"
tests="$1" filter="$2" prefix="$3"
begin_wine_session "$prefix"
start_display 1600x1000x24
IXEL_WINE_DISPLAY="$DISPLAY" "$windows_tests/wine-run.sh" "$prefix" "$tests" --gtest_filter="$filter"
