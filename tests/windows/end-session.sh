#!/usr/bin/env bash
# The end of the Windows session under Wine: ixel-desktop.exe runs with the
# fake runtime (as in desktop.sh) and its icon in trayer; `wineboot
# --end-session` then sends every top-level window WM_QUERYENDSESSION and
# WM_ENDSESSION and, as Windows does after a log-off's WM_ENDSESSION, ends
# the process (status 0) itself. So the program must have closed everything
# before it answered, as the tray's quit does: its three page views closed
# (the fake runtime reports each controller's Close on standard error), its
# icon out of the tray, nothing warned.
#
#   tests/windows/end-session.sh PROGRAM.exe FAKE-RUNTIME.dll PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 3 "PROGRAM.exe FAKE-RUNTIME.dll PREFIX" "$@"
begin_wine_session "$3"
start_display 1600x1000x24
start_tray
install_fake_runtime "$1" "$2"

IXEL_FAKE_RUNTIME_REPORT_CLOSE=1 IXEL_WINE_DISPLAY="$DISPLAY" "$windows_tests/wine-run.sh" "$session_prefix" "$installed" \
  >"$work/out" 2>"$work/err" &
program=$!
shown_window "72x72+1180+620"
for _ in $(seq 100); do [ -n "$(docked_icon)" ] && break; sleep 0.1; done
[ -n "$(docked_icon)" ] || { echo "FAIL: no icon docked in the tray" >&2; exit 1; }

IXEL_WINE_DISPLAY="$DISPLAY" IXEL_WINE_KEEP_OTHERS=1 timeout 30 "$windows_tests/wine-run.sh" "$session_prefix" \
  wineboot --end-session >"$work/wineboot.out" 2>&1 || true
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  echo "FAIL: the end of the session did not end the program" >&2
  failed=1
else
  status=0
  wait "$program" || status=$?
  [ "$status" = 0 ] || { echo "FAIL: the end of the session ended it with status $status, expected 0" >&2; failed=1; }
fi
closed=$(program_lines "$work/err" | grep -c '^fake runtime: a controller closed$' || true)
[ "$closed" = 3 ] || { echo "FAIL: $closed page views closed before the end, expected 3" >&2; failed=1; }
if [ -n "$(docked_icon)" ]; then
  echo "FAIL: the icon stayed in the tray" >&2
  failed=1
fi
end_unwarned "$work/err"
