#!/usr/bin/env bash
# Runs one benchmark script of tests/e2e/ in a private headless session
# against $IXEL_PROGRAM, or, when that is unset, against the test build
# (build-test/ or $IXEL_BUILD_DIR, dashboard at 127.0.0.1:3000), built first.
#
#   scripts/run-bench.sh NAME SCRIPT [ARGS...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="$1"
script="$2"
shift 2
if [ -z "${IXEL_PROGRAM:-}" ]; then
  export IXEL_BUILD_DIR="${IXEL_BUILD_DIR:-$root/build-test}"
  "$root/scripts/install-deps.sh" --test
  "$root/scripts/build.sh" -DIXEL_DASHBOARD_URL=http://127.0.0.1:3000/dashboard
  IXEL_PROGRAM="$IXEL_BUILD_DIR/app/ixel-desktop"
  export IXEL_DEFAULT_ARTIFACTS_DIR="$IXEL_BUILD_DIR/artifacts"
fi
export IXEL_PROGRAM
export IXEL_DEFAULT_ARTIFACTS_DIR="${IXEL_DEFAULT_ARTIFACTS_DIR:-$root/artifacts}"
exec "$root/tests/e2e/session.sh" --name "$name" /usr/bin/python3 -u "$root/tests/e2e/$script" "$@"
