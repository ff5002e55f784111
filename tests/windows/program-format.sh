#!/usr/bin/env bash
# ixel-desktop.exe is a 64-bit PE32+ image for the Windows GUI subsystem (a
# windowed program: Windows opens no console for it) that holds the
# program's icon: an icon group (resource type 14) with id 1 over the six
# images of app/icons/icon.ico (type 3), Explorer's file icon and the
# panel's.
#
#   tests/windows/program-format.sh PROGRAM.exe
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 1 "PROGRAM.exe" "$@"
headers="$(x86_64-w64-mingw32-objdump -p "$1")"

expect "an x86-64 PE image" 'file format pei-x86-64' "$headers"
expect "the optional header of PE32+" '^Magic[[:space:]]+020b' "$headers"
expect "the Windows GUI subsystem" '^Subsystem[[:space:]]+00000002' "$headers"
# The resource directory as "TYPE, ID," pairs.
resources="$(awk '/^[0-9a-f]+   Entry:/ {type = $4} /^[0-9a-f]+     Entry:/ {print type, $4}' <<<"$headers")"
expect "the icon group with id 1" '^0x00000e, 0x000001,$' "$resources"
images=$(grep -c '^0x000003,' <<<"$resources" || true)
[ "$images" = 6 ] || { echo "FAIL: $images icon images, expected the 6 of icon.ico" >&2; failed=1; }
grep -E '^(Magic|Subsystem)' <<<"$headers"
exit "$failed"
