#!/bin/bash
# Checks the rendered icons in app/icons: every file that the build embeds or
# installs is there, with the pixel size its name or place promises, and the
# raw window icon is a 32 x 32 RGBA image (4,096 bytes) with see-through
# corners and an opaque middle, holding the same pixels as 32x32.png (so a
# file in another pixel layout, or one left over from older artwork, shows up).
#
# Usage: check-icons.sh SOURCE_DIR
set -uo pipefail

icons="$1/app/icons"
name=com.velmor.ixel.desktop
failed=0

fail() { echo "FAIL $*"; failed=1; }

command -v identify >/dev/null || { echo "SKIP: ImageMagick's identify not found"; exit 77; }

# path|expected WxH
cases=(
    "32x32.png|32x32"
    "128x128.png|128x128"
    "128x128@2x.png|256x256"
)
for size in 16 24 32 48 64 128 256 512; do
    cases+=("hicolor/${size}x${size}/apps/$name.png|${size}x${size}")
done
for case in "${cases[@]}"; do
    file="$icons/${case%%|*}"
    want="${case##*|}"
    if [[ ! -f "$file" ]]; then
        fail "missing $file"
        continue
    fi
    got=$(identify -format '%m %wx%h' "$file" 2>/dev/null)
    [[ "$got" == "PNG $want" ]] || fail "$file: got '$got', expected 'PNG $want'"
done

svg="$icons/hicolor/scalable/apps/$name.svg"
if [[ ! -f "$svg" ]]; then
    fail "missing $svg"
elif ! cmp -s "$svg" "$1/packaging/artwork/ixel.svg"; then
    fail "$svg differs from packaging/artwork/ixel.svg: run scripts/make-icons.sh"
fi

# The Windows and macOS icon files hold the usual sizes.
ico_sizes=$(identify -format '%wx%h ' "$icons/icon.ico" 2>/dev/null)
for want in 16x16 32x32 48x48 256x256; do
    [[ " $ico_sizes" == *" $want "* ]] || fail "icon.ico lacks $want (has: $ico_sizes)"
done
if command -v icns2png >/dev/null; then
    icns_list=$(icns2png -l "$icons/icon.icns" 2>&1)
    for want in 16x16 32x32 128x128 256x256 512x512; do
        grep -q " $want " <<<"$icns_list" || fail "icon.icns lacks $want"
    done
fi

rgba="$icons/window-icon-32x32.rgba"
bytes=$(stat -c %s "$rgba" 2>/dev/null || echo 0)
if [[ "$bytes" -ne 4096 ]]; then
    fail "$rgba has $bytes bytes, expected 4096"
else
    # Alpha of pixel (x, y) is byte 4 * (32 * y + x) + 3.
    alpha() { od -An -tu1 -j $((4 * (32 * $2 + $1) + 3)) -N1 "$rgba" | tr -d ' '; }
    for corner in "0 0" "31 0" "0 31" "31 31"; do
        # shellcheck disable=SC2086
        [[ $(alpha $corner) -eq 0 ]] || fail "window icon corner ($corner) is not transparent"
    done
    [[ $(alpha 16 16) -eq 255 ]] || fail "window icon middle is not opaque"
    # Same conversion as scripts/make-icons.sh: transparent pixels carry zero colour.
    if ! convert "$icons/32x32.png" -depth 8 -background 'rgba(0,0,0,0)' -alpha background rgba:- |
        cmp -s - "$rgba"; then
        fail "$rgba does not hold the pixels of 32x32.png: run scripts/make-icons.sh"
    fi
fi

if [[ $failed -eq 0 ]]; then echo "PASS icons"; fi
exit $failed
