#!/usr/bin/env bash
# Single instance under Wine: while a first copy holds the application id
# (ixel_running_copy_probe.exe, the Win32 desktop's own claim and activation
# window), launching ixel-desktop.exe must hand over and end with status 0,
# silent, and the first copy must be told (it prints "activated"). A first
# copy that never pumps its messages costs the launch its timeout: status 1
# and the report that the copy did not answer. `ixel-desktop.exe --quit`
# ends the first copy and returns once it has ended (status 0; the copy
# prints "quit"); with no copy running it ends at once with status 0 and
# starts nothing.
#
#   tests/windows/single-instance.sh PROGRAM.exe PROBE.exe PREFIX
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 3 "PROGRAM.exe PROBE.exe PREFIX" "$@"
program="$1" probe="$2" prefix="$3"
begin_wine_session "$prefix"
start_display 640x480x24
export IXEL_WINE_DISPLAY="$DISPLAY"
unset DISPLAY

# first_copy NAME [ARG]: the probe in the background, waited for until it answers.
# Its run leaves the prefix's other processes alone when it ends (a copy asked
# to quit ends while the launch that asked still waits for that end); the
# later launch's run ends them all.
first_copy() {
  IXEL_WINE_KEEP_OTHERS=1 "$windows_tests/wine-run.sh" "$prefix" "$probe" ${2:+"$2"} >"$work/$1" 2>&1 &
  first=$!
  for _ in $(seq 300); do grep -q listening "$work/$1" && return 0; sleep 0.1; done
  echo "FAIL: the first copy ($1) did not start:" >&2
  cat "$work/$1" >&2
  exit 1
}

# later_launch NAME [ARG]: the program, its status in $status.
later_launch() {
  status=0
  timeout 20 "$windows_tests/wine-run.sh" "$prefix" "$program" ${2:+"$2"} >"$work/$1.out" 2>"$work/$1.err" || status=$?
  # The launch's run ends the prefix's processes, the first copy with them.
  wait "$first" 2>/dev/null || true
}

first_copy answering
later_launch handed_over
[ "$status" = 0 ] || { echo "FAIL: a launch beside a running copy ended with status $status, expected 0" >&2; failed=1; }
[ -s "$work/handed_over.err" ] && { echo "FAIL: it reported:" >&2; cat "$work/handed_over.err" >&2; failed=1; }
expect "the running copy was told" '^activated' "$(tr -d '\r' <"$work/answering")"

first_copy frozen frozen
later_launch unanswered
[ "$status" = 1 ] || { echo "FAIL: a launch beside a hung copy ended with status $status, expected 1" >&2; failed=1; }
expect "the report on a hung copy" 'error: Ixel is already running but did not answer within 3 s$' \
  "$(tr -d '\r' <"$work/unanswered.err")"

first_copy quitting
later_launch quit --quit
[ "$status" = 0 ] || { echo "FAIL: --quit beside a running copy ended with status $status, expected 0" >&2; failed=1; }
[ -s "$work/quit.err" ] && { echo "FAIL: --quit reported:" >&2; cat "$work/quit.err" >&2; failed=1; }
expect "the running copy was asked to quit" '^quit' "$(tr -d '\r' <"$work/quitting")"

# Nothing runs: --quit starts nothing and ends at once.
started=$(date +%s)
later_launch nothing_to_quit --quit
[ "$status" = 0 ] || { echo "FAIL: --quit with no copy running ended with status $status, expected 0" >&2; failed=1; }
[ $(($(date +%s) - started)) -lt 10 ] || { echo "FAIL: --quit with no copy running took 10 s or more" >&2; failed=1; }
exit "$failed"
