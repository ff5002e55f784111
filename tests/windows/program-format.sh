#!/usr/bin/env bash
# ixel-desktop.exe is a 64-bit PE32+ image for the Windows GUI subsystem (a
# windowed program: Windows opens no console for it).
#
#   tests/windows/program-format.sh PROGRAM.exe
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 1 "PROGRAM.exe" "$@"
headers="$(x86_64-w64-mingw32-objdump -p "$1")"

expect "an x86-64 PE image" 'file format pei-x86-64' "$headers"
expect "the optional header of PE32+" '^Magic[[:space:]]+020b' "$headers"
expect "the Windows GUI subsystem" '^Subsystem[[:space:]]+00000002' "$headers"
grep -E '^(Magic|Subsystem)' <<<"$headers"
exit "$failed"
