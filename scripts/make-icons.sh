#!/bin/bash
# Renders every icon the program and its package ship from the one source
# artwork, packaging/artwork/ixel.svg:
#   window-icon-32x32.rgba      the compiled-in window and tray icon: 32 x 32,
#                               8-bit straight (not premultiplied) RGBA,
#                               row-major from the top-left, 4,096 bytes
#   32x32.png, 128x128.png, 128x128@2x.png (256 x 256), icon.icns, icon.ico
#   hicolor/<N>x<N>/apps/<id>.png for N in 16 24 32 48 64 128 256 512, and
#   hicolor/scalable/apps/<id>.svg: laid out as the hicolor theme expects, so
#   the install step copies the tree as it is
#
# Usage: scripts/make-icons.sh [OUTPUT_DIR]    (default: app/icons)
# Needs rsvg-convert (librsvg2-bin), png2icns (icnsutils) and ImageMagick.
# The generated files are kept in the repository; run this again after any
# change to the artwork.
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
artwork="$repo_root/packaging/artwork/ixel.svg"
out_dir=${1:-"$repo_root/app/icons"}
icon_name=com.velmor.ixel.desktop
hicolor_sizes=(16 24 32 48 64 128 256 512)
icns_sizes=(16 32 48 128 256 512)    # the sizes the ICNS format has slots for
ico_sizes=(16 24 32 48 64 256)

die() { echo "make-icons: $*" >&2; exit 1; }

command -v rsvg-convert >/dev/null || die "rsvg-convert not found (apt-get install librsvg2-bin)"
command -v png2icns >/dev/null || die "png2icns not found (apt-get install icnsutils)"
if command -v magick >/dev/null; then
    magick=(magick)
elif command -v convert >/dev/null; then
    magick=(convert)
else
    die "ImageMagick not found (apt-get install imagemagick)"
fi
[[ -f "$artwork" ]] || die "artwork not found: $artwork"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One PNG per size, rendered straight from the vector source so that every
# size is drawn at its own resolution rather than scaled from another bitmap.
render() {
    local size=$1
    local png="$work/$size.png"
    if [[ ! -f "$png" ]]; then
        rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
            --format png --output "$png" "$artwork"
    fi
    printf '%s\n' "$png"
}

mkdir -p "$out_dir"

# Raw window icon. Fully transparent pixels get zero colour so the bytes do
# not depend on how the renderer fills pixels nobody sees.
"${magick[@]}" "$(render 32)" -depth 8 -background 'rgba(0,0,0,0)' -alpha background \
    "rgba:$work/window-icon.rgba"
bytes=$(stat -c %s "$work/window-icon.rgba")
[[ "$bytes" -eq 4096 ]] || die "window icon has $bytes bytes, expected 4096"
cp "$work/window-icon.rgba" "$out_dir/window-icon-32x32.rgba"

cp "$(render 32)" "$out_dir/32x32.png"
cp "$(render 128)" "$out_dir/128x128.png"
cp "$(render 256)" "$out_dir/128x128@2x.png"

icns_inputs=()
for size in "${icns_sizes[@]}"; do icns_inputs+=("$(render "$size")"); done
png2icns "$work/icon.icns" "${icns_inputs[@]}" >/dev/null
cp "$work/icon.icns" "$out_dir/icon.icns"

ico_inputs=()
for size in "${ico_sizes[@]}"; do ico_inputs+=("$(render "$size")"); done
"${magick[@]}" "${ico_inputs[@]}" "$work/icon.ico"
cp "$work/icon.ico" "$out_dir/icon.ico"

for size in "${hicolor_sizes[@]}"; do
    dir="$out_dir/hicolor/${size}x${size}/apps"
    mkdir -p "$dir"
    cp "$(render "$size")" "$dir/$icon_name.png"
done
mkdir -p "$out_dir/hicolor/scalable/apps"
cp "$artwork" "$out_dir/hicolor/scalable/apps/$icon_name.svg"

echo "make-icons: icons written to $out_dir"
