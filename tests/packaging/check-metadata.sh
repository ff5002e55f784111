#!/bin/bash
# Checks that the packaging files agree with each other and with the build:
# the newest release in the AppStream metainfo and the top changelog entry
# carry the project's version, the metainfo's launchable names the desktop
# entry file, and the desktop entry's icon is the installed hicolor icon name.
# (That Exec and StartupWMClass match the installed program is checked by the
# package test, which runs it.)
#
# They also carry the build's identity (app/identity.cmake): the id, the
# product name, the summary and the developer.
#
# Usage: check-metadata.sh SOURCE_DIR VERSION APP_ID PRODUCT_NAME SUMMARY COMPANY
set -uo pipefail

src="$1"
version="$2"
id="$3"
product="$4"
summary="$5"
company="$6"
desktop="$src/packaging/$id.desktop"
metainfo="$src/packaging/$id.metainfo.xml"
# shellcheck source=checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

desktop_key() { sed -n "s/^$1=//p" "$desktop" | head -n1; }

# First <release> is the newest (AppStream lists releases newest first).
release=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n1 | sed 's/.*version="\([^"]*\)"/\1/')
check "metainfo newest release" "$release" "$version"

changelog_version=$(head -n1 "$src/packaging/changelog" | sed -n 's/^ixel-desktop (\([^)]*\)).*/\1/p')
check "changelog top entry" "$changelog_version" "$version"

launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
check "metainfo launchable" "$launchable" "$(basename "$desktop")"

check "metainfo id" "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")" "$id"
check "desktop entry icon" "$(desktop_key Icon)" "$id"
check "desktop entry name" "$(desktop_key Name)" "$product"
check "desktop entry comment" "$(desktop_key Comment)" "$summary"
check "metainfo name" "$(sed -n 's:.*<name>\(.*\)</name>.*:\1:p' "$metainfo" | head -n1)" "$product"
check "metainfo summary" "$(sed -n 's:.*<summary>\(.*\)</summary>.*:\1:p' "$metainfo" | head -n1)" "$summary"
check "metainfo developer" "$(sed -n 's:.*<developer_name>\(.*\)</developer_name>.*:\1:p' "$metainfo" | head -n1)" "$company"

exit $failed
