#!/usr/bin/env bash
# The HUD window of the Win32 desktop under Wine, read from the X server:
# ixel_hud_window_probe.exe shows an ordinary window that reports its clicks
# and the HUD over it (one opaque colour, no transparent pixel), placed by
# the core beside the compiled-in bubble. The HUD must be an override-redirect
# (topmost, in no taskbar) 32-bit X window at its placed rectangle; a click on
# its centre must reach the window below without making the HUD the
# foreground window. A control run shows the same window without
# click-through: there the HUD takes the click, so the check can fail.
#
#   tests/windows/hud-window.sh PROBE.exe PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 2 "PROBE.exe PREFIX" "$@"
probe="$1" prefix="$2"

# The HUD's place for the compiled-in bubble (1180,620, 72 wide) at Wine's
# 96 DPI: centred 36 px right of the bubble's left edge, 14 px above it.
x=1026 y=474 width=380 height=132

begin_wine_session "$prefix"
start_display 1600x1000x24

# Starts the probe with ARGS, waits for its HUD, clicks the HUD's centre and
# waits for the click's report; the probe's output is in $work/probe.out.
click_on_hud() {
  IXEL_WINE_DISPLAY="$DISPLAY" "$windows_tests/wine-run.sh" "$prefix" "$probe" "$@" >"$work/probe.out" 2>"$work/probe.err" &
  session_pids+=("$!")
  wait_shown "the HUD" "$work/probe.out" "$work/probe.err"
  shown_window "${width}x${height}+${x}+${y}"
  info="$(xwininfo -id "$window")"
  xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
  for _ in $(seq 50); do grep -q clicked "$work/probe.out" && break; sleep 0.1; done
  out="$(tr -d '\r' <"$work/probe.out")"
  WINEPREFIX="$session_prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  wait "${session_pids[-1]}" 2>/dev/null || true
}

click_on_hud
expect "the HUD at its placed rectangle" "^shown $x $y $width $height" "$out"
expect "a 32-bit visual" 'Depth: 32' "$info"
expect "override-redirect: above the desktop's windows, in no taskbar" 'Override Redirect State: yes' "$info"
expect "a click on the HUD reaches the window below, the HUD not made foreground" \
  '^clicked below, hud foreground: no' "$out"
if grep -q 'clicked the hud' <<<"$out"; then
  echo "FAIL: the click-through HUD got the click" >&2
  failed=1
fi
echo "click-through: $(grep clicked <<<"$out" | tr '\n' ' ')"

click_on_hud solid
expect "the control without click-through takes the click itself" '^clicked the hud' "$out"
echo "control: $(grep clicked <<<"$out" | tr '\n' ' ')"
exit "$failed"
