#!/usr/bin/env bash
# Installs the Debian packages the project needs, when missing, by group:
#   install-deps.sh run    what building and running the programs needs (scripts/run.sh)
#   install-deps.sh test   that, and the tests' peers and their desktop (scripts/test.sh);
#                          also what it does with no argument
#   install-deps.sh bench  what building and running needs, and the peer tools that the
#                          benchmarks of bench/ compare with
set -euo pipefail

build=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev zlib1g-dev
    qt6-webengine-dev
)
# ca-certificates: the shipped update.cfg is https. qt6-wayland: a Wayland session alone.
run=(
    libqt6network6 libqt6widgets6 qt6-wayland fonts-dejavu-core xdg-utils libcap2-bin ca-certificates
    libqt6webenginewidgets6 libqt6webenginecore6-bin libgl1-mesa-dri
)
# openssl makes the loopback nginx's certificate.
test=(
    clang-format
    libqt6test6 qt6-qpa-plugins nginx-light tinyproxy curl openssl iproute2 iputils-ping procps
    # a desktop of the tests' own: X server, window manager, tray, and the tools that drive it
    xvfb openbox trayer xdotool x11-utils imagemagick
)
# The peers the benchmarks run beside: chromium, nginx (with its certificate), curl, ss, ping.
bench=(chromium nginx-light openssl curl iproute2 iputils-ping)

group="${1:-test}"
case "$group" in
run) packages=("${build[@]}" "${run[@]}") ;;
test) packages=("${build[@]}" "${run[@]}" "${test[@]}") ;;
bench) packages=("${build[@]}" "${run[@]}" "${bench[@]}") ;;
*)
    echo "usage: $0 [run|test|bench]" >&2
    exit 2
    ;;
esac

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
