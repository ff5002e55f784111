#!/usr/bin/env bash
# Bridge benchmark: call and event round trips (median, p99), event
# throughput and the dashboard's read speed of the model archive. Prints
# figures; it is not a test. Measures $IXEL_PROGRAM when set, otherwise the
# test build (build-test/ or $IXEL_BUILD_DIR). Give a full-size archive to the
# build with -DIXEL_MODEL_ARCHIVE=... to measure serving at full size.
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/run-bench.sh" bench-bridge bench_bridge.py "$@"
