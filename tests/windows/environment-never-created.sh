#!/usr/bin/env bash
# ixel-desktop.exe under Wine with a runtime that takes the creation of the
# engine's environment on and never completes it (the fake runtime DLL with
# IXEL_FAKE_RUNTIME_NEVER_COMPLETES set): start-up must give up after its
# bound with the report "error while running Ixel desktop: the WebView2
# runtime did not create the web engine's environment within 30 s" as its
# only line on standard error (beside a stand-in model's notice) and end
# abnormally (status 3), instead of waiting for ever.
#
#   tests/windows/environment-never-created.sh PROGRAM.exe FAKE-RUNTIME.dll PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 3 "PROGRAM.exe FAKE-RUNTIME.dll PREFIX" "$@"
begin_wine_session "$3"
start_display 1280x800x24
install_fake_runtime "$1" "$2"

status=0
IXEL_FAKE_RUNTIME_NEVER_COMPLETES=1 IXEL_WINE_DISPLAY="$DISPLAY" timeout 90 \
  "$windows_tests/wine-run.sh" "$session_prefix" "$installed" >"$work/stdout" 2>"$work/stderr" || status=$?
expect_abnormal_end "$status" 90
expect_report "error while running Ixel desktop: the WebView2 runtime did not create the web engine's environment within 30 s" \
  "$work/stderr"
exit "$failed"
