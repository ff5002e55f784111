#!/usr/bin/env bash
# Obtains the published small English speech-recognition model (version
# 0.15, Apache-2.0) and repacks it as the gzip tar archive that the build
# embeds at /models/vosk-model-small-en-us-0.15.tar.gz.
#
#   scripts/fetch-model.sh [--zip FILE] [-o ARCHIVE]
#
#   --zip FILE   use an already downloaded copy of the publisher's zip instead
#                of downloading it (for machines without internet access)
#   -o ARCHIVE   where to write the archive
#                (default: public/models/vosk-model-small-en-us-0.15.tar.gz,
#                which the build picks up by itself and git ignores)
#
# The zip must have exactly the published size and SHA-256 (scripts/speech-model.conf);
# anything else is refused. The repacked archive is reproducible: entries
# sorted by name, fixed time, owner and permissions, and a gzip header without
# name or time, so the same zip always gives the same archive bytes.
#
# Beside the archive it writes ARCHIVE.verified, the marker by which the build
# knows that it embeds the published model: the zip's SHA-256 and the
# archive's size and SHA-256. Exit status 2 means the publisher could not be
# reached; 1 any other failure.
set -euo pipefail

# shellcheck source=speech-model.conf
. "$(dirname "${BASH_SOURCE[0]}")/speech-model.conf"
readonly MODEL_NAME MODEL_URL MODEL_ZIP_SIZE MODEL_ZIP_SHA256
readonly UNREACHABLE=2

die() {
    echo "fetch-model: $*" >&2
    exit 1
}

unreachable() {
    echo "fetch-model: cannot download ${MODEL_URL} (no internet access?). Download it elsewhere and run: $0 --zip <file>" >&2
    exit "$UNREACHABLE"
}

need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || die "needs '$tool', which is not installed"
    done
}

# Downloads the publisher's zip to $1.
download() {
    local out=$1
    echo "fetch-model: downloading ${MODEL_URL}"
    if command -v curl >/dev/null 2>&1; then
        curl --fail --location --silent --show-error --proto '=https' --tlsv1.2 \
            --connect-timeout 20 --retry 2 --max-filesize $((MODEL_ZIP_SIZE + 1)) \
            --output "$out" "$MODEL_URL" || unreachable
    elif command -v wget >/dev/null 2>&1; then
        wget --quiet --https-only --timeout=20 --tries=3 --output-document="$out" "$MODEL_URL" || unreachable
    else
        die "needs curl or wget to download; or run: $0 --zip <file>"
    fi
}

# Refuses a zip whose size or SHA-256 is not the published one.
verify_zip() {
    local zip=$1 size sum
    size=$(stat -c %s "$zip")
    [[ "$size" == "$MODEL_ZIP_SIZE" ]] ||
        die "refusing ${zip}: ${size} bytes, the published model has ${MODEL_ZIP_SIZE}"
    sum=$(sha256sum "$zip" | cut -d' ' -f1)
    [[ "$sum" == "$MODEL_ZIP_SHA256" ]] ||
        die "refusing ${zip}: SHA-256 ${sum}, the published model has ${MODEL_ZIP_SHA256}"
}

# Unpacks the zip into $2 after checking that every entry lies inside the
# single model folder (no absolute paths, no '..').
unpack_zip() {
    local zip=$1 into=$2 name
    while IFS= read -r name; do
        case "$name" in
            "${MODEL_NAME}" | "${MODEL_NAME}/" | "${MODEL_NAME}/"*) ;;
            *) die "refusing ${zip}: entry '${name}' is outside ${MODEL_NAME}/" ;;
        esac
        case "/${name}/" in
            */../* | */./*) die "refusing ${zip}: entry '${name}' has a '.' or '..' component" ;;
        esac
    done < <(unzip -Z1 "$zip")
    unzip -q "$zip" -d "$into"
    [[ -d "${into}/${MODEL_NAME}" ]] || die "${zip} holds no ${MODEL_NAME} folder"
}

# Packs folder $2 below $1 reproducibly into the gzip tar $3.
pack_reproducibly() {
    local parent=$1 folder=$2 out=$3
    tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
        --mode=a+rX,u+w,go-w --format=gnu -C "$parent" -cf - "$folder" |
        gzip -n -9 >"${out}.tmp"
    mv -f "${out}.tmp" "$out"
}

# Writes the marker $1.verified for archive $1, made from the verified zip.
write_marker() {
    local archive=$1
    {
        echo "zip_sha256=${MODEL_ZIP_SHA256}"
        echo "archive_size=$(stat -c %s "$archive")"
        echo "archive_sha256=$(sha256sum "$archive" | cut -d' ' -f1)"
    } >"${archive}.verified.tmp"
    mv -f "${archive}.verified.tmp" "${archive}.verified"
}

main() {
    local repo zip="" out
    repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    out="${repo}/public/models/${MODEL_NAME}.tar.gz"
    while (($#)); do
        case "$1" in
            --zip) [[ $# -ge 2 ]] || die "--zip needs a file"; zip=$2; shift 2 ;;
            -o) [[ $# -ge 2 ]] || die "-o needs a file"; out=$2; shift 2 ;;
            -h | --help) sed -n '2,24s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
            *) die "unknown argument '$1' (see --help)" ;;
        esac
    done
    need unzip tar gzip sha256sum stat
    tar --version 2>/dev/null | grep -q 'GNU tar' || die "needs GNU tar (for --sort and --mtime)"

    local work
    work=$(mktemp -d "${TMPDIR:-/tmp}/fetch-model.XXXXXX")
    # shellcheck disable=SC2064  # expand now: the path is fixed
    trap "rm -rf '${work}'" EXIT

    if [[ -z "$zip" ]]; then
        zip="${work}/${MODEL_NAME}.zip"
        download "$zip"
    fi
    [[ -f "$zip" ]] || die "no such file: ${zip}"
    verify_zip "$zip"
    unpack_zip "$zip" "${work}/unpacked"

    mkdir -p "$(dirname "$out")"
    rm -f "${out}.verified"
    pack_reproducibly "${work}/unpacked" "$MODEL_NAME" "$out"
    write_marker "$out"

    echo "fetch-model: wrote ${out} ($(stat -c %s "$out") bytes, SHA-256 $(sha256sum "$out" | cut -d' ' -f1))"
    if [[ "$(realpath -m "$out")" == "${repo}/public/models/${MODEL_NAME}.tar.gz" ]]; then
        echo "fetch-model: the next build embeds it"
    else
        echo "fetch-model: configure the build with -DIXEL_MODEL_ARCHIVE=$(realpath -m "$out")"
    fi
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
    main "$@"
fi
