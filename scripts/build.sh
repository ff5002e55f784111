#!/usr/bin/env bash
# Configures (Ninja) and builds ixel-desktop.
#
#   scripts/build.sh [cmake options...]      e.g. -DIXEL_DASHBOARD_URL=http://127.0.0.1:3000/dashboard
#
# The build folder is build/ in the source tree, or $IXEL_BUILD_DIR.
# $IXEL_JOBS limits parallel jobs (default: the number of cores).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${IXEL_BUILD_DIR:-$root/build}"
jobs="${IXEL_JOBS:-$(nproc)}"

cmake -S "$root" -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" --parallel "$jobs"
