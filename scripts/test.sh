#!/usr/bin/env bash
# Installs what is missing, builds a test configuration and runs every test
# (unit, page, packaging and end-to-end, and the Windows build's tests and
# ixel-desktop.exe run under Wine: label windows).
#
#   scripts/test.sh [ctest options...]       e.g. -L e2e, -R startup, -j2 (default -j1)
#   scripts/test.sh --sanitize [ctest options...]
#
# Builds into build-test/ (or $IXEL_BUILD_DIR) with the dashboard URL pointing
# at the test dashboard that the end-to-end tests serve on 127.0.0.1:3000, and
# lets the test package embed the stand-in speech model (CI cannot fetch the
# published one).
# Screenshots and logs of the runs go to $IXEL_ARTIFACTS_DIR (default
# <build>/artifacts).
#
# --sanitize runs the sanitizer checks instead (the ctest options go to each
# of their ctest runs; CI runs them after the normal suite):
#   - AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#     ($IXEL_ASAN_BUILD_DIR) of the unit tests and the program only; runs the
#     unit tests and the end-to-end smoke: e2e.startup (no tray host) and
#     e2e.tray (with one).
#   - ThreadSanitizer build in build-tsan/ ($IXEL_TSAN_BUILD_DIR) of the unit
#     tests only (the core, which is called from several threads); runs them.
#   - clang build in build-fuzz/ ($IXEL_FUZZ_BUILD_DIR) of the libFuzzer
#     targets only; runs each for 20 s from its seed corpus in tests/fuzz/.
# Every sanitizer report fails the run and is kept in <build>/sanitizer-reports/.
# The few reports that are system libraries' and not ours are suppressed in
# tests/sanitizers/ (each with the reason).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dashboard_url=http://127.0.0.1:3000/dashboard
jobs="${IXEL_JOBS:-$(nproc)}"


# sanitized_build DIR SANITIZERS TARGET... : configures and builds only TARGETs.
sanitized_build() {
  local dir="$1" sanitizers="$2"
  shift 2
  cmake -S "$root" -B "$dir" -G Ninja -DIXEL_BUILD_TESTS=ON -DIXEL_SANITIZE="$sanitizers" \
    -DIXEL_DASHBOARD_URL="$dashboard_url"
  cmake --build "$dir" --parallel "$jobs" --target "$@"
}

# Sanitizer reports of a build go to DIR/sanitizer-reports, emptied by
# fresh_reports DIR before its runs; check_reports DIR prints them and fails
# when there is one.
fresh_reports() {
  rm -rf "$1/sanitizer-reports"
  mkdir -p "$1/sanitizer-reports"
}
check_reports() {
  local dir="$1" rc=0 report
  for report in "$dir"/sanitizer-reports/*; do
    [ -e "$report" ] || continue
    echo "test.sh: sanitizer report $report:" >&2
    cat "$report" >&2
    rc=1
  done
  return "$rc"
}

# sanitized_ctest DIR CTEST-ARGS... : fails when a test fails or none matched.
sanitized_ctest() {
  local dir="$1"
  shift
  ctest --test-dir "$dir" --output-on-failure --no-tests=error "$@"
}

# With GCC the UBSan runtime is a library of its own next to ASan's, and it
# writes its reports to the process's stderr whatever log_path says. A unit
# test dies on one (halt_on_error), so it fails and ctest shows the report; the
# program in an end-to-end test writes its stderr to the test's logs
# (ARTIFACTS/e2e/TEST/*.log), so those holding a report are copied into
# DIR/sanitizer-reports.
collect_e2e_ubsan_reports() {
  local dir="$1" artifacts="$2" test log
  shift 2
  for test in "$@"; do
    for log in "$artifacts/e2e/$test"/*.log; do
      [ -e "$log" ] || continue
      if grep -q ': runtime error: ' "$log"; then
        cp "$log" "$dir/sanitizer-reports/ubsan.e2e.$test.$(basename "$log")"
      fi
    done
  done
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
  local artifacts="${IXEL_ARTIFACTS_DIR:-$asan_dir/artifacts}"
  rm -rf "$artifacts/e2e/startup" "$artifacts/e2e/tray"
  export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:log_path=$asan_dir/sanitizer-reports/asan"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"
  sanitized_ctest "$asan_dir" -j "$jobs" -L '^unit$' "$@" || rc=1
  # The end-to-end smoke: start-up without a tray host (the tray library's
  # fallback icon) and the tray with one (e2e.tray starts its own).
  sanitized_ctest "$asan_dir" -R '^e2e\.(startup|tray)$' "$@" || rc=1
  collect_e2e_ubsan_reports "$asan_dir" "$artifacts" startup tray
  unset ASAN_OPTIONS UBSAN_OPTIONS
  check_reports "$asan_dir" || rc=1

  sanitized_build "$tsan_dir" thread ixel_unit_tests
  fresh_reports "$tsan_dir"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$tsan_dir/sanitizer-reports/tsan" \
    sanitized_ctest "$tsan_dir" -j "$jobs" -L '^unit$' "$@" || rc=1
  check_reports "$tsan_dir" || rc=1

  # The libFuzzer targets (clang, ASan+UBSan), each for a bounded time from
  # its seed corpus; a crash or a sanitizer report fails its test.
  local fuzz_dir="${IXEL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
  cmake -S "$root" -B "$fuzz_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DIXEL_BUILD_FUZZERS=ON -DIXEL_BUILD_TESTS=OFF -DIXEL_DASHBOARD_URL="$dashboard_url"
  cmake --build "$fuzz_dir" --parallel "$jobs" --target ixel_fuzzers
  sanitized_ctest "$fuzz_dir" -R '^fuzz\.' "$@" || rc=1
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
"$root/scripts/build.sh" -DIXEL_BUILD_TESTS=ON -DIXEL_ALLOW_STANDIN_MODEL=ON -DIXEL_WINDOWS_TESTS=ON \
  -DIXEL_DASHBOARD_URL="$dashboard_url"

ctest --test-dir "$IXEL_BUILD_DIR" --output-on-failure -j "${IXEL_JOBS:-1}" "$@"
