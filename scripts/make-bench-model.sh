#!/usr/bin/env bash
# Writes a stand-in for the speech model archive, of the real archive's
# size and kind, for benchmarks: a gzip tar whose single top folder is the
# model's, holding incompressible data (as the real model is).
#
#   scripts/make-bench-model.sh OUT
set -euo pipefail
# shellcheck source=speech-model.conf
. "$(dirname "${BASH_SOURCE[0]}")/speech-model.conf"   # MODEL_NAME
readonly DATA_BYTES=40990000   # the archive comes out at about 41.0 MB

out="$1"
stage="$(mktemp -d "${TMPDIR:-/tmp}/bench-model.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$MODEL_NAME" "$(dirname "$out")"
head -c "$DATA_BYTES" /dev/urandom >"$stage/$MODEL_NAME/model.bin"
tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -C "$stage" -cf - "$MODEL_NAME" |
    gzip -n -1 >"$out.tmp"
mv "$out.tmp" "$out"
