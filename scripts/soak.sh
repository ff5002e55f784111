#!/usr/bin/env bash
# Soak run: the test dashboard sends 100,000 mixed events as fast as the
# bridge takes them while the tray menu and Ctrl+Shift+J are used
# periodically; afterwards every window must still answer and the bubble
# must show the last state sent. Prints the event rate and the memory (PSS)
# of the program and its web processes before and after; fails only when a
# window stops answering or the final state is wrong, never on timing.
#
#   scripts/soak.sh [--events N] [--seconds S]
#
# Defaults: $IXEL_SOAK_EVENTS or 100000 events, $IXEL_SOAK_SECONDS or 600 s
# (the run stops at whichever comes first). Runs $IXEL_PROGRAM when set,
# otherwise the test build (build-test/ or $IXEL_BUILD_DIR), built first,
# in a private headless session (tests/e2e/session.sh).
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/run-bench.sh" soak soak.py "$@"
