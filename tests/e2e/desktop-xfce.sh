# Sourced by session.sh --desktop xfce: Xfce's window manager and panel on the
# session's Xvfb display instead of openbox and xcompmgr. xfwm4 composites
# by itself (off with --no-compositor, through its xfconf setting, before it
# starts); xfce4-panel shows one panel whose notification area is the real
# tray host (it owns org.kde.StatusNotifierWatcher). Its layout comes from
# xfce/xfce4-panel.xml: without one the panel asks a first-start question.
# xfconfd, which both read their settings from, is started by the session
# bus on first use.

desktop_makes_display=0

start_desktop() {
  local channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml" use_compositing=true
  mkdir -p "$channels"
  cp "$here/xfce/xfce4-panel.xml" "$channels/"
  [ "$compositor" = 1 ] || use_compositing=false
  xfconf-query -c xfwm4 -p /general/use_compositing -n -t bool -s "$use_compositing" ||
    die "cannot write xfwm4's compositing setting"
  start xfwm4 xfwm4 --replace
  wait_until 20 "xfwm4" wm_ready
  if [ "$compositor" = 1 ]; then
    wait_until 20 "xfwm4's compositing" "$python" -c 'import sys, gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
sys.exit(0 if Gdk.Screen.get_default().is_composited() else 1)'
  fi
  start xfce4-panel xfce4-panel --disable-wm-check
  wait_until 30 "xfce4-panel's tray" dbus-send --session --dest=org.freedesktop.DBus --type=method_call \
    --print-reply /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner string:org.kde.StatusNotifierWatcher
  export XDG_CURRENT_DESKTOP=XFCE
}
