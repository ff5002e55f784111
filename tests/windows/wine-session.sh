# Sourced by the Windows end-to-end scripts in this folder (bash, set -eu).
#
#   usage_unless N USAGE ARGS...  ends with the usage line and status 2
#                               unless the script was given N arguments
#   begin_wine_session PREFIX   a work folder ($work), the Wine prefix made
#                               (and Wine's own start-up done) before any
#                               timed run, and the clean-up of everything
#                               started, at exit: the prefix's processes
#                               first, then those in $session_pids
#   start_display WxHxD         a private Xvfb display, exported as DISPLAY
#   expect WHAT PATTERN TEXT    failed=1 and a FAIL line naming WHAT when no
#                               line of TEXT matches the extended PATTERN
#   wait_shown WHAT OUT ERR     waits up to 20 s for a line "shown" in the
#                               file OUT; without one, a FAIL naming WHAT,
#                               the file ERR and exit 1
#   shown_window WxH+X+Y        sets $window to the viewable top-level X
#                               window of that geometry, waiting up to 5 s;
#                               without one, a FAIL, the root's children and
#                               exit 1

windows_tests="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
session_pids=()
failed=0

usage_unless() {
  local count="$1" usage="$2"
  shift 2
  if [ $# -ne "$count" ]; then
    echo "usage: $0 $usage" >&2
    exit 2
  fi
}

begin_wine_session() {
  session_prefix="$(mkdir -p "$1" && cd "$1" && pwd)"
  work="$(mktemp -d)"
  trap end_wine_session EXIT
  "$windows_tests/wine-run.sh" "$session_prefix" cmd /c exit 0 >/dev/null 2>&1
}

end_wine_session() {
  WINEPREFIX="$session_prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  local pid
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

start_display() {
  # -displayfd: Xvfb picks a free display and reports it when ready.
  local dfd
  exec {dfd}>"$work/display"
  Xvfb -displayfd "$dfd" -screen 0 "$1" -nolisten tcp >"$work/xvfb.log" 2>&1 </dev/null &
  session_pids+=("$!")
  exec {dfd}>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  export DISPLAY
}

expect() {
  if ! grep -Eq "$2" <<<"$3"; then
    echo "FAIL: $1 (no line matching '$2')" >&2
    failed=1
  fi
}

wait_shown() {
  for _ in $(seq 200); do grep -q shown "$2" 2>/dev/null && break; sleep 0.1; done
  if ! grep -q shown "$2"; then
    echo "FAIL: $1 was not shown within 20 s" >&2
    cat "$3" >&2
    exit 1
  fi
}

shown_window() {
  window=""
  for _ in $(seq 50); do
    window=$(xwininfo -root -children | sed -n "s/^ *\(0x[0-9a-f]*\) .* $1 .*/\1/p" | head -n1)
    [ -n "$window" ] && xwininfo -id "$window" | grep -q 'IsViewable' && return 0
    sleep 0.1
  done
  echo "FAIL: no viewable window of geometry $1; the root's children:" >&2
  xwininfo -root -children >&2
  exit 1
}
