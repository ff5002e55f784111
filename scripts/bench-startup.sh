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

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -z "${IXEL_PROGRAM:-}" ]; then
  export IXEL_BUILD_DIR="${IXEL_BUILD_DIR:-$root/build-test}"
  "$root/scripts/install-deps.sh" --test
  "$root/scripts/build.sh" -DIXEL_DASHBOARD_URL=http://127.0.0.1:3000/dashboard
  IXEL_PROGRAM="$IXEL_BUILD_DIR/app/ixel-desktop"
  export IXEL_DEFAULT_ARTIFACTS_DIR="$IXEL_BUILD_DIR/artifacts"
fi
export IXEL_PROGRAM
export IXEL_DEFAULT_ARTIFACTS_DIR="${IXEL_DEFAULT_ARTIFACTS_DIR:-$root/artifacts}"

exec "$root/tests/e2e/session.sh" --name bench-startup \
  /usr/bin/python3 -u "$root/tests/e2e/bench_startup.py" "$@"
