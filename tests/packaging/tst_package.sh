#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root, and starts the installed program once
# as a user who cannot write to its folder: it must run, log to the user's data folder, close on
# SIGTERM and leave the installed files untouched.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
deb=$(ls "$work"/pkg/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libsqlite3 qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; exit 1; }
done

root=$work/root
dpkg -x "$deb" "$root"
for f in usr/bin/stratovault usr/lib/stratovault/stratovault usr/lib/stratovault/dictionary \
         usr/lib/stratovault/sv-hostbridge.exe \
         usr/share/applications/stratovault.desktop usr/share/icons/hicolor/scalable/apps/stratovault.svg \
         usr/share/icons/hicolor/48x48/apps/stratovault.png \
         usr/share/metainfo/io.github.stratovault.Stratovault.metainfo.xml; do
    [ -e "$root/$f" ] || { echo "missing $f"; exit 1; }
done
# Every picture the help page shows is installed beside it.
help="$root/usr/lib/stratovault/Stratovault Help.html"
for img in $(grep -o 'src="[^"]*"' "$help" | sed 's/src="\(.*\)"/\1/'); do
    [ -e "$root/usr/lib/stratovault/$img" ] || { echo "the help's picture $img is not installed"; exit 1; }
done
chmod -R a-w "$root"
before=$(cd "$root" && find . -type f -exec md5sum {} + | sort)

# A user who cannot write to the installed folder, with its own home and runtime folder, on the
# test's X server. Root writes anywhere, so root runs it as nobody.
home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
chmod 755 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$home" "$work/run"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
    cp "$XAUTHORITY" "$work/xauth"
    if [ "$(id -u)" -eq 0 ]; then chown nobody "$work/xauth"; fi
fi
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" DISPLAY="${DISPLAY:-}" \
    XAUTHORITY="$work/xauth" QT_QPA_PLATFORM="${DISPLAY:+xcb}" \
    "$root/usr/bin/stratovault" &
pid=$!
data=$home/.local/share/Stratovault
for _ in $(seq 1 100); do
    grep -q "Initialization of the application is completed" "$data/log.txt" 2>/dev/null && break
    sleep 0.1
done
kill -TERM "$pid"
wait "$pid" || { echo "the program failed"; cat "$data/log.txt" 2>/dev/null; exit 1; }

grep -q "Path $data/" "$data/log.txt" || { echo "no Path line for $data"; cat "$data/log.txt"; exit 1; }
grep -q "Close application" "$data/log.txt" || { echo "not closed in order"; cat "$data/log.txt"; exit 1; }
[ -f "$data/dictionary" ] || { echo "dictionary not copied to $data"; exit 1; }
[ -f "$data/main-window-profit.png" ] || { echo "help pictures not copied to $data"; exit 1; }
after=$(cd "$root" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || { echo "installed files changed"; exit 1; }
echo "installed program ran from $data"
