#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test ixel-desktop.
#
#   scripts/install-deps.sh [--run|--test|--all]
#
#   --run    build tools and libraries, and the media plugins the program uses
#   --test   the above plus the tools of the test suites and the benchmark
#   --all    everything (the default)
#
# Packages already installed are not asked for again; when all are present
# apt is not touched at all, so repeated runs are quick.
set -euo pipefail

build_packages=(
  cmake ninja-build pkg-config g++
  libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libx11-dev libxext-dev libxss-dev
  libbrotli-dev brotli nlohmann-json3-dev libgtest-dev libgmock-dev
)
runtime_packages=(
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
)
test_packages=(
  xvfb openbox xcompmgr xdotool x11-utils x11-xserver-utils wmctrl imagemagick
  xserver-xorg-core xserver-xorg-video-dummy
  dbus dbus-x11 libglib2.0-bin python3-dbus python3-gi gir1.2-webkit2-4.1 xdg-desktop-portal
  at-spi2-core python3-pyatspi
  weston xwayland
  gnome-shell xfwm4 xfce4-panel xfconf
  pulseaudio pulseaudio-utils
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine64 trayer dpkg-dev nsis liblnk-utils
  desktop-file-utils appstream lintian librsvg2-bin icnsutils
  chromium
)

mode="${1:---all}"
case "$mode" in
  --run) wanted=("${build_packages[@]}" "${runtime_packages[@]}") ;;
  --test|--all) wanted=("${build_packages[@]}" "${runtime_packages[@]}" "${test_packages[@]}") ;;
  -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "install-deps.sh: unknown option $mode (use --run, --test or --all)" >&2; exit 2 ;;
esac

# The Windows build compiles the Brotli decoder from its C sources, which
# Debian ships only as a source package: fetched through apt (which checks the
# signed source index and the files' checksums), unpacked with Debian's
# patches, and its C library (the decoder; the encoder for the tests' streams)
# kept in $brotli_dir (cmake/windows_build.cmake).
# The release's own version is taken (not a later update), so every machine
# builds the same sources.
brotli_dir=/usr/local/src/ixel-brotli
fetch_brotli_source() {
  local list=/etc/apt/sources.list.d/ixel-deb-src.sources
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo[@]}" tee "$list" >/dev/null
  "${sudo[@]}" apt-get update
  local work release
  release="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  work="$(mktemp -d)"
  # A failed download or unpack ends the script (set -e): the download folder
  # goes with it, and a half-copied tree from an earlier failure is replaced.
  trap "rm -rf '$work'" EXIT
  "${sudo[@]}" rm -rf "$brotli_dir.new"
  (cd "$work" && apt-get source --download-only "brotli/$release" && dpkg-source -x ./brotli_*.dsc src)
  "${sudo[@]}" mkdir -p "$brotli_dir.new/c"
  "${sudo[@]}" cp -r "$work/src/c/common" "$work/src/c/dec" "$work/src/c/enc" "$work/src/c/include" "$brotli_dir.new/c/"
  "${sudo[@]}" cp "$work/src/LICENSE" "$brotli_dir.new/"
  "${sudo[@]}" rm -rf "$brotli_dir"
  "${sudo[@]}" mv "$brotli_dir.new" "$brotli_dir"
  rm -rf "$work"
  trap - EXIT
  echo "install-deps.sh: Brotli decoder sources in $brotli_dir"
}

missing=()
for pkg in "${wanted[@]}"; do
  status="$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)"
  [ "${status:0:2}" = "ii" ] || missing+=("$pkg")
done

need_brotli=false
[ "$mode" = --run ] || [ -f "$brotli_dir/c/enc/encode.c" ] || need_brotli=true

sudo=()
if [ "$(id -u)" != 0 ] && { [ ${#missing[@]} -gt 0 ] || $need_brotli; }; then
  command -v sudo >/dev/null || { echo "install-deps.sh: run as root or install sudo" >&2; exit 1; }
  sudo=(sudo)
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps.sh: all ${#wanted[@]} packages present"
else
  echo "install-deps.sh: installing ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
! $need_brotli || fetch_brotli_source
