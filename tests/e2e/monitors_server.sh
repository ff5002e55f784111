# The X server of session.sh --monitors: Xorg with the dummy video driver,
# whose outputs DUMMY0-DUMMY15 are RandR outputs that toolkits report as
# monitors (Xvfb has one output, whatever monitors it is told of). DUMMY0
# starts as the one monitor, 1920x1080; tests/e2e/monitors.py adds, removes,
# moves and resizes monitors with xrandr.
#
# Sourced by session.sh, whose helpers (log, die, start_x_server) and
# variables (session_dir, cmd_rc) it uses; sets and exports DISPLAY.
# Xorg needs root here (no seat or console is given to it); elsewhere the
# session ends at once as a skip (exit 77).

start_monitors_server() {
  if [ "$(id -u)" != 0 ]; then
    log "SKIP: the several-monitor desktop needs root to run Xorg"
    cmd_rc=77
    exit 77
  fi
  local config="$session_dir/xorg.conf"
  # The virtual screen holds three monitors side by side; the modes are
  # the sizes the tests give monitors.
  cat >"$config" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 131072
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 6144 3072
    Modes "1920x1080"
  EndSubSection
EndSection
CONF
  start_x_server xorg Xorg -config "$config" -logfile "$logs/xorg-server.log" \
    -noreset -nolisten tcp -novtswitch -sharevts -keeptty
  # An output is only known to clients once it has been asked for.
  xrandr -q >/dev/null 2>&1 || die "xrandr cannot read the dummy outputs"
}
