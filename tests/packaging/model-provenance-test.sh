#!/bin/bash
# Which speech model the build records as embedded, on small fixture archives:
# the archive that scripts/fetch-model.sh marks is verified; one without a
# marker, with a marker of another zip, or changed after marking is
# unverified; the build's own stand-in is the stand-in. Then the package
# build's check on those records: the stand-in is refused unless allowed.
#
# Usage: model-provenance-test.sh SOURCE_DIR
set -uo pipefail

src="$1"
conf="$src/scripts/speech-model.conf"
provenance="$src/tools/assetgen/model_provenance.cmake"
check="$src/packaging/check-model.cmake"
work="$(mktemp -d "${TMPDIR:-/tmp}/model-provenance.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failed=0
check_that() {  # NAME EXPECTED ACTUAL
    if [[ "$2" == "$3" ]]; then
        echo "PASS $1"
    else
        echo "FAIL $1: got '$3', expected '$2'"
        failed=1
    fi
}

# fetch-model.sh's own marker writer (the script runs nothing when sourced).
# shellcheck source=../../scripts/fetch-model.sh
. "$src/scripts/fetch-model.sh"
set +e  # the sourced script's -e; failures are counted here

fixture() {  # NAME -> path of a small archive
    local archive="$work/$1/model.tar.gz"
    mkdir -p "$work/$1"
    printf 'fixture archive %s\n' "$1" | gzip -n >"$archive"
    echo "$archive"
}

verified=$(fixture verified)
write_marker "$verified"
no_marker=$(fixture no-marker)
other_zip=$(fixture other-zip)
write_marker "$other_zip"
sed -i 's/^zip_sha256=.*/zip_sha256=0000000000000000000000000000000000000000000000000000000000000000/' \
    "$other_zip.verified"
changed=$(fixture changed)
write_marker "$changed"
printf 'one more byte' >>"$changed"
stand_in=$(fixture stand-in)

# case: archive, -DSTAND_IN value, expected kind
cases=(
    "$verified OFF verified"
    "$no_marker OFF unverified"
    "$other_zip OFF unverified"
    "$changed OFF unverified"
    "$stand_in ON stand-in"
)
for row in "${cases[@]}"; do
    read -r archive stand_in_flag expected <<<"$row"
    name=$(basename "$(dirname "$archive")")
    dir=$(dirname "$archive")
    cmake "-DARCHIVE=$archive" "-DCONF=$conf" "-DSTAND_IN=$stand_in_flag" \
        "-DHEADER=$dir/record.hpp" "-DRECORD=$dir/record.txt" -P "$provenance" || failed=1
    check_that "$name: the record's kind" "$expected" "$(sed -n 's/^kind=//p' "$dir/record.txt")"
    check_that "$name: the record's size" "$(stat -c %s "$archive")" "$(sed -n 's/^size=//p' "$dir/record.txt")"
    sha=$(sha256sum "$archive" | cut -d' ' -f1)
    check_that "$name: the record's SHA-256" "$sha" "$(sed -n 's/^sha256=//p' "$dir/record.txt")"
    enumerator=${expected//-/_}
    check_that "$name: the generated header holds the same record" 1 \
        "$(grep -c "EmbeddedModel::Kind::${enumerator}, $(stat -c %s "$archive")u," "$dir/record.hpp")"
    grep -q "\"$sha\"" "$dir/record.hpp" || { echo "FAIL $name: the header lacks the SHA-256"; failed=1; }
    if [[ "$stand_in_flag" == OFF ]]; then
        check_that "$name: the kind alone, as scripts/run.sh asks" "$expected" \
            "$(cmake "-DARCHIVE=$archive" "-DCONF=$conf" -P "$provenance")"
    fi
done

# The package build's check: cpack runs it with the record and the option.
package_check() {  # RECORD ALLOW -> exit status, output in $work/check.log
    cmake "-DCPACK_IXEL_MODEL_RECORD=$1" "-DCPACK_IXEL_ALLOW_STANDIN_MODEL=$2" -P "$check" >"$work/check.log" 2>&1
}
package_check "$work/stand-in/record.txt" OFF
check_that "the package build refuses the stand-in" 1 "$?"
check_that "and says why" 1 "$(grep -c 'Refusing to package a program that embeds the stand-in' "$work/check.log")"
package_check "$work/stand-in/record.txt" ON
check_that "the package build takes the stand-in when allowed" 0 "$?"
package_check "$work/verified/record.txt" OFF
check_that "the package build takes the verified model" 0 "$?"
package_check "$work/no-marker/record.txt" OFF
check_that "the package build takes an unverified archive" 0 "$?"
check_that "with a warning" 1 "$(grep -c 'unverified speech model archive' "$work/check.log")"

exit "$failed"
