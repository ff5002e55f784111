#!/usr/bin/env bash
# The Windows desktop under Wine: ixel-desktop.exe itself, with the fake
# runtime DLL beside it as WebView2Loader.dll (so it finds a runtime and
# creates its engine's environment through the fake), on a private Xvfb
# display with trayer as the tray. The bubble shows at start and the panel
# is made hidden; then each way in and out of the panel runs in turn, read
# from the X server (the panel: the program's one viewable window that is not
# override-redirect): the tray's "show" item (the panel then carries the
# program's icon, which Wine hands the X server as _NET_WM_ICON at the small
# and big sizes, 16 and 32 pixels at 96 DPI), the panel's close (Alt+F4: a
# close request, which only hides it), a second launch (handed over, status
# 0), the hot key while the panel has the focus (Wine grabs no key for the
# whole display); while the panel is shown the display shrinks from
# 1600x1000 to 1280x800 (ixel_display_mode_probe.exe, through Windows: Wine
# then sends WM_DISPLAYCHANGE) and the panel must be placed again inside it.
# The set-up step has written the start-at-log-in value (read with `reg
# query`); the tray's listening and preview items run without a fault (they
# only speak to the pages, which do not run under the fake, so the panel
# stays as it was). The tray's "quit" ends the program with status 0, having
# warned of nothing (each window's page view made through the fake runtime).
#
#   tests/windows/desktop.sh PROGRAM.exe FAKE-RUNTIME.dll DISPLAY-MODE-PROBE.exe PREFIX PRODUCT-NAME
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 5 "PROGRAM.exe FAKE-RUNTIME.dll DISPLAY-MODE-PROBE.exe PREFIX PRODUCT-NAME" "$@"
mode_probe="$3"
begin_wine_session "$4"
start_display 1600x1000x24
start_tray
# The smaller mode the display can be switched to.
xrandr --newmode small 0 1280 0 0 0 800 0 0 0 >/dev/null
xrandr --addmode screen small
install_fake_runtime "$1" "$2"

# The panel's X window when it is shown, else nothing.
shown_panel() {
  local id info
  for id in $(xwininfo -root -children | awk '/ixel-desktop\.exe/ {print $1}'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue  # gone meanwhile
    grep -q 'Map State: IsViewable' <<<"$info" && grep -q 'Override Redirect State: no' <<<"$info" && echo "$id"
  done
  return 0
}

# expect_panel WHAT shown|hidden: waits up to 10 s for the panel to be so.
expect_panel() {
  local now=""
  for _ in $(seq 100); do
    [ -n "$(shown_panel)" ] && now=shown || now=hidden
    [ "$now" = "$2" ] && return 0
    sleep 0.1
  done
  echo "FAIL: after $1 the panel is $now, expected $2" >&2
  failed=1
}

run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
"$windows_tests/wine-run.sh" "$session_prefix" reg delete "$run_key" /v "$5" /f >/dev/null 2>&1 || true

IXEL_WINE_DISPLAY="$DISPLAY" "$windows_tests/wine-run.sh" "$session_prefix" "$installed" >"$work/out" 2>"$work/err" &
program=$!
shown_window "72x72+1180+620"
info="$(xwininfo -id "$window")"
expect "the bubble: a 32-bit visual" 'Depth: 32' "$info"
expect "the bubble: override-redirect, above the desktop's windows, in no taskbar" 'Override Redirect State: yes' "$info"
sleep 1  # the panel, made after the bubble, must stay hidden
expect_panel "start-up" hidden
# The set-up step has switched start at log-in on: the Run value names the
# program, quoted.
run_value="$(IXEL_WINE_KEEP_OTHERS=1 "$windows_tests/wine-run.sh" "$session_prefix" reg query "$run_key" /v "$5" 2>&1 |
  tr -d '\r')"
expect "the Run value written at start" "^ +$5 +REG_SZ +\"[A-Z]:.*\\\\$(basename "$1")\"\$" "$run_value"

panel_icon() {
  local panel icon side
  panel=$(shown_panel | head -n1)
  icon="$(xprop -id "$panel" _NET_WM_ICON 2>&1)"
  for side in 16 32; do
    grep -q "Icon ($side x $side)" <<<"$icon" && continue
    echo "FAIL: the panel has no $side-pixel icon: $(head -n1 <<<"$icon")" >&2
    return 1
  done
}
with_panel_focused() {
  local panel
  panel=$(shown_panel | head -n1)
  [ -n "$panel" ] || return 0
  xdotool windowfocus --sync "$panel"
  sleep 0.3
  xdotool key "$1"
}
shrink_display() {
  local panel PANEL_X=0 PANEL_WIDTH=0
  IXEL_WINE_DISPLAY="$DISPLAY" IXEL_WINE_KEEP_OTHERS=1 "$windows_tests/wine-run.sh" "$session_prefix" "$mode_probe" \
    1280 800 >"$work/mode.out" 2>&1 || { echo "FAIL: the display mode did not change:" >&2; cat "$work/mode.out" >&2; }
  for _ in $(seq 50); do
    panel=$(shown_panel | head -n1)
    [ -n "$panel" ] && eval "$(xdotool getwindowgeometry --shell "$panel" | sed 's/^/PANEL_/')"
    [ $((PANEL_X + PANEL_WIDTH)) -le 1280 ] && return 0
    sleep 0.1
  done
  echo "FAIL: after the display shrank to 1280x800 the panel is at x $PANEL_X, $PANEL_WIDTH wide" >&2
  return 1
}
launch_again() {
  local status=0
  IXEL_WINE_DISPLAY="$DISPLAY" IXEL_WINE_KEEP_OTHERS=1 timeout 20 "$windows_tests/wine-run.sh" "$session_prefix" "$installed" \
    >"$work/again.out" 2>"$work/again.err" || status=$?
  [ "$status" = 0 ] || { echo "FAIL: a second launch ended with status $status, expected 0" >&2; failed=1; }
}

# way                                  the panel after it
steps=(
  "choose_tray_row ixel-desktop 0"     shown
  "panel_icon"                         shown
  "shrink_display"                     shown
  "with_panel_focused alt+F4"          hidden
  "launch_again"                       shown
  "with_panel_focused ctrl+shift+j"    hidden
  "choose_tray_row ixel-desktop 1"     hidden
  "choose_tray_row ixel-desktop 2"     hidden
)
for ((i = 0; i < ${#steps[@]}; i += 2)); do
  ${steps[i]} || failed=1
  expect_panel "${steps[i]}" "${steps[i + 1]}"
done

choose_tray_row ixel-desktop 3 || failed=1
status=0
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  echo "FAIL: the tray's quit did not end the program" >&2
  failed=1
else
  wait "$program" || status=$?
  [ "$status" = 0 ] || { echo "FAIL: the tray's quit ended it with status $status, expected 0" >&2; failed=1; }
fi
# Every window's page view was made (the fake runtime makes each one), and
# nothing else went wrong on the way: the program warned of nothing.
end_unwarned "$work/err"
