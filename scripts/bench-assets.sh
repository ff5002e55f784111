#!/usr/bin/env bash
# Benchmarks the embedded asset table:
#   - Brotli decode speed of every embedded stream, the model archive's above
#     all (the decoder alone, and expand_brotli as the page scheme calls it);
#   - time to build the table from scratch, after a one-page change, and with
#     nothing changed.
#
#   scripts/bench-assets.sh [--model ARCHIVE] [--runs N] [--keep]
#
#   --model ARCHIVE  the model archive to embed (default: the one in
#                    public/models/ if present, else a synthetic incompressible
#                    gzip file of the real archive's size)
#   --runs N         timing runs per decode measurement (default 5)
#   --keep           keep the scratch folder
#
# Works on a scratch copy of the source tree with its own build folder, so
# the checkout and its build folders are left untouched. Uses ninja -j2.
set -euo pipefail

# shellcheck source=speech-model.conf
. "$(dirname "${BASH_SOURCE[0]}")/speech-model.conf"   # MODEL_NAME
readonly MODEL_SIZE=41117341

die() {
    echo "bench-assets: $*" >&2
    exit 1
}

# Runs a command with its output in file $1; prints the seconds it took.
seconds_of() {
    local log=$1 start end
    shift
    start=$(date +%s.%N)
    "$@" >"$log" 2>&1 || die "'$*' failed, see ${log} (use --keep)"
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}

main() {
    local repo model="" runs=5 keep=0
    repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    while (($#)); do
        case "$1" in
            --model) [[ $# -ge 2 ]] || die "--model needs a file"; model=$(realpath "$2"); shift 2 ;;
            --runs) [[ $# -ge 2 ]] || die "--runs needs a number"; runs=$2; shift 2 ;;
            --keep) keep=1; shift ;;
            -h | --help) sed -n '2,17s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
            *) die "unknown argument '$1' (see --help)" ;;
        esac
    done
    for tool in cmake ninja tar gzip awk; do
        command -v "$tool" >/dev/null 2>&1 || die "needs '$tool'"
    done

    local work
    work=$(mktemp -d "${TMPDIR:-/tmp}/bench-assets.XXXXXX")
    if ((keep)); then
        echo "bench-assets: scratch folder ${work}"
    else
        # shellcheck disable=SC2064  # expand now: the path is fixed
        trap "rm -rf '${work}'" EXIT
    fi

    local model_label
    if [[ -z "$model" && -f "${repo}/public/models/${MODEL_NAME}.tar.gz" ]]; then
        model="${repo}/public/models/${MODEL_NAME}.tar.gz"
    fi
    if [[ -n "$model" ]]; then
        [[ -f "$model" ]] || die "no such file: ${model}"
        model_label="$model"
    else
        echo "bench-assets: making a synthetic ${MODEL_SIZE}-byte gzip archive (incompressible, like the model)"
        model="${work}/synthetic-model.tar.gz"
        head -c $((MODEL_SIZE - 6000)) /dev/urandom | gzip -n -1 >"$model"
        model_label="synthetic, $(stat -c %s "$model") bytes"
    fi

    # Scratch copy of the sources (no .git, no build folders, no archives in public/models).
    mkdir -p "${work}/src"
    tar -C "$repo" --exclude=./.git --exclude='./build*' --exclude='./public/models/*.tar.gz' -cf - . |
        tar -C "${work}/src" -xf -
    local build="${work}/build"
    cmake -S "${work}/src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIXEL_BUILD_TESTS=OFF \
        -DIXEL_MODEL_ARCHIVE="$model" >"${work}/configure.log" 2>&1 ||
        die "configure failed, see ${work}/configure.log (use --keep)"

    # The generator and the core are prerequisites, not part of the table build.
    ninja -C "$build" -j2 ixel_assetgen ixel_core >"${work}/prereq.log" 2>&1 ||
        die "building the generator failed, see ${work}/prereq.log (use --keep)"

    local full one_page nothing
    full=$(seconds_of "${work}/full.log" ninja -C "$build" -j2 ixel_assets)
    touch "${work}/src/public/bubble.html"
    one_page=$(seconds_of "${work}/one-page.log" ninja -C "$build" -j2 ixel_assets)
    nothing=$(seconds_of "${work}/nothing.log" ninja -C "$build" -j2 ixel_assets)
    local all_steps page_steps
    all_steps=$(grep -c 'Compressing asset' "${work}/full.log" || true)
    page_steps=$(grep 'Compressing asset' "${work}/one-page.log" | sed 's/.*Compressing asset //' | paste -sd' ' || true)

    ninja -C "$build" -j2 ixel_asset_bench >"${work}/bench-build.log" 2>&1 ||
        die "building the benchmark failed, see ${work}/bench-build.log (use --keep)"

    echo
    echo "Model archive: ${model_label}"
    echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "Decode (best of ${runs}):"
    "${build}/tools/assetgen/ixel_asset_bench" "$runs"
    echo
    echo "Table build (library ixel_assets, generator already built):"
    printf '  full:                %6.2f s  (%s files compressed)\n' "$full" "$all_steps"
    printf '  one page changed:    %6.2f s  (re-compressed: %s)\n' "$one_page" "${page_steps:-none}"
    printf '  nothing changed:     %6.2f s\n' "$nothing"
}

main "$@"
