#!/bin/bash
# Checks the D-Bus service file as the package installs it: one
# [D-BUS Service] group whose Name is the application id (the desktop entry's
# name without .desktop, as D-Bus activation requires) and whose Exec is the
# installed program by its absolute path, without arguments (the program
# reads no command line).
#
# Usage: check-dbus-service.sh SERVICE_FILE APP_ID PROGRAM_PATH
set -uo pipefail

service="$1"
id="$2"
program="$3"
# shellcheck source=checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

check "file name" "$(basename "$service")" "$id.service"
check "groups" "$(grep '^\[' "$service" | tr '\n' ' ')" "[D-BUS Service] "
check "keys" "$(grep -v '^\[' "$service" | grep -v '^$' | cut -d= -f1 | sort | tr '\n' ' ')" "Exec Name "
check "Name" "$(sed -n 's/^Name=//p' "$service")" "$id"
check "Exec" "$(sed -n 's/^Exec=//p' "$service")" "$program"
[[ "$program" == /* && "$program" != *" "* ]] || { echo "FAIL Exec is not an absolute path without arguments"; failed=1; }

exit $failed
