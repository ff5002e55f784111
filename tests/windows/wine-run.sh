#!/usr/bin/env bash
# Runs a Windows program under Wine's 64-bit loader, quiet, in its own Wine
# prefix: headless, or on the X display IXEL_WINE_DISPLAY names.
#
#   tests/windows/wine-run.sh PREFIX PROGRAM.exe [ARGS...]
#
# PREFIX is made on first use (wineboot; several seconds) and kept for later
# runs. The prefix's wineserver is ended after the run, so nothing outlives it,
# unless IXEL_WINE_KEEP_OTHERS is set (a run beside another program of the
# prefix that must go on).
# The exit status is the program's.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM.exe [ARGS...]" >&2
  exit 2
fi
prefix="$(mkdir -p "$1" && cd "$1" && pwd)"
shift

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
for tool in "$wine" "$wineserver"; do
  [ -x "$tool" ] || { echo "wine-run.sh: $tool is missing (Debian package wine64)" >&2; exit 2; }
done

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko install prompts when the prefix is made; console programs
# need no display. No menu entries or file associations on the host for the
# prefix's shortcuts (winemenubuilder writes into the user's own
# ~/.local/share).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${IXEL_WINE_DISPLAY:-}" ]; then
  export DISPLAY="$IXEL_WINE_DISPLAY"
fi

if [ ! -f "$prefix/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi

status=0
"$wine" "$@" || status=$?
[ -n "${IXEL_WINE_KEEP_OTHERS:-}" ] || "$wineserver" -k 2>/dev/null || true
exit "$status"
