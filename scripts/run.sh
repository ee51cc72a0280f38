#!/usr/bin/env bash
# Installs what is missing, builds, and starts the monitor from the program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
NORVANE_BUILD_TARGET=programs bash scripts/build.sh
prog="${NORVANE_BUILD_DIR:-build}/Norvane"
if [ -x "$prog/grant-icmp.sh" ]; then
    # The ICMP helper needs cap_net_raw where unprivileged ping sockets are not allowed.
    bash "$prog/grant-icmp.sh" || true
fi
cd "$prog"
exec ./Norvane.exe
