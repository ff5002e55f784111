#!/usr/bin/env bash
# Installs what is missing, builds a test configuration and runs every test
# (unit, page, packaging and end-to-end).
#
#   scripts/test.sh [ctest options...]       e.g. -L e2e, -R startup, -j2 (default -j1)
#   scripts/test.sh --sanitize [ctest options...]
#
# Builds into build-test/ (or $IXEL_BUILD_DIR) with the dashboard URL pointing
# at the test dashboard that the end-to-end tests serve on 127.0.0.1:3000.
# Screenshots and logs of the runs go to $IXEL_ARTIFACTS_DIR (default
# <build>/artifacts).
#
# --sanitize runs the sanitizer checks instead (the ctest options go to each
# of their ctest runs):
#   - AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#     ($IXEL_ASAN_BUILD_DIR) of the unit tests and the program only; runs the
#     unit tests and the end-to-end start-up test (e2e.startup).
#   - ThreadSanitizer build in build-tsan/ ($IXEL_TSAN_BUILD_DIR) of the unit
#     tests only (the core, which is called from several threads); runs them.
# Every sanitizer report goes to <build>/sanitizer-reports/ and fails the run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dashboard_url=http://127.0.0.1:3000/dashboard
jobs="${IXEL_JOBS:-$(nproc)}"

# The gtest-discovered tests of ixel_unit_tests ("Suite.Test", "Prefix/Suite.Test/N");
# the other registered tests have a lower-case suite prefix of their own.
unit_tests='^[A-Za-z][A-Za-z0-9_]*(/[A-Za-z0-9_]+)?\.'
not_unit_tests='^(e2e|pages|packaging|shell|fuzz)\.'

# sanitized_build DIR SANITIZERS TARGET... : configures and builds only TARGETs.
sanitized_build() {
  local dir="$1" sanitizers="$2"
  shift 2
  cmake -S "$root" -B "$dir" -G Ninja -DIXEL_BUILD_TESTS=ON -DIXEL_SANITIZE="$sanitizers" \
    -DIXEL_DASHBOARD_URL="$dashboard_url"
  cmake --build "$dir" --parallel "$jobs" --target "$@"
}

# sanitized_ctest DIR CTEST-ARGS... : runs ctest with the sanitizers' reports
# going to DIR/sanitizer-reports (emptied by fresh_reports DIR first); fails
# when a test fails or a report exists.
fresh_reports() {
  rm -rf "$1/sanitizer-reports"
  mkdir -p "$1/sanitizer-reports"
}
sanitized_ctest() {
  local dir="$1" rc=0 report
  shift
  ctest --test-dir "$dir" --output-on-failure "$@" || rc=$?
  for report in "$dir"/sanitizer-reports/*; do
    [ -e "$report" ] || continue
    echo "test.sh: sanitizer report $report:" >&2
    cat "$report" >&2
    rc=1
  done
  return "$rc"
}

run_sanitizers() {
  local asan_dir="${IXEL_ASAN_BUILD_DIR:-$root/build-asan}"
  local tsan_dir="${IXEL_TSAN_BUILD_DIR:-$root/build-tsan}"
  local rc=0

  # Leak detection is off: GTK, GLib, fontconfig and WebKit keep process-wide
  # caches and singletons that are never freed on purpose, so a leak report at
  # exit would be mostly their noise. Everything else stops at the first error.
  sanitized_build "$asan_dir" address,undefined ixel_unit_tests ixel-desktop
  fresh_reports "$asan_dir"
  export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:log_path=$asan_dir/sanitizer-reports/asan"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$asan_dir/sanitizer-reports/ubsan"
  sanitized_ctest "$asan_dir" -j "$jobs" -R "$unit_tests" -E "$not_unit_tests" "$@" || rc=1
  sanitized_ctest "$asan_dir" -R '^e2e\.startup$' "$@" || rc=1
  unset ASAN_OPTIONS UBSAN_OPTIONS

  sanitized_build "$tsan_dir" thread ixel_unit_tests
  fresh_reports "$tsan_dir"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$tsan_dir/sanitizer-reports/tsan" \
    sanitized_ctest "$tsan_dir" -j "$jobs" -R "$unit_tests" -E "$not_unit_tests" "$@" || rc=1
  return "$rc"
}

if [ "${1:-}" = --sanitize ]; then
  shift
  "$root/scripts/install-deps.sh" --test
  run_sanitizers "$@"
  exit
fi

export IXEL_BUILD_DIR="${IXEL_BUILD_DIR:-$root/build-test}"

"$root/scripts/install-deps.sh" --test
"$root/scripts/build.sh" -DIXEL_BUILD_TESTS=ON \
  -DIXEL_DASHBOARD_URL="$dashboard_url"

ctest --test-dir "$IXEL_BUILD_DIR" --output-on-failure -j "${IXEL_JOBS:-1}" "$@"
