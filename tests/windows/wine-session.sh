# Sourced by the Windows end-to-end scripts in this folder (bash, set -eu).
#
#   begin_wine_session PREFIX   a work folder ($work), the Wine prefix made
#                               (and Wine's own start-up done) before any
#                               timed run, and the clean-up of everything
#                               started, at exit: the prefix's processes
#                               first, then those in $session_pids
#   start_display WxHxD         a private Xvfb display, exported as DISPLAY
#   expect WHAT PATTERN TEXT    failed=1 and a FAIL line naming WHAT when no
#                               line of TEXT matches the extended PATTERN

windows_tests="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
session_pids=()
failed=0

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
