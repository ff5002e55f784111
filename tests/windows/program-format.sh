#!/usr/bin/env bash
# ixel-desktop.exe is a 64-bit PE32+ image for the Windows GUI subsystem (a
# windowed program: Windows opens no console for it).
#
#   tests/windows/program-format.sh PROGRAM.exe
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PROGRAM.exe" >&2
  exit 2
fi
headers="$(x86_64-w64-mingw32-objdump -p "$1")"

failed=0
expect() {
  if ! grep -Eq "$2" <<<"$headers"; then
    echo "FAIL: $1 (no line matching '$2' in objdump -p)" >&2
    failed=1
  fi
}
expect "an x86-64 PE image" 'file format pei-x86-64'
expect "the optional header of PE32+" '^Magic[[:space:]]+020b'
expect "the Windows GUI subsystem" '^Subsystem[[:space:]]+00000002'
grep -E '^(Magic|Subsystem)' <<<"$headers"
exit "$failed"
