#!/usr/bin/env bash
# Runs one command inside a private headless desktop session and tears the
# whole session down afterwards.
#
#   session.sh [options] [--] CMD [ARGS...]
#
# The session is: an Xvfb server on a free display, openbox, xcompmgr (so
# transparent windows are really see-through), a private D-Bus session bus,
# the test dashboard server on 127.0.0.1:3000, and fresh HOME / XDG_* folders
# in a temporary directory. CMD runs with DISPLAY, DBUS_SESSION_BUS_ADDRESS,
# HOME and XDG_* pointing there; the exit status is CMD's.
#
# Every process started here, and everything those start, carries a unique
# IXEL_E2E_SESSION token in its environment; on exit (normal, error or signal)
# the process groups are terminated and any process still carrying the token
# is killed, so nothing outlives the session.
#
# Options:
#   --name NAME        artifact folder name (default: basename of CMD's last arg)
#   --home DIR         use DIR for HOME and XDG_* (created if missing, kept)
#   --screen WxHxD     Xvfb screen (default 1920x1080x24)
#   --monitors         Xorg with the dummy driver instead of Xvfb, so monitors
#                      can be added, removed, moved and resized (monitors.py);
#                      starts with one 1920x1080 monitor; needs root
#   --no-compositor    do not start xcompmgr
#   --compositor-shadows  start xcompmgr with the shadows it draws itself (-c)
#   --no-dashboard     do not start the test dashboard server
#   --dashboard-port P extra port for the dashboard server (repeatable, e.g. 3001)
#   --dashboard-by-test  hold the dashboard ports but start no server: CMD
#                      starts and stops it (a dashboard that comes up late)
#   --sound            start a PulseAudio server whose default source is a
#                      440 Hz sine ("mic"), and a null sink
#   --accessibility    start the accessibility bus (at-spi-bus-launcher) and
#                      let GTK load its bridge to it (NO_AT_BRIDGE is set
#                      otherwise, so that programs need no bus)
#   --desktop KIND     a real desktop instead of openbox and xcompmgr, from
#                      desktop-KIND.sh beside this script: gnome (GNOME Shell
#                      headless, the programs on its XWayland display) or xfce
#                      (xfwm4 and xfce4-panel with its tray on Xvfb); with xfce
#                      --no-compositor turns xfwm4's compositing off
#
# Environment given to CMD besides the usual ones:
#   IXEL_E2E_DIR        the session's temporary directory
#   IXEL_E2E_ARTIFACTS  folder for this run's screenshots and logs
#   IXEL_E2E_DASHBOARD  base URL of the test dashboard server
# Set IXEL_E2E_KEEP=1 to keep the temporary directory for inspection.
# Sessions with the dashboard take turns for its fixed ports through a lock
# file; IXEL_E2E_PORT_WAIT is how long to wait for it (seconds, default 300).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python=/usr/bin/python3

name=""
home_dir=""
screen="1920x1080x24"
compositor=1
compositor_args=()
dashboard=1
dashboard_ports=(3000)
dashboard_server=1
sound=0
accessibility=0
monitors=0
desktop=""

usage() { sed -n '2,/^set -uo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; }

while [ $# -gt 0 ]; do
  case "$1" in
    --name) name="$2"; shift 2 ;;
    --home) home_dir="$2"; shift 2 ;;
    --screen) screen="$2"; shift 2 ;;
    --no-compositor) compositor=0; shift ;;
    --compositor-shadows) compositor_args=(-c); shift ;;
    --no-dashboard) dashboard=0; shift ;;
    --dashboard-port) dashboard_ports+=("$2"); shift 2 ;;
    --dashboard-by-test) dashboard_server=0; shift ;;
    --sound) sound=1; shift ;;
    --accessibility) accessibility=1; shift ;;
    --monitors) monitors=1; shift ;;
    --desktop) desktop="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    --) shift; break ;;
    -*) echo "session.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  usage >&2
  exit 2
fi
[ -n "$name" ] || name="$(basename -- "${@: -1}")"
name="${name%.py}"
name="$(printf '%s' "$name" | tr -c 'A-Za-z0-9._-' '_' | cut -c1-60)"

token="$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
session_dir="$(mktemp -d "${TMPDIR:-/tmp}/ixel-e2e.XXXXXX")"
logs="$session_dir/logs"
mkdir -p "$logs"
# ctest passes the build's artifacts folder as IXEL_DEFAULT_ARTIFACTS_DIR;
# by hand the default is artifacts/ at the top of the source tree.
artifacts_root="${IXEL_ARTIFACTS_DIR:-${IXEL_DEFAULT_ARTIFACTS_DIR:-$(cd "$here/../.." && pwd)/artifacts}}"
artifacts="$artifacts_root/e2e/$name"
rm -rf "$artifacts"
mkdir -p "$artifacts"

started_pids=()   # each one leads its own process group (started with setsid)
cmd_rc=1
cleaned=0

log() { echo "session.sh: $*" >&2; }

# Every process carrying this session's token (this shell never does).
session_pids() {
  grep -lzxF "IXEL_E2E_SESSION=$token" /proc/[0-9]*/environ 2>/dev/null |
    sed -e 's|^/proc/||' -e 's|/environ$||'
}

signal_all() {
  local sig="$1" i pid
  # Newest first: the command and its children before the services they use.
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
    kill "-$sig" -- "-${started_pids[i]}" 2>/dev/null
  done
  for pid in $(session_pids); do
    kill "-$sig" "$pid" 2>/dev/null
  done
}

cleanup() {
  [ "$cleaned" = 1 ] && return
  cleaned=1
  local left i
  # The command's own processes first, while X and the bus are still there.
  if [ -n "${cmd_pid:-}" ]; then
    kill -TERM -- "-$cmd_pid" 2>/dev/null
    for i in $(seq 20); do
      kill -0 -- "-$cmd_pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  signal_all TERM
  for i in $(seq 30); do
    left="$(session_pids)"
    [ -z "$left" ] && break
    sleep 0.1
  done
  for i in 1 2 3; do
    left="$(session_pids)"
    [ -z "$left" ] && break
    log "killing leftover processes: ${left//$'\n'/ }"
    signal_all KILL
    sleep 0.2
  done
  wait 2>/dev/null
  if [ "$cmd_rc" != 0 ]; then
    cp -f "$logs"/*.log "$artifacts/" 2>/dev/null
  fi
  if [ "${IXEL_E2E_KEEP:-0}" = 1 ]; then
    log "kept $session_dir"
  else
    rm -rf "$session_dir"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Starts a service in its own process group with the session token set.
# Usage: start NAME CMD... ; sets $last_pid.
start() {
  local svc="$1"
  shift
  IXEL_E2E_SESSION="$token" setsid "$@" >"$logs/$svc.log" 2>&1 </dev/null &
  last_pid=$!
  started_pids+=("$last_pid")
}

die() {
  log "$*"
  cmd_rc=1
  exit 1
}

wait_until() {  # wait_until SECONDS DESCRIPTION CMD...
  local secs="$1" what="$2" deadline
  shift 2
  deadline=$((SECONDS + secs))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && die "timed out waiting for $what (logs in $artifacts)"
    sleep 0.1
  done
}

# --- files and environment -------------------------------------------------
if [ -n "$home_dir" ]; then
  mkdir -p "$home_dir"
  home_dir="$(cd "$home_dir" && pwd)"
else
  home_dir="$session_dir/home"
fi
mkdir -p "$home_dir"/{.config,.local/share,.local/state,.cache} "$session_dir/runtime"
chmod 700 "$session_dir/runtime"

export HOME="$home_dir"
export XDG_CONFIG_HOME="$home_dir/.config"
export XDG_DATA_HOME="$home_dir/.local/share"
export XDG_STATE_HOME="$home_dir/.local/state"
export XDG_CACHE_HOME="$home_dir/.cache"
export XDG_RUNTIME_DIR="$session_dir/runtime"
export GDK_BACKEND=x11
if [ "$accessibility" = 1 ]; then
  unset NO_AT_BRIDGE
else
  export NO_AT_BRIDGE=1
fi
export IXEL_E2E_DIR="$session_dir"
export IXEL_E2E_ARTIFACTS="$artifacts"
export IXEL_E2E_DASHBOARD="http://127.0.0.1:3000"
unset WAYLAND_DISPLAY SESSION_MANAGER DESKTOP_STARTUP_ID XDG_SESSION_TYPE \
      XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_PID

# --- a real desktop ---------------------------------------------------------
# desktop-KIND.sh sets desktop_makes_display (1: it opens the display itself,
# so no Xvfb) and defines start_desktop, run in place of openbox and xcompmgr
# once the session bus is up.
desktop_makes_display=0
if [ -n "$desktop" ]; then
  [ -f "$here/desktop-$desktop.sh" ] || die "no desktop kind $desktop (desktop-$desktop.sh)"
  . "$here/desktop-$desktop.sh"
  export IXEL_E2E_DESKTOP="$desktop"
fi

# --- X server ---------------------------------------------------------------
# start_x_server NAME CMD... : starts the X server CMD (given -displayfd) and
# exports DISPLAY once it answers. -displayfd makes the server pick a free
# display itself and report it when ready, which is race-free when several
# sessions start at once.
start_x_server() {
  local what="$1" dfd
  shift
  exec {dfd}>"$session_dir/display"
  IXEL_E2E_SESSION="$token" setsid "$@" -displayfd "$dfd" >"$logs/$what.log" 2>&1 </dev/null &
  started_pids+=("$!")
  exec {dfd}>&-
  wait_until 20 "$what" test -s "$session_dir/display"
  DISPLAY=":$(tr -d '[:space:]' <"$session_dir/display")"
  export DISPLAY
  wait_until 10 "X display $DISPLAY" xdpyinfo
}
if [ "$desktop_makes_display" = 1 ]; then
  :  # the desktop opens its display itself (start_desktop, below)
elif [ "$monitors" = 1 ]; then
  . "$here/monitors_server.sh"
  start_monitors_server
else
  start_x_server xvfb Xvfb -screen 0 "$screen" -nolisten tcp -noreset
fi

# --- D-Bus session bus -------------------------------------------------------
start dbus dbus-daemon --session --nofork --nopidfile --address="unix:path=$session_dir/runtime/bus"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$session_dir/runtime/bus"
wait_until 10 "D-Bus session bus" dbus-send --session --dest=org.freedesktop.DBus \
  --type=method_call --print-reply / org.freedesktop.DBus.GetId

# --- accessibility bus --------------------------------------------------------
# The launcher owns org.a11y.Bus on the session bus and starts the
# accessibility bus, whose registry daemon it activates on first use.
if [ "$accessibility" = 1 ]; then
  start atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
  wait_until 10 "the accessibility bus" dbus-send --session --dest=org.a11y.Bus --type=method_call \
    --print-reply /org/a11y/bus org.a11y.Bus.GetAddress
fi

# --- window manager and compositor -------------------------------------------
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
if [ -n "$desktop" ]; then
  start_desktop
  compositor=0  # the desktop's own, started above
else
  start openbox openbox --sm-disable
  wait_until 15 "openbox" wm_ready
fi

if [ "$compositor" = 1 ]; then
  start xcompmgr xcompmgr "${compositor_args[@]}"
  composited() {
    "$python" - <<'EOF'
import sys, gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
screen = Gdk.Screen.get_default()
sys.exit(0 if screen is not None and screen.is_composited() else 1)
EOF
  }
  wait_until 15 "xcompmgr" composited
fi

# --- test dashboard server ---------------------------------------------------
if [ "$dashboard" = 1 ]; then
  # The ports are fixed, so sessions on this machine (other builds, other
  # users' test runs) take turns: the lock is held until this session ends.
  exec {port_lock}>"${TMPDIR:-/tmp}/ixel-e2e-dashboard-ports.lock"
  if ! flock -n "$port_lock"; then
    log "waiting for another session to release the dashboard ports"
    flock -w "${IXEL_E2E_PORT_WAIT:-300}" "$port_lock" || die "the dashboard ports stayed busy"
  fi
fi
if [ "$dashboard" = 1 ] && [ "$dashboard_server" = 1 ]; then
  port_args=()
  for p in "${dashboard_ports[@]}"; do port_args+=(--port "$p"); done
  start dashboard "$python" "$here/dashboard/server.py" "${port_args[@]}" \
    --wait-for-port "${IXEL_E2E_PORT_WAIT:-300}" --ready-file "$session_dir/dashboard.ready"
  dashboard_pid=$last_pid
  deadline=$((SECONDS + ${IXEL_E2E_PORT_WAIT:-300} + 10))
  until [ -e "$session_dir/dashboard.ready" ]; do
    kill -0 "$dashboard_pid" 2>/dev/null || die "dashboard server exited (see $artifacts/dashboard.log)"
    [ "$SECONDS" -ge "$deadline" ] && die "timed out waiting for the dashboard server"
    sleep 0.1
  done
fi

# --- sound server ------------------------------------------------------------
# A private PulseAudio server (its socket under the session's XDG_RUNTIME_DIR,
# where clients look first) with a sine source as the microphone.
if [ "$sound" = 1 ]; then
  start pulseaudio pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    -L module-native-protocol-unix -L "module-null-sink sink_name=speakers" \
    -L "module-sine-source source_name=mic rate=48000 frequency=440"
  wait_until 15 "PulseAudio" pactl info
  pactl set-default-source mic >/dev/null || die "cannot make the sine source the default source"
  pactl set-default-sink speakers >/dev/null || die "cannot make the null sink the default sink"
fi

# --- the command ------------------------------------------------------------
IXEL_E2E_SESSION="$token" setsid "$@" </dev/null &
cmd_pid=$!
started_pids+=("$cmd_pid")
wait "$cmd_pid"
cmd_rc=$?
exit "$cmd_rc"
