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
start_tray
IXEL_WINE_DISPLAY="$DISPLAY" "$windows_tests/wine-run.sh" "$prefix" "$probe" >"$work/probe" 2>&1 &
for _ in $(seq 300); do grep -q shown "$work/probe" && break; sleep 0.1; done

ids=(show toggle-listen preview quit)
for row in 0 1 2 3; do
  if ! choose_tray_row ixel_tray_probe "$row"; then
    cat "$work/probe" >&2
    failed=1
    continue
  fi
  for _ in $(seq 50); do grep -q "^item ${ids[$row]}" <(tr -d '\r' <"$work/probe") && break; sleep 0.1; done
  expect "row $row chooses ${ids[$row]}" "^item ${ids[$row]}\$" "$(tr -d '\r' <"$work/probe")"
done
chosen=$(tr -d '\r' <"$work/probe" | sed -n 's/^item //p' | tr '\n' ' ')
[ "$chosen" = "show toggle-listen preview quit " ] || { echo "FAIL: the choices came back as: $chosen" >&2; failed=1; }
exit "$failed"
