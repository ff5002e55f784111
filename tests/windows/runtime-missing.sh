#!/usr/bin/env bash
# ixel-desktop.exe under Wine, which has no WebView2 runtime: it must end
# within 20 s with the start-up report "error while running Ixel desktop: the
# WebView2 runtime is not installed" as its only line on standard error (beside a stand-in model's notice), end
# abnormally (status 3, as abort() on Windows), and show no window on the
# way: no message box of the C runtime, no crash dialog of Wine's debugger
# (either would also keep the process from ending). It runs on a private
# Xvfb display, so that such a window could appear and be seen.
#
#   tests/windows/runtime-missing.sh PROGRAM.exe PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 2 "PROGRAM.exe PREFIX" "$@"
program="$1" prefix="$2"
begin_wine_session "$prefix"
start_display 1280x800x24
display="$DISPLAY"
unset DISPLAY

start=$(date +%s%N)
IXEL_WINE_DISPLAY="$display" timeout 20 "$windows_tests/wine-run.sh" "$prefix" "$program" \
  >"$work/stdout" 2>"$work/stderr" &
run=$!
windows_seen=""
while kill -0 "$run" 2>/dev/null; do
  # Any top-level window mapped while the program runs is a dialog.
  mapped=$(DISPLAY="$display" xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) \(.*\)$/\1/p' |
    while read -r id; do
      DISPLAY="$display" xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
    done || true)
  [ -n "$mapped" ] && windows_seen="$mapped"
  sleep 0.2
done
status=0
wait "$run" || status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))

expect_abnormal_end "$status" 20
if [ -n "$windows_seen" ]; then
  echo "FAIL: a window was shown while it ran: $windows_seen" >&2
  failed=1
fi
expect_report "error while running Ixel desktop: the WebView2 runtime is not installed" "$work/stderr"
if [ -s "$work/stdout" ]; then
  echo "FAIL: the program wrote to standard output:" >&2
  cat "$work/stdout" >&2
  failed=1
fi
echo "ended with status $status after ${elapsed_ms} ms"
exit "$failed"
