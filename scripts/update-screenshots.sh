#!/bin/sh
# Makes the pictures of docs/ with the screenshot test on a 1280 x 1024 screen: once at the built-in
# scale and once on a desktop scaled to 2x. Usage: scripts/update-screenshots.sh [BUILD_FOLDER]
# (the folder where tst_screenshot is built, build/test by default).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/shots"
cd "$work"
screen="-screen 0 1280x1024x24"
SV_SCREENSHOT_DIR="$work/shots" xvfb-run -a -s "$screen" "$build/tests/tst_screenshot"
SV_SCREENSHOT_DIR="$work/shots" QT_SCALE_FACTOR=2 xvfb-run -a -s "$screen" "$build/tests/tst_screenshot" \
    mainWindowAtSize
# The pictures the README and the help page show.
for name in floating-window main-window-default main-window-1280x1024 main-window-1280x1024@2x \
    main-window-profit main-window-profit-1280x1024@2x main-window-filter-periods main-window-script \
    main-window-comparison main-window-dark-profit main-window-dark-script; do
    cp "$work/shots/$name.png" "$root/docs/$name.png"
done
echo "docs/ pictures updated"
