#!/usr/bin/env bash
# Installs what is missing, builds, and starts the monitor from the program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a display the monitor cannot open a window: say so before installing or building.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Norvane a besoin d'une session graphique (DISPLAY ou WAYLAND_DISPLAY)." >&2
    exit 1
fi
bash scripts/install-deps.sh run
# The test command's flags: neither undoes the other's build.
NORVANE_BUILD_TARGET=programs bash scripts/build.sh -DNORVANE_WERROR=ON
prog="${NORVANE_BUILD_DIR:-build}/Norvane"
if [ -x "$prog/grant-icmp.sh" ]; then
    # The ICMP helper needs cap_net_raw where unprivileged ping sockets are not allowed.
    bash "$prog/grant-icmp.sh" || true
fi
cd "$prog"
exec ./Norvane.exe
