#!/usr/bin/env bash
# The tray icon under Wine (ixel_tray_probe.exe, the Win32 desktop's own
# TrayIcon) with trayer as the XEmbed tray on a private Xvfb display: the
# icon docks in trayer's panel (Wine's explorer.exe embeds it), and a click
# on it opens a menu window of four rows; choosing each row in turn hands
# back the ids of the core's menu in order.
#
#   tests/windows/tray-icon.sh PROBE.exe PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 2 "PROBE.exe PREFIX" "$@"
probe="$1" prefix="$2"
begin_wine_session "$prefix"
start_display 640x480x24
display="$DISPLAY"
trayer --edge top --align right --widthtype request --height 32 --SetDockType true >"$work/trayer.log" 2>&1 &
session_pids+=("$!")
for _ in $(seq 50); do xwininfo -root -tree 2>/dev/null | grep -q '"panel"' && break; sleep 0.1; done
unset DISPLAY
IXEL_WINE_DISPLAY="$display" "$windows_tests/wine-run.sh" "$prefix" "$probe" >"$work/probe" 2>&1 &
for _ in $(seq 300); do grep -q shown "$work/probe" && break; sleep 0.1; done
export DISPLAY="$display"

# The window that Wine docks for the icon: a child of trayer's panel.
docked() { xwininfo -root -tree | awk '/"panel"/ {p = 1} p && /explorer\.exe/ {print $1; exit}'; }
icon=""
for _ in $(seq 100); do icon=$(docked); [ -n "$icon" ] && break; sleep 0.1; done
if [ -z "$icon" ]; then
  echo "FAIL: no icon docked in the tray:" >&2
  xwininfo -root -tree >&2
  cat "$work/probe" >&2
  exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$icon" | sed 's/^/icon_/')"

# The probe's menu: its mapped window bigger than a pixel.
menu_window() {
  local id
  for id in $(xwininfo -root -children | awk '/ixel_tray_probe\.exe/ {print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' || continue
    xdotool getwindowgeometry --shell "$id" | grep -q '^WIDTH=1$' && continue
    echo "$id"
    return
  done
}

ids=(show toggle-listen preview quit)
for row in 0 1 2 3; do
  xdotool mousemove $((icon_X + icon_WIDTH / 2)) $((icon_Y + icon_HEIGHT / 2)) click 3
  menu=""
  for _ in $(seq 50); do menu=$(menu_window); [ -n "$menu" ] && break; sleep 0.1; done
  if [ -z "$menu" ]; then
    echo "FAIL: a click on the icon opened no menu (row $row)" >&2
    failed=1
    continue
  fi
  eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/menu_/')"
  # The centre of the row's quarter of the menu.
  xdotool mousemove $((menu_X + menu_WIDTH / 2)) $((menu_Y + menu_HEIGHT * (2 * row + 1) / 8)) click 1
  for _ in $(seq 50); do grep -q "^item ${ids[$row]}" <(tr -d '\r' <"$work/probe") && break; sleep 0.1; done
  expect "row $row chooses ${ids[$row]}" "^item ${ids[$row]}\$" "$(tr -d '\r' <"$work/probe")"
done
chosen=$(tr -d '\r' <"$work/probe" | sed -n 's/^item //p' | tr '\n' ' ')
[ "$chosen" = "show toggle-listen preview quit " ] || { echo "FAIL: the choices came back as: $chosen" >&2; failed=1; }
exit "$failed"
