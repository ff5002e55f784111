#!/usr/bin/env bash
# Installs what is missing, obtains the speech model, builds and starts
# ixel-desktop.
#
#   scripts/run.sh [cmake options...]
#
# Uses build/ (or $IXEL_BUILD_DIR) and builds the program only, not the test
# suites. Unless the options name an archive (-DIXEL_MODEL_ARCHIVE=...) or the
# published model is already in public/models/, it runs scripts/fetch-model.sh
# first; when the model's publisher cannot be reached the program is built
# with a stand-in model, and the last lines before the program starts say so.
# The program needs a desktop session (DISPLAY) to show its windows.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export IXEL_BUILD_DIR="${IXEL_BUILD_DIR:-$root/build}"

# shellcheck source=speech-model.conf
. "$root/scripts/speech-model.conf"
archive="$root/public/models/$MODEL_NAME.tar.gz"

# What the build's provenance check says about an archive: verified or unverified.
archive_kind() {
  cmake "-DARCHIVE=$1" "-DCONF=$root/scripts/speech-model.conf" -P "$root/tools/assetgen/model_provenance.cmake"
}

"$root/scripts/install-deps.sh" --run

fetch_failure=""
case " $* " in
  *" -DIXEL_MODEL_ARCHIVE="*) ;;  # the caller chose the archive
  *)
    if [ ! -f "$archive" ] || [ "$(archive_kind "$archive")" != verified ]; then
      rc=0
      "$root/scripts/fetch-model.sh" || rc=$?
      case "$rc" in
        0) ;;
        2) fetch_failure="the model's publisher could not be reached" ;;
        *) fetch_failure="scripts/fetch-model.sh failed (see its message above)" ;;
      esac
    fi
    ;;
esac

"$root/scripts/build.sh" -DIXEL_BUILD_TESTS=OFF "$@"

program="$IXEL_BUILD_DIR/app/ixel-desktop"
if [ ! -x "$program" ]; then
  program="$(find "$IXEL_BUILD_DIR" -type f -name ixel-desktop -perm -u+x -print -quit)"
fi
if [ -z "$program" ]; then
  echo "run.sh: no ixel-desktop executable in $IXEL_BUILD_DIR" >&2
  exit 1
fi

# The build's record of the embedded model: kind=, reason=.
record="$IXEL_BUILD_DIR/tools/assetgen/embedded-model.txt"
kind="$(sed -n 's/^kind=//p' "$record" 2>/dev/null || true)"
reason="$(sed -n 's/^reason=//p' "$record" 2>/dev/null || true)"
case "$kind" in
  verified) echo "run.sh: the program embeds the published speech model" ;;
  stand-in)
    echo
    echo "run.sh: NOTICE: the program embeds a STAND-IN speech model; speech recognition will not work."
    [ -n "$fetch_failure" ] && echo "run.sh: the published model was not obtained: $fetch_failure."
    echo "run.sh: on a machine with internet access run scripts/fetch-model.sh (or --zip FILE) and run this again."
    ;;
  *)
    echo
    echo "run.sh: NOTICE: the embedded speech model is ${kind:-unknown}${reason:+: $reason}."
    [ -n "$fetch_failure" ] && echo "run.sh: the published model was not obtained: $fetch_failure."
    ;;
esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no desktop session (DISPLAY is not set)" >&2
  exit 1
fi
exec "$program"
