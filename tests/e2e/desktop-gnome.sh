# Sourced by session.sh --desktop gnome: GNOME Shell, headless, as a Wayland
# compositor with one virtual monitor of the session's screen size; the
# program and the tests' X11 tools use the XWayland display it opens. No
# Xvfb, openbox or xcompmgr: the shell composites. GNOME shows no tray icons
# (no host of StatusNotifierItems without an extension).
#
# The shell gets its own system bus (an empty one): on a machine with
# /run/systemd/seats it would otherwise ask the machine's logind for a seat
# and stop at the login manager. Input goes through the compositor's
# remote-desktop interface and screenshots through the shell's own service
# (tests/e2e/gnome_shell.py), since XWayland's root window shows nothing.

desktop_makes_display=1

# The running XWayland's command line, one argument a line, or nothing.
xwayland_args() {
  local pid
  for pid in $(session_pids); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xwayland ] || continue
    tr '\0' '\n' <"/proc/$pid/cmdline"
    return 0
  done
  return 1
}

start_desktop() {
  local width="${screen%%x*}" rest="${screen#*x}" height args
  height="${rest%%x*}"
  cat >"$session_dir/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$session_dir/runtime/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  start system-bus dbus-daemon --config-file="$session_dir/system-bus.conf" --nofork --nopidfile
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$session_dir/runtime/system_bus"
  wait_until 10 "the private system bus" dbus-send --system --dest=org.freedesktop.DBus \
    --type=method_call --print-reply / org.freedesktop.DBus.GetId

  # Software rendering: the test machines have no GPU.
  LIBGL_ALWAYS_SOFTWARE=1 start gnome-shell gnome-shell --headless --wayland \
    --virtual-monitor "${width}x${height}"
  wait_until 60 "GNOME Shell's XWayland" xwayland_args
  args="$(xwayland_args)"
  DISPLAY="$(printf '%s\n' "$args" | grep -m1 '^:')"
  XAUTHORITY="$(printf '%s\n' "$args" | grep -A1 -x -- -auth | tail -n1)"
  export DISPLAY XAUTHORITY
  wait_until 30 "X display $DISPLAY" xdpyinfo
  wait_until 30 "GNOME Shell's window manager" wm_ready
  wait_until 30 "GNOME Shell's remote desktop" dbus-send --session --dest=org.gnome.Mutter.RemoteDesktop \
    --type=method_call --print-reply /org/gnome/Mutter/RemoteDesktop org.freedesktop.DBus.Peer.Ping
  export WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
}
