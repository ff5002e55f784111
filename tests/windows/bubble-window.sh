#!/usr/bin/env bash
# The bubble's still window of the Win32 desktop under Wine, read from the X
# server: ixel-desktop.exe, given the fake runtime so that it gets as far as
# its windows, shows it on a private Xvfb display with a compositing manager
# (xcompmgr) over a backdrop window of one colour. The
# window must be a 32-bit (ARGB) X window, override-redirect (so above the
# desktop's windows and in no taskbar: Wine maps a topmost tool window so),
# at the bubble's position, its transparent corner showing the backdrop's
# colour and its opaque centre not; the pointer over the transparent corner
# is not over the bubble (Wine gives the X window the picture's shape for
# input), over the centre it is.
#
#   tests/windows/bubble-window.sh PROGRAM.exe FAKE-RUNTIME.dll PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 3 "PROGRAM.exe FAKE-RUNTIME.dll PREFIX" "$@"
helper="$windows_tests/../e2e/helper_window.py"

# The bubble's compiled-in place and size (app/settings.cpp) at Wine's 96 DPI,
# and the backdrop's colour.
x=1180 y=620 side=72
backdrop="#e0a020"

begin_wine_session "$3"
install_fake_runtime "$1" "$2"
start_display 1600x1000x24

/usr/bin/python3 "$helper" backdrop ixel-backdrop "$backdrop" >"$work/backdrop.log" 2>&1 &
session_pids+=("$!")
for _ in $(seq 100); do xdotool search --name ixel-backdrop >/dev/null 2>&1 && break; sleep 0.1; done
xcompmgr >"$work/xcompmgr.log" 2>&1 &
session_pids+=("$!")

IXEL_WINE_DISPLAY="$DISPLAY" "$windows_tests/wine-run.sh" "$session_prefix" "$installed" >"$work/program.out" \
  2>"$work/program.err" &
session_pids+=("$!")
shown_window "${side}x${side}+${x}+${y}"
info="$(xwininfo -id "$window")"
sleep 1  # the compositor paints

expect "a 32-bit visual" 'Depth: 32' "$info"
expect "override-redirect: above the desktop's windows, in no taskbar" 'Override Redirect State: yes' "$info"
expect "mapped" 'Map State: IsViewable' "$info"

import -window root "$work/screen.png"
pixel() { convert "$work/screen.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6 | tr 'A-F' 'a-f'; }
corner=$(pixel "$x" "$y")
centre=$(pixel $((x + side / 2)) $((y + side / 2)))
if [ "#$corner" != "$backdrop" ]; then
  echo "FAIL: the transparent corner shows #$corner, not the backdrop's $backdrop" >&2
  failed=1
fi
if [ "#$centre" = "$backdrop" ]; then
  echo "FAIL: the opaque centre shows the backdrop" >&2
  failed=1
fi
# The X window under the pointer (0 where only windows without a client
# state, as the backdrop, are under it).
pointer_window() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'
}
under_corner=$(pointer_window $((x + 2)) $((y + 2)))
under_centre=$(pointer_window $((x + side / 2)) $((y + side / 2)))
if [ "$((under_corner))" = "$((window))" ]; then
  echo "FAIL: the pointer over the transparent corner is over the bubble" >&2
  failed=1
fi
if [ "$((under_centre))" != "$((window))" ]; then
  echo "FAIL: the pointer over the opaque centre is over window $under_centre, not the bubble" >&2
  failed=1
fi
echo "window $window; corner #$corner, centre #$centre; under the pointer: corner $under_corner, centre $under_centre"
exit "$failed"
