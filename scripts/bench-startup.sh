#!/usr/bin/env bash
# Start-up benchmark: time to the bubble on screen and to the pages loaded,
# memory (PSS) of the whole process tree and idle CPU, for ixel-desktop and
# for Chromium in app mode showing the same test dashboard, with the ratios.
# Prints figures; it is not a test.
#
#   scripts/bench-startup.sh [--runs N] [--idle SECONDS] [--no-chromium]
#
# Measures $IXEL_PROGRAM when set; otherwise builds the test configuration
# (build-test/, or $IXEL_BUILD_DIR, dashboard at 127.0.0.1:3000) and uses it.
# Runs in a private headless session (tests/e2e/session.sh).
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/run-bench.sh" bench-startup bench_startup.py "$@"
