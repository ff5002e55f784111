#!/usr/bin/env bash
# Runs one benchmark script of tests/e2e/ in a private headless session
# against $IXEL_PROGRAM, or, when that is unset, against a benchmark build
# (build-bench/ or $IXEL_BUILD_DIR: the test dashboard at 127.0.0.1:3000 and
# a generated stand-in model archive of the real one's size, built first).
# The scripts find the archive the program embeds in $IXEL_BENCH_ARCHIVE.
#
#   scripts/run-bench.sh NAME SCRIPT [ARGS...]
#
# IXEL_BENCH_DESKTOP=gnome|xfce runs it on that real desktop (session.sh
# --desktop) instead of openbox and xcompmgr.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="$1"
script="$2"
shift 2
if [ -z "${IXEL_PROGRAM:-}" ]; then
  export IXEL_BUILD_DIR="${IXEL_BUILD_DIR:-$root/build-bench}"
  "$root/scripts/install-deps.sh" --test
  # shellcheck source=speech-model.conf
  . "$root/scripts/speech-model.conf"   # MODEL_NAME
  IXEL_BENCH_ARCHIVE="$IXEL_BUILD_DIR/bench-model/$MODEL_NAME.tar.gz"
  [ -f "$IXEL_BENCH_ARCHIVE" ] || "$root/scripts/make-bench-model.sh" "$IXEL_BENCH_ARCHIVE"
  export IXEL_BENCH_ARCHIVE
  "$root/scripts/build.sh" -DIXEL_DASHBOARD_URL=http://127.0.0.1:3000/dashboard \
    -DIXEL_MODEL_ARCHIVE="$IXEL_BENCH_ARCHIVE"
  IXEL_PROGRAM="$IXEL_BUILD_DIR/app/ixel-desktop"
  export IXEL_DEFAULT_ARTIFACTS_DIR="$IXEL_BUILD_DIR/artifacts"
fi
export IXEL_PROGRAM
export IXEL_DEFAULT_ARTIFACTS_DIR="${IXEL_DEFAULT_ARTIFACTS_DIR:-$root/artifacts}"
session_args=()
[ -z "${IXEL_BENCH_DESKTOP:-}" ] || session_args=(--desktop "$IXEL_BENCH_DESKTOP")
exec "$root/tests/e2e/session.sh" --name "$name" "${session_args[@]}" /usr/bin/python3 -u "$root/tests/e2e/$script" "$@"
