#!/usr/bin/env bash
# Builds the Debian package and checks it as a distribution would (lintian, the desktop entry and
# AppStream validators), then starts the installed program as root and as a user: it must run,
# keep the user's files in the user's data folder and leave every installed file and folder as it
# was. As root on a machine without the package, it also goes through apt install and apt remove.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
deb=$(ls "$work"/pkg/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libsqlite3 libcanberra qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
grep -q multimedia <<<"$depends" && fail "Depends names the multimedia stack: $depends"

# Every tag at error and warning level fails; lintian refuses to be run as root without --allow-root.
for tool in lintian desktop-file-validate appstreamcli; do
    command -v $tool >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done
lintian_root=()
[ "$(id -u)" -eq 0 ] && lintian_root=(--allow-root)
lintian "${lintian_root[@]}" --fail-on error,warning --display-level '>=warning' "$deb" \
    || fail "lintian found faults in the package"

root=$work/root
dpkg -x "$deb" "$root"
share=$root/usr/share
desktop=$share/applications/io.github.stratovault.Stratovault.desktop
metainfo=$share/metainfo/io.github.stratovault.Stratovault.metainfo.xml
for f in usr/bin/stratovault usr/lib/stratovault/stratovault usr/lib/stratovault/sv-hostbridge.exe \
         usr/share/stratovault/dictionary usr/share/stratovault/signal.wav \
         usr/share/icons/hicolor/scalable/apps/stratovault.svg usr/share/icons/hicolor/48x48/apps/stratovault.png \
         usr/share/man/man1/stratovault.1.gz; do
    [ -e "$root/$f" ] || fail "missing $f"
done
# The tools on the PATH run from there, each with its manual page.
for tool in stratovault-export stratovault-compare stratovault-diff stratovault-tokens stratovault-analyze \
    stratovault-params; do
    "$root/usr/bin/$tool" --version | grep -q "^$tool [0-9]" || fail "$tool --version does not answer"
    [ -e "$root/usr/share/man/man1/$tool.1.gz" ] || fail "no manual page for $tool"
done
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1 || fail "appstreamcli: $(cat "$work/appstream")"
grep -E '^[EW]:' "$work/appstream" && fail "appstreamcli warns"
# Every picture the help page shows is installed beside it.
help="$share/stratovault/Stratovault Help.html"
for img in $(grep -o 'src="[^"]*"' "$help" | sed 's/src="\(.*\)"/\1/'); do
    [ -e "$share/stratovault/$img" ] || fail "the help's picture $img is not installed"
done

# The installed tree, files and folders with their contents.
snapshot() { (cd "$1" && find . -printf '%p %y %m\n' | sort && find . -type f -exec md5sum {} + | sort); }

# Starts the program at $1 with its own home and runtime folder on the test's X server until it has
# started, then ends it with SIGTERM; $2... run it as another user. The user's data folder must hold
# the log, closed in order, and no copy of the installed resources.
run_once() {
    local program=$1 home=$2
    shift 2
    mkdir -p "$home" "$home/run"
    chmod 700 "$home/run"
    if [ $# -gt 0 ]; then chown -R nobody "$home"; fi
    local xauth=$home/xauth
    if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
        cp "$XAUTHORITY" "$xauth"
        if [ $# -gt 0 ]; then chown nobody "$xauth"; fi
    fi
    "$@" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="${DISPLAY:-}" \
        XAUTHORITY="$xauth" QT_QPA_PLATFORM="${DISPLAY:+xcb}" "$program" &
    local pid=$! data=$home/.local/share/Stratovault
    for _ in $(seq 1 100); do
        grep -q "Initialization of the application is completed" "$data/log.txt" 2>/dev/null && break
        sleep 0.1
    done
    kill -TERM "$pid"
    wait "$pid" || { cat "$data/log.txt" 2>/dev/null; fail "$program failed"; }
    grep -q "Path $data/" "$data/log.txt" || { cat "$data/log.txt"; fail "no Path line for $data"; }
    grep -q "Close application" "$data/log.txt" || { cat "$data/log.txt"; fail "not closed in order"; }
    for f in dictionary signal.wav "Stratovault Help.html" main-window-profit.png; do
        [ ! -e "$data/$f" ] || fail "$f copied into $data"
    done
}

chmod 755 "$work"
chmod -R a-w "$root"
before=$(snapshot "$root")
if [ "$(id -u)" -eq 0 ]; then
    # Root may write anywhere, the installed folders included; the program still must not.
    run_once "$root/usr/bin/stratovault" "$work/root-home"
    run_once "$root/usr/bin/stratovault" "$work/user-home" setpriv --reuid=nobody --regid=nogroup --clear-groups
else
    run_once "$root/usr/bin/stratovault" "$work/user-home"
fi
[ "$before" = "$(snapshot "$root")" ] || fail "the installed files changed"

# The real thing: apt installs the package and its dependencies, the program runs as root, and
# apt remove leaves no file of the package behind. Only as root, and never over an installed one.
if [ "$(id -u)" -ne 0 ]; then
    echo "installed program ran from its data folder (apt install needs root: not tried)"
    exit 0
fi
if dpkg-query -W -f='${Status}' stratovault 2>/dev/null | grep -q "ok installed"; then
    echo "installed program ran from its data folder (stratovault is installed here: apt not tried)"
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt_get=(apt-get -o DPkg::Lock::Timeout=120 -y -qq)
trap '"${apt_get[@]}" purge stratovault >/dev/null 2>&1 || true; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
cp "$deb" "$work/stratovault.deb"
"${apt_get[@]}" install --no-install-recommends "$work/stratovault.deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt install failed"; }
installed=$(snapshot /usr/lib/stratovault; snapshot /usr/share/stratovault)
run_once /usr/bin/stratovault "$work/apt-home"
[ "$installed" = "$(snapshot /usr/lib/stratovault; snapshot /usr/share/stratovault)" ] \
    || fail "the program wrote into its installed folders"
"${apt_get[@]}" remove stratovault >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt remove failed"; }
for d in /usr/lib/stratovault /usr/share/stratovault /usr/share/doc/stratovault; do
    [ ! -e "$d" ] || fail "apt remove left $d: $(find "$d")"
done
echo "installed program ran from its data folder; apt install and remove left nothing"
