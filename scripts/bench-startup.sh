#!/usr/bin/env bash
# Start-up benchmark: for ixel-desktop and for Chromium in app mode showing
# the same test dashboard, started alternately: first window mapped, the
# bubble painted, the dashboard's first report and load event, PSS of the
# process tree, idle CPU with the bubble animating and (the program) with
# its loops calm (--calm, which waits out the page's two quiet minutes),
# each with the bubble's frames seen on screen per second and as medians of
# the runs, while a screensaver runs and with the bubble hidden, and the dashboard's
# read of the model archive (from the program's own origin, with how far the
# UI process's memory rose meanwhile; for Chromium from a loopback HTTP
# server); with the ratios and their targets; beside the idle and calm
# figures, the desktop compositor's own CPU meanwhile (IXEL_BENCH_DESKTOP=gnome
# measures GNOME Shell's, see run-bench.sh). Prints figures; it is not a
# test. --archive-only measures the archive read alone.
#
#   scripts/bench-startup.sh [--runs N] [--idle SECONDS] [--archive FILE] [--calm] [--archive-only] [--no-chromium]
#
# Measures $IXEL_PROGRAM when set (--archive names the model archive it
# embeds); otherwise builds the benchmark configuration (scripts/run-bench.sh)
# and uses it. Runs in a private headless session (tests/e2e/session.sh).
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/run-bench.sh" bench-startup bench_startup.py "$@"
