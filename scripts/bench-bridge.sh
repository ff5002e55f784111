#!/usr/bin/env bash
# Bridge benchmark: call and event round trips (median, p99), event
# throughput and the dashboard's read speed of the model archive. Prints
# figures; it is not a test. Measures $IXEL_PROGRAM when set, otherwise the
# test build (build-test/ or $IXEL_BUILD_DIR). Give a full-size archive to the
# build with -DIXEL_MODEL_ARCHIVE=... to measure serving at full size.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -z "${IXEL_PROGRAM:-}" ]; then
  export IXEL_BUILD_DIR="${IXEL_BUILD_DIR:-$root/build-test}"
  "$root/scripts/install-deps.sh" --test
  "$root/scripts/build.sh" -DIXEL_DASHBOARD_URL=http://127.0.0.1:3000/dashboard
  IXEL_PROGRAM="$IXEL_BUILD_DIR/app/ixel-desktop"
fi
export IXEL_PROGRAM
export IXEL_DEFAULT_ARTIFACTS_DIR="${IXEL_DEFAULT_ARTIFACTS_DIR:-$root/artifacts}"
exec "$root/tests/e2e/session.sh" --name bench-bridge /usr/bin/python3 -u "$root/tests/e2e/bench_bridge.py" "$@"
