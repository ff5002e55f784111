#!/usr/bin/env bash
# The show shortcut held by another program under Wine: while
# ixel_hot_key_probe.exe holds Ctrl+Shift+J (registered as the Win32 desktop
# does), ixel-desktop.exe, given the fake runtime so that it gets as far as
# its setup step, ends with "Failed to setup app:", the system's error 1409
# and status 3. A press reaching the program is windows.desktop's.
#
#   tests/windows/hot-key.sh PROBE.exe PROGRAM.exe FAKE-RUNTIME.dll PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 4 "PROBE.exe PROGRAM.exe FAKE-RUNTIME.dll PREFIX" "$@"
probe="$1"
begin_wine_session "$4"
install_fake_runtime "$2" "$3"
start_display 640x480x24
display="$DISPLAY"
unset DISPLAY

IXEL_WINE_DISPLAY="$display" "$windows_tests/wine-run.sh" "$session_prefix" "$probe" >"$work/holder" 2>&1 &
holder=$!
for _ in $(seq 300); do grep -q bound "$work/holder" && break; sleep 0.1; done
expect "the probe holds the keys" '^bound' "$(tr -d '\r' <"$work/holder")"

status=0
IXEL_WINE_DISPLAY="$display" timeout 30 "$windows_tests/wine-run.sh" "$session_prefix" \
  "$installed" >"$work/program.out" 2>"$work/program.err" || status=$?
# The run ended the prefix's processes, the holder with them.
wait "$holder" 2>/dev/null || true
[ "$status" = 3 ] || { echo "FAIL: the program ended with status $status, expected 3" >&2; failed=1; }
expect "the conflict's report" \
  '^Failed to setup app: failed to register shortcut Ctrl\+Shift\+J: the key combination is held by another application \(error 1409' \
  "$(tr -d '\r' <"$work/program.err")"
[ "$failed" = 0 ] || cat "$work/program.err" >&2
exit "$failed"
