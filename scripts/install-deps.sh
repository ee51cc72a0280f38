#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test, when missing.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-webengine-dev
    # run
    libqt6network6 libqt6widgets6 fonts-dejavu-core xdg-utils libcap2-bin
    libqt6webenginewidgets6 libqt6webenginecore6-bin libgl1-mesa-dri
    # tests and their peers
    libqt6test6 qt6-qpa-plugins nginx-light tinyproxy curl python3 iproute2 iputils-ping procps
    # a desktop of the tests' own: X server, window manager, tray, and the tools that drive it
    xvfb openbox trayer xdotool x11-utils imagemagick
    # benchmarks
    hyperfine chromium
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another package run may hold the dpkg lock for a while: wait for it rather than fail.
apt=(apt-get -o DPkg::Lock::Timeout=600)
$SUDO "${apt[@]}" update
$SUDO "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
