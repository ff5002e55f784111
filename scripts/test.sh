#!/usr/bin/env bash
# Installs what is missing, builds a test configuration and runs every test
# (unit, page, packaging and end-to-end).
#
#   scripts/test.sh [ctest options...]       e.g. -L e2e, -R startup, -j1
#
# Builds into build-test/ (or $IXEL_BUILD_DIR) with the dashboard URL pointing
# at the test dashboard that the end-to-end tests serve on 127.0.0.1:3000.
# Screenshots and logs of the runs go to $IXEL_ARTIFACTS_DIR (default
# <build>/artifacts).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export IXEL_BUILD_DIR="${IXEL_BUILD_DIR:-$root/build-test}"

"$root/scripts/install-deps.sh" --test
"$root/scripts/build.sh" -DIXEL_BUILD_TESTS=ON \
  -DIXEL_DASHBOARD_URL=http://127.0.0.1:3000/dashboard

ctest --test-dir "$IXEL_BUILD_DIR" --output-on-failure -j "${IXEL_JOBS:-$(nproc)}" "$@"
