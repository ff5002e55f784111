#!/usr/bin/env bash
# Installs what is missing, builds and starts ixel-desktop.
#
#   scripts/run.sh [cmake options...]
#
# Uses build/ (or $IXEL_BUILD_DIR); the program needs a desktop session
# (DISPLAY) to show its windows.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export IXEL_BUILD_DIR="${IXEL_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh" --run
"$root/scripts/build.sh" "$@"

program="$IXEL_BUILD_DIR/app/ixel-desktop"
if [ ! -x "$program" ]; then
  program="$(find "$IXEL_BUILD_DIR" -type f -name ixel-desktop -perm -u+x -print -quit)"
fi
if [ -z "$program" ]; then
  echo "run.sh: no ixel-desktop executable in $IXEL_BUILD_DIR" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no desktop session (DISPLAY is not set)" >&2
  exit 1
fi
exec "$program"
