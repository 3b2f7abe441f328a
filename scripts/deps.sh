#!/usr/bin/env bash
# Installs the Debian packages that are missing, for one of two uses:
#   deps.sh run    building and running the program (./run, the Debian package's own build)
#   deps.sh test   all of that, plus what only the tests need (./test): a virtual X server, the MinGW
#                  cross compilers for the Wine bridge, Wine, LibreOffice and xlrd to open the
#                  exports, Google Benchmark, clang-format, and the checkers of the Debian package
set -euo pipefail
use=${1:-test}

run_packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libcanberra-dev libgl-dev
    libsqlite3-dev zlib1g-dev libxcb1-dev libxcb-keysyms1-dev libxcb-res0-dev
    fonts-dejavu-core
)
test_packages=(
    libxcb-xtest0-dev dbus-daemon
    libbenchmark-dev
    xvfb xauth
    clang-format
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    libreoffice-calc-nogui libreoffice-writer-nogui python3-xlrd
    lintian desktop-file-utils appstream
)
# Wine loads much of what its windows, fonts and clipboard use only when it is there (its
# recommendations), so it is installed with them. wine32 installs on any machine; whether its
# programs can run depends on the kernel, which the Wine tests find out for themselves.
wine_packages=(wine wine64 wine32:i386)

case $use in
run) packages=("${run_packages[@]}") wine_wanted=() ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") wine_wanted=("${wine_packages[@]}") ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

missing_of() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_wine < <(missing_of "${wine_wanted[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_wine[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]} ${missing_wine[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# wine32 comes from the i386 architecture, which must be known before the update.
if [ ${#missing_wine[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_wine[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get install -y -qq "${missing_wine[@]}"
fi
