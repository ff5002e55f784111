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
#                               window of that geometry, waiting up to 20 s;
#                               without one, a FAIL, the root's children and
#                               exit 1
#   install_fake_runtime PROGRAM DLL
#                               copies PROGRAM to $work/app with the fake
#                               runtime DLL beside it as WebView2Loader.dll
#                               and records a runtime install in the prefix,
#                               so the program finds a runtime and creates
#                               its engine's environment through the fake;
#                               sets $installed to the copy
#   record_fake_runtime [DLL]   records a runtime install in the prefix whose
#                               client DLL is DLL (the fake runtime, so a
#                               program needs nothing beside it), or an
#                               empty file when DLL is ""
#   start_tray                  trayer as the XEmbed tray on $DISPLAY
#   choose_tray_row NAME ROW    clicks the tray icon (one program's only) and
#                               the ROW-th of four rows (from 0) of the menu
#                               that NAME.exe opens; status 1 when either is
#                               not there
#   program_lines FILE          the program's standard error as written, the
#                               C runtime's CR dropped, without the notice a
#                               build with the stand-in speech model prints
#                               at every start (as CI's builds have it)
#   expect_abnormal_end STATUS SECONDS
#                               failed=1 and a FAIL unless STATUS (of a run
#                               under `timeout SECONDS`) is 3, an abnormal
#                               end as abort() gives on Windows
#   expect_report LINE FILE     failed=1 and a FAIL showing FILE unless the
#                               program's standard error in FILE is the one
#                               LINE (as program_lines gives it)
#   end_unwarned FILE           failed=1 when the program's standard error in
#                               FILE holds a warning; FILE shown when anything
#                               failed; then exits with $failed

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
  for _ in $(seq 200); do
    window=$(xwininfo -root -children | sed -n "s/^ *\(0x[0-9a-f]*\) .* $1 .*/\1/p" | head -n1)
    [ -n "$window" ] && xwininfo -id "$window" | grep -q 'IsViewable' && return 0
    sleep 0.1
  done
  echo "FAIL: no viewable window of geometry $1; the root's children:" >&2
  xwininfo -root -children >&2
  exit 1
}

install_fake_runtime() {
  mkdir -p "$work/app"
  cp "$1" "$work/app/"
  cp "$2" "$work/app/WebView2Loader.dll"
  record_fake_runtime ""
  installed="$work/app/$(basename "$1")"
}

record_fake_runtime() {
  local runtime="$session_prefix/drive_c/fake-runtime"
  mkdir -p "$runtime/EBWebView/x64"
  if [ -n "$1" ]; then
    cp "$1" "$runtime/EBWebView/x64/EmbeddedBrowserWebView.dll"
  else
    : >"$runtime/EBWebView/x64/EmbeddedBrowserWebView.dll"
  fi
  "$windows_tests/wine-run.sh" "$session_prefix" reg add \
    'HKCU\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}' \
    /v EBWebView /d 'C:\fake-runtime' /f /reg:32 >/dev/null 2>&1
}

start_tray() {
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true >"$work/trayer.log" 2>&1 &
  session_pids+=("$!")
  for _ in $(seq 100); do xwininfo -root -tree 2>/dev/null | grep -q '"panel"' && return 0; sleep 0.1; done
  echo "FAIL: trayer did not start:" >&2
  cat "$work/trayer.log" >&2
  exit 1
}

# The window Wine (its explorer.exe) docks for the icon: a child of trayer's panel.
docked_icon() { xwininfo -root -tree | awk '/"panel"/ {p = 1} p && /explorer\.exe/ {print $1; exit}'; }

# The program's menu: its mapped window bigger than a pixel.
tray_menu() {
  local id
  for id in $(xwininfo -root -children | awk -v name="$1.exe" 'index($0, name) {print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' || continue
    xwininfo -id "$id" | grep -q 'Override Redirect State: yes' || continue
    xdotool getwindowgeometry --shell "$id" | grep -q '^WIDTH=1$' && continue
    echo "$id"
    return
  done
}

choose_tray_row() {
  local icon="" menu="" icon_X icon_Y icon_WIDTH icon_HEIGHT menu_X menu_Y menu_WIDTH menu_HEIGHT
  for _ in $(seq 100); do icon=$(docked_icon); [ -n "$icon" ] && break; sleep 0.1; done
  if [ -z "$icon" ]; then
    echo "FAIL: no icon docked in the tray:" >&2
    xwininfo -root -tree >&2
    return 1
  fi
  eval "$(xdotool getwindowgeometry --shell "$icon" | sed 's/^/icon_/')"
  xdotool mousemove $((icon_X + icon_WIDTH / 2)) $((icon_Y + icon_HEIGHT / 2)) click 3
  for _ in $(seq 50); do menu=$(tray_menu "$1"); [ -n "$menu" ] && break; sleep 0.1; done
  if [ -z "$menu" ]; then
    echo "FAIL: a click on the icon of $1.exe opened no menu" >&2
    return 1
  fi
  eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/menu_/')"
  # The centre of the row's quarter of the menu.
  xdotool mousemove $((menu_X + menu_WIDTH / 2)) $((menu_Y + menu_HEIGHT * (2 * $2 + 1) / 8)) click 1
}

program_lines() {
  tr -d '\r' <"$1" | grep -v '^ixel-desktop: warning: the embedded speech model is a stand-in' || true
}

expect_abnormal_end() {
  if [ "$1" = 124 ]; then
    echo "FAIL: the program did not end within $2 s" >&2
    failed=1
  elif [ "$1" != 3 ]; then
    echo "FAIL: exit status $1, expected 3 (an abnormal end)" >&2
    failed=1
  fi
}

expect_report() {
  if [ "$(program_lines "$2")" != "$1" ]; then
    echo "FAIL: standard error was:" >&2
    cat "$2" >&2
    echo "expected the one line: $1" >&2
    failed=1
  fi
}

end_unwarned() {
  if program_lines "$1" | grep -q 'ixel-desktop: warning'; then
    echo "FAIL: the program warned" >&2
    failed=1
  fi
  if [ "$failed" != 0 ]; then
    echo "its standard error:" >&2
    cat "$1" >&2
  fi
  exit "$failed"
}
