#!/usr/bin/env bash
# Renders the bubble's still first frame, which the program shows from the
# bubble's first map until its page has painted, from public/bubble.html at
# scale 1 and 2 into app/icons/bubble-first-frame-{72x72,144x144}.rgba.
# Run it after changing how the bubble looks at rest; pages.still and
# pages.still_2x fail while the pictures differ from the page.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for scale in 1 2; do
  size=$((72 * scale))
  GDK_SCALE=$scale xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 \
    "$root/tools/pages/first_frame.py" "$root/public/bubble.html" \
    "$root/app/icons/bubble-first-frame-${size}x${size}.rgba"
done
