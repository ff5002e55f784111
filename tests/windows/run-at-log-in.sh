#!/usr/bin/env bash
# Start at log-in under Wine (ixel_run_at_log_in_probe.exe, the Win32
# desktop's Run value), read back with `reg query`: enabling writes the
# value named after the product with the program's quoted path; a
# switch-off in StartupApproved reads as disabled and the next enable clears
# it; disabling removes the value.
#
#   tests/windows/run-at-log-in.sh PROBE.exe PREFIX PRODUCT-NAME
set -euo pipefail

source "$(dirname "$0")/wine-session.sh"
usage_unless 3 "PROBE.exe PREFIX PRODUCT-NAME" "$@"
probe="$1" prefix="$2" name="$3"
begin_wine_session "$prefix"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'

wine_run() { "$windows_tests/wine-run.sh" "$prefix" "$@" 2>&1 | tr -d '\r'; }
query() { wine_run "$probe" query; }

wine_run "$probe" disable >/dev/null
expect "no value at first" '^disabled$' "$(query)"

wine_run "$probe" enable
expect "the value names the program, quoted" \
  "^ +$name +REG_SZ +\"[A-Z]:.*\\\\$(basename "$probe")\"\$" "$(wine_run reg query "$run_key" /v "$name")"
expect "enabled once written" '^enabled$' "$(query)"

wine_run reg add "$approved_key" /v "$name" /t REG_BINARY /d 030000000000000000000000 /f >/dev/null
expect "switched off in the start-up settings" '^disabled$' "$(query)"
wine_run "$probe" enable
expect "enabled again" '^enabled$' "$(query)"
if wine_run reg query "$approved_key" /v "$name" | grep -q REG_BINARY; then
  echo "FAIL: the switch-off is still recorded after enabling" >&2
  failed=1
fi

wine_run "$probe" disable
if wine_run reg query "$run_key" /v "$name" | grep -q REG_SZ; then
  echo "FAIL: the value is still there after disabling" >&2
  failed=1
fi
expect "disabled once removed" '^disabled$' "$(query)"
exit "$failed"
