#!/usr/bin/env bash
# The per-user installer under Wine, in a fresh prefix, judged by what it
# leaves (files, registry, the Start menu's .lnk read with lnkinfo), never by
# its exit status:
#   1. a silent install: the program and the uninstaller in
#      %LOCALAPPDATA%\Programs\<product>, the shortcut, the uninstall entry
#      with its fields;
#   2. the installed program started (with the fake runtime as the runtime's
#      client DLL, so nothing lies beside it) writes its Run value;
#   3. a silent upgrade while it runs: the running copy quits (its run ends
#      with status 0), the newer program is in place, the entry's version is
#      the new one, the Run value is as the program wrote it, no staged file;
#   4. a copy that never answers (a frozen holder of the application id):
#      the installer changes nothing;
#   5. a silent uninstall while the program runs: it quits, and the files,
#      the shortcut, the entry, the Run value and its StartupApproved record
#      are gone; the profile stays unless /REMOVEPROFILE is given, after which
#      nothing of the install is left in the user's folders.
#
#   tests/windows/installer.sh INSTALLER PROGRAM UPGRADE-INSTALLER UPGRADE-PROGRAM RUNTIME.dll \
#                              PROBE.exe PREFIX PRODUCT APP-ID PACKAGE VERSION
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 11 "INSTALLER PROGRAM UPGRADE-INSTALLER UPGRADE-PROGRAM RUNTIME.dll PROBE.exe PREFIX PRODUCT APP-ID PACKAGE VERSION" "$@"
installer="$1" program="$2" upgrade="$3" upgrade_program="$4" runtime_dll="$5" probe="$6" prefix="$7"
product="$8" app_id="$9" package="${10}" version="${11}"
next_version="${version%.*}.$((${version##*.} + 1))"

rm -rf "$prefix"
begin_wine_session "$prefix"
prefix="$session_prefix"  # absolute, as Wine's own tools want it
start_display 1280x800x24
export IXEL_WINE_DISPLAY="$DISPLAY" IXEL_WINE_KEEP_OTHERS=1
unset DISPLAY
record_fake_runtime "$runtime_dll"

# run PROGRAM ARGS...: under Wine, bounded (a hang fails the step, not the suite).
run() { timeout 120 "$windows_tests/wine-run.sh" "$prefix" "$@"; }
step() { echo "== $* ($(date +%T))"; }
fail() { echo "FAIL: $*" >&2; failed=1; }

user_dir=""
for dir in "$prefix"/drive_c/users/*; do [ "$(basename "$dir")" = Public ] || user_dir="$dir"; done
local_dir="$user_dir/AppData/Local"
install_dir="$local_dir/Programs/$product"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$product.lnk"
profile_dir="$local_dir/$package"
uninstall_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$app_id"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'

# reg_value KEY NAME: the value's data, empty when it is not there.
reg_value() {
  run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" || true
}

# The user's folders, to compare at the end; the temporary folder aside (the
# uninstaller runs from a copy of itself there, which Windows removes at the
# next start).
user_files() { (cd "$user_dir" && find . \( -path ./Temp -o -path ./AppData/Local/Temp \) -prune -o -print | sort); }

# start_program NAME: the installed program in the background ($copy), once
# its set-up step has written the Run value.
start_program() {
  run reg delete "$run_key" /v "$product" /f >/dev/null 2>&1 || true
  "$windows_tests/wine-run.sh" "$prefix" "$windows_dir\\ixel-desktop.exe" >"$work/$1.out" 2>"$work/$1.err" &
  copy=$!
  for _ in $(seq 100); do
    [ -n "$(reg_value "$run_key" "$product")" ] && return 0
    kill -0 "$copy" 2>/dev/null || break
    sleep 0.3
  done
  echo "FAIL: the installed program ($1) did not write its Run value; its standard error:" >&2
  cat "$work/$1.err" >&2
  exit 1
}

# copy_ended NAME: the copy started last has ended with status 0 (as on the
# tray's quit).
copy_ended() {
  local status=0
  for _ in $(seq 100); do kill -0 "$copy" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$copy" 2>/dev/null; then
    fail "$1: the running copy did not quit"
    return
  fi
  wait "$copy" || status=$?
  [ "$status" = 0 ] || fail "$1: the running copy ended with status $status, expected 0"
}

no_staged_files() {
  for name in ixel-desktop.new.exe ixel-desktop.old.exe; do
    [ ! -e "$install_dir/$name" ] || fail "$1: $name was left in the install folder"
  done
}

before="$(user_files)"

# --- 1. install -----------------------------------------------------------------
step install
run "$installer" /S >/dev/null 2>&1 || true
cmp -s "$program" "$install_dir/ixel-desktop.exe" || fail "install: the program is not in $install_dir"
[ -f "$install_dir/uninstall.exe" ] || fail "install: no uninstaller"
no_staged_files install
windows_dir="C:\\users\\$(basename "$user_dir")\\AppData\\Local\\Programs\\$product"
entry="$(run reg query "$uninstall_key" 2>/dev/null | tr -d '\r' || true)"
for field in "DisplayName +REG_SZ +$product" "DisplayIcon +REG_SZ +\"\\Q$windows_dir\\ixel-desktop.exe\\E\",0" \
  "DisplayVersion +REG_SZ +$version" "Publisher +REG_SZ +[^ ]+" "InstallLocation +REG_SZ +\\Q$windows_dir\\E" \
  "EstimatedSize +REG_DWORD +0x[0-9a-f]{4,}" "UninstallString +REG_SZ +\"\\Q$windows_dir\\uninstall.exe\\E\"" \
  "QuietUninstallString +REG_SZ +\"\\Q$windows_dir\\uninstall.exe\\E\" /S" "NoModify +REG_DWORD +0x1" \
  "NoRepair +REG_DWORD +0x1"; do
  grep -Pq "^ +$field\$" <<<"$entry" || fail "install: the uninstall entry lacks '$field'; it holds: $entry"
done
if [ -f "$shortcut" ]; then
  link="$(lnkinfo "$shortcut" 2>&1)"
  grep -Pq "^\tLocal path\s*: \\Q$windows_dir\\ixel-desktop.exe\\E$" <<<"$link" ||
    fail "install: the shortcut does not start the program: $link"
  grep -Pq "^\tIcon location\s*: \\Q$windows_dir\\ixel-desktop.exe\\E$" <<<"$link" ||
    fail "install: the shortcut does not carry the program's icon: $link"
else
  fail "install: no Start menu shortcut at $shortcut"
fi

# --- 2. the installed program runs ------------------------------------------------------
step "the installed program runs"
start_program first
run_value="$(reg_value "$run_key" "$product")"
[ "$run_value" = "\"$windows_dir\\ixel-desktop.exe\"" ] || fail "the Run value is '$run_value'"

# --- 3. upgrade while it runs -----------------------------------------------------------
step "upgrade while it runs"
run "$upgrade" /S >/dev/null 2>&1 || true
copy_ended upgrade
cmp -s "$upgrade_program" "$install_dir/ixel-desktop.exe" || fail "upgrade: the newer program is not in place"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$next_version" ] || fail "upgrade: the entry's version is not $next_version"
[ "$(reg_value "$run_key" "$product")" = "$run_value" ] || fail "upgrade: the Run value changed or went"
no_staged_files upgrade

# --- 4. a copy that never answers: nothing changes -------------------------------------------------
step "a copy that never answers"
run "$probe" frozen >"$work/frozen" 2>&1 &
frozen=$!
for _ in $(seq 300); do grep -q listening "$work/frozen" && break; sleep 0.1; done
grep -q listening "$work/frozen" || fail "a hung copy: the probe did not start"
run "$installer" /S >/dev/null 2>&1 || true
step "the installer has ended"
cmp -s "$upgrade_program" "$install_dir/ixel-desktop.exe" || fail "a hung copy: the installed program was replaced"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$next_version" ] || fail "a hung copy: the entry was changed"
no_staged_files "a hung copy"
# Ends the probe with the prefix's every process, and waits until they are gone.
WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
WINEPREFIX="$prefix" timeout 30 /usr/lib/wine/wineserver64 -w 2>/dev/null || true
session_pids+=("$frozen")

# --- 5. uninstall while it runs, the profile kept; then again with it removed -------------------------
step "uninstall while it runs"
start_program second
run reg add "$approved_key" /v "$product" /t REG_BINARY /d 030000000000000000000000 /f >/dev/null 2>&1
mkdir -p "$profile_dir/profile" && echo kept >"$profile_dir/profile/marker"
# The uninstaller runs from a copy of itself in the temporary folder, which
# ends once it is done.
run "$install_dir/uninstall.exe" /S >/dev/null 2>&1 || true
for _ in $(seq 200); do [ -e "$install_dir" ] || break; sleep 0.1; done
copy_ended uninstall
[ ! -e "$install_dir" ] || fail "uninstall: the install folder is left: $(ls -A "$install_dir")"
[ ! -e "$shortcut" ] || fail "uninstall: the shortcut is left"
run reg query "$uninstall_key" >/dev/null 2>&1 && fail "uninstall: the uninstall entry is left"
[ -z "$(reg_value "$run_key" "$product")" ] || fail "uninstall: the Run value is left"
[ -z "$(reg_value "$approved_key" "$product")" ] || fail "uninstall: the StartupApproved record is left"
[ -f "$profile_dir/profile/marker" ] || fail "uninstall: the profile was removed unasked"

step "uninstall /REMOVEPROFILE"
run "$installer" /S >/dev/null 2>&1 || true
[ -f "$install_dir/uninstall.exe" ] || fail "a second install: no uninstaller"
run "$install_dir/uninstall.exe" /S /REMOVEPROFILE >/dev/null 2>&1 || true
for _ in $(seq 200); do [ -e "$profile_dir" ] || [ -e "$install_dir" ] || break; sleep 0.1; done
[ ! -e "$profile_dir" ] || fail "uninstall /REMOVEPROFILE: the profile is left"
if ! diff <(echo "$before") <(user_files) >"$work/left"; then
  fail "uninstall: the user's folders differ from before the install:"
  cat "$work/left" >&2
fi
exit "$failed"
