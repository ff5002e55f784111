#!/usr/bin/env bash
# The show shortcut under Wine (ixel_hot_key_probe.exe, the Win32 desktop's
# own registration): a first copy binds Ctrl+Shift+J and sees a press while
# its window has the focus (Wine grabs no key for the whole X display, so
# this is as far as a press can be proved here); a second registration while
# the first holds the keys ends as the setup step does, with "Failed to
# setup app:", the system's error 1409 and status 3.
#
#   tests/windows/hot-key.sh PROBE.exe PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 2 "PROBE.exe PREFIX" "$@"
probe="$1" prefix="$2"
begin_wine_session "$prefix"
start_display 640x480x24
display="$DISPLAY"
unset DISPLAY

IXEL_WINE_DISPLAY="$display" "$windows_tests/wine-run.sh" "$prefix" "$probe" >"$work/holder" 2>&1 &
holder=$!
for _ in $(seq 300); do grep -q bound "$work/holder" && break; sleep 0.1; done
expect "the first copy binds the keys" '^bound' "$(tr -d '\r' <"$work/holder")"

# The press, with the holder's window focused.
window=$(DISPLAY="$display" xdotool search --sync --name 'ixel hot key probe' | head -1)
DISPLAY="$display" xdotool windowfocus --sync "$window" key ctrl+shift+j
for _ in $(seq 50); do grep -q pressed "$work/holder" && break; sleep 0.1; done
expect "a press reaches the holder" '^pressed' "$(tr -d '\r' <"$work/holder")"

status=0
IXEL_WINE_DISPLAY="$display" timeout 20 "$windows_tests/wine-run.sh" "$prefix" "$probe" \
  >"$work/second.out" 2>"$work/second.err" || status=$?
wait "$holder" 2>/dev/null || true
[ "$status" = 3 ] || { echo "FAIL: the second registration ended with status $status, expected 3" >&2; failed=1; }
expect "the conflict's report" \
  '^Failed to setup app: failed to register shortcut Ctrl\+Shift\+J: the key combination is held by another application \(error 1409' \
  "$(tr -d '\r' <"$work/second.err")"
exit "$failed"
