#!/usr/bin/env bash
# Bridge benchmark: call and event round trips (median, p99), event
# throughput and the dashboard's read speed of the model archive. Prints
# figures; it is not a test. Measures $IXEL_PROGRAM when set, otherwise the
# benchmark build of scripts/run-bench.sh, which embeds a generated model
# archive of the real one's size.
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/run-bench.sh" bench-bridge bench_bridge.py "$@"
