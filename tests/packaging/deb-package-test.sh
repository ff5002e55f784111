#!/bin/bash
# Builds the Debian package from a finished build and checks it end to end:
#   1. cpack refuses a program with the stand-in speech model unless the build
#      allows it, and writes ixel-desktop_<version>_<arch>.deb with the
#      expected files and with library dependencies computed by dpkg-shlibdeps;
#   2. lintian reports nothing above info (informational and pedantic tags
#      are listed);
#   3. dpkg -i installs it and dpkg --verify finds every file intact;
#   4. the installed program starts in a headless session with its bubble at
#      its configured place (when the end-to-end harness in tests/e2e exists);
#   5. dpkg -r removes every file and folder that the install added.
#
# It installs into the running system, so it needs root and refuses to touch a
# system where ixel-desktop is already installed (exit 77, "skipped").
#
# Usage: deb-package-test.sh BUILD_DIR SOURCE_DIR VERSION BUILT_PROGRAM
set -uo pipefail

build_dir="$1"
src_dir="$2"
version="$3"
built_program="$4"
package=ixel-desktop
app_id=com.velmor.ixel.desktop
skip_code=77

step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAIL $*"; exit 1; }
skip() { echo "SKIP: $*"; exit $skip_code; }

[[ $(id -u) -eq 0 ]] || skip "installing the package needs root"
for tool in cpack dpkg dpkg-deb lintian; do
    command -v "$tool" >/dev/null || skip "$tool not found"
done
[[ -f "$build_dir/CPackConfig.cmake" ]] || fail "no CPackConfig.cmake in $build_dir"
[[ -x "$built_program" ]] || fail "the program is not built (${built_program:-no ixel-desktop target})"
if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" == installed ]]; then
    skip "$package is already installed on this system; remove it to run this test"
fi

work="$build_dir/tests/packaging/deb"
rm -rf "$work"
mkdir -p "$work"

installed_by_us=0
cleanup() {
    if [[ $installed_by_us -eq 1 ]]; then
        echo "cleaning up: removing $package"
        dpkg_locked --purge "$package" >/dev/null 2>&1
    fi
}
trap cleanup EXIT

# dpkg with a few retries while another dpkg or apt run holds the lock.
dpkg_locked() {
    local out rc
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do
        out=$(dpkg "$@" 2>&1)
        rc=$?
        if [[ $rc -ne 0 ]] && grep -q "lock" <<<"$out"; then
            sleep 5
            continue
        fi
        printf '%s\n' "$out"
        return $rc
    done
    printf '%s\n' "$out"
    return "$rc"
}

# --- 1. build the package --------------------------------------------------
# A build that embeds the stand-in speech model is packaged only when it was
# configured with -DIXEL_ALLOW_STANDIN_MODEL=ON (scripts/test.sh does that);
# without the allowance cpack must refuse it.
record="$build_dir/tools/assetgen/embedded-model.txt"
if grep -qx 'kind=stand-in' "$record" 2>/dev/null; then
    step "cpack refuses the stand-in speech model without the allowance"
    if (cd "$build_dir" && cpack -G DEB -B "$work/refused" -D CPACK_IXEL_ALLOW_STANDIN_MODEL=OFF) \
        >"$work/cpack-refused.log" 2>&1; then
        fail "cpack packaged the stand-in speech model without the allowance"
    fi
    grep -q "Refusing to package a program that embeds the stand-in" "$work/cpack-refused.log" || {
        cat "$work/cpack-refused.log"
        fail "cpack failed without saying that it refuses the stand-in"
    }
    rm -rf "$work/refused"
    echo "PASS refused"
fi

step "cpack"
(cd "$build_dir" && cpack -G DEB -B "$work") >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack failed"
}
deb="$work/${package}_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { ls -l "$work"; fail "cpack did not write $deb"; }
echo "built $deb ($(stat -c %s "$deb") bytes)"
dpkg-deb --field "$deb"

# Paths of the payload, without the leading "." (directories end in /).
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '^/$' | sort >"$work/payload"
grep -v '/$' "$work/payload" >"$work/payload-files"
grep '/$' "$work/payload" | sed 's|/$||' >"$work/payload-dirs"

required=(
    /usr/bin/ixel-desktop
    "/usr/share/applications/$app_id.desktop"
    "/usr/share/dbus-1/services/$app_id.service"
    "/usr/share/metainfo/$app_id.metainfo.xml"
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    /usr/share/man/man1/ixel-desktop.1.gz
    /usr/share/doc/ixel-desktop/copyright
    /usr/share/doc/ixel-desktop/changelog.gz
    /usr/share/ixel-desktop/bundle-type
)
for size in 16 24 32 48 64 128 256 512; do
    required+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${required[@]}"; do
    grep -qxF "$path" "$work/payload-files" || fail "the package lacks $path"
done
outside=$(grep -v -e '^/usr/bin/' -e '^/usr/share/' "$work/payload-files")
[[ -z "$outside" ]] || fail "the package holds files outside /usr/bin and /usr/share: $outside"

depends=$(dpkg-deb --field "$deb" Depends)
for dep in libc6 libgtk-3-0 libwebkit2gtk-4.1-0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
# The package tells the program it is one (app.bundle_type), through its marker.
marker=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/ixel-desktop/bundle-type)
[[ "$marker" == deb ]] || fail "the package's bundle-type marker holds '$marker', expected 'deb'"
file_type=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/ixel-desktop | file -b -)
if [[ "$file_type" != *", stripped"* ]]; then
    fail "the packaged program is not stripped: $file_type"
fi
echo "PASS package contents"

# --- 2. lintian --------------------------------------------------------------
step "lintian"
lintian --display-info --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
lintian_rc=$?
cat "$work/lintian.log"
errors=$(grep -c '^E: ' "$work/lintian.log")
warnings=$(grep -c '^W: ' "$work/lintian.log")
echo "lintian: $errors error(s), $warnings warning(s)," \
     "$(grep -c '^[IP]: ' "$work/lintian.log") info/pedantic tag(s)"
[[ $errors -eq 0 && $lintian_rc -eq 0 ]] || fail "lintian reports errors (exit status $lintian_rc)"
[[ $warnings -eq 0 ]] || fail "lintian reports warnings"
echo "PASS lintian"

# --- 3. install ----------------------------------------------------------------
# The folders that the package writes into, with what they hold now, so that
# after removal we can tell whether anything was left behind.
snapshot() {
    local dir
    while read -r dir; do
        if [[ -d "$dir" ]]; then
            echo "$dir/"
            find "$dir" -mindepth 1 -maxdepth 1 -printf '%p\n'
        fi
    done <"$work/payload-dirs" |
        # caches that dpkg triggers rebuild for everything installed
        grep -v -e '/icon-theme\.cache$' -e '/mimeinfo\.cache$' | sort -u
}
snapshot >"$work/before"

step "dpkg -i"
installed_by_us=1
dpkg_locked -i "$deb" || fail "dpkg -i failed"
status=$(dpkg-query -W -f='${Status}' "$package")
[[ "$status" == "install ok installed" ]] || fail "package status after install: $status"
dpkg-query -L "$package" | grep -v '^/\.$' | sort >"$work/listed"
comm -23 "$work/payload-files" "$work/listed" >"$work/unlisted"
[[ ! -s "$work/unlisted" ]] || fail "dpkg does not list these packaged files: $(cat "$work/unlisted")"
verify=$(dpkg --verify "$package")
[[ -z "$verify" ]] || fail "dpkg --verify: $verify"
exec_cmd=$(sed -n 's/^Exec=//p' "/usr/share/applications/$app_id.desktop" | head -n1)
[[ "$(command -v "${exec_cmd%% *}")" == /usr/bin/ixel-desktop ]] ||
    fail "the desktop entry's Exec ($exec_cmd) does not start /usr/bin/ixel-desktop"
bash "$src_dir/tests/packaging/check-dbus-service.sh" "/usr/share/dbus-1/services/$app_id.service" "$app_id" \
    /usr/bin/ixel-desktop || fail "the installed D-Bus service file"
echo "PASS install"

# --- 4. the installed program starts -----------------------------------------------
step "installed program under Xvfb"
session="$src_dir/tests/e2e/session.sh"
if [[ -x "$session" && -f "$src_dir/tests/e2e/harness.py" && -f "$src_dir/tests/e2e/xwin.py" ]]; then
    IXEL_PROGRAM=/usr/bin/ixel-desktop PYTHONPATH="$src_dir/tests/e2e" \
        IXEL_ARTIFACTS_DIR="${IXEL_ARTIFACTS_DIR:-$build_dir/artifacts}" \
        "$session" --no-dashboard --name packaging-installed -- \
        /usr/bin/python3 "$src_dir/tests/packaging/installed_startup.py" \
        "/usr/share/applications/$app_id.desktop" "$src_dir/app/icons/window-icon-32x32.rgba" ||
        fail "the installed program did not start as expected"
else
    echo "not run: the end-to-end harness (tests/e2e/session.sh, harness.py, xwin.py) is missing"
fi

# --- 5. remove -------------------------------------------------------------------
step "dpkg -r"
dpkg_locked -r "$package" || fail "dpkg -r failed"
installed_by_us=0
status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)
[[ -z "$status" || "$status" == not-installed ]] || fail "package status after removal: $status"
left=$(while read -r path; do [[ -e "$path" || -L "$path" ]] && echo "$path"; done <"$work/payload-files")
[[ -z "$left" ]] || fail "files left after removal: $left"
snapshot >"$work/after"
if ! diff -u "$work/before" "$work/after"; then
    fail "the folders the package wrote into differ from before the install (diff above)"
fi
echo "PASS remove"
