#!/bin/sh
# Gives the ICMP helper of this program folder the one capability it needs to send echoes
# where unprivileged ping sockets are not allowed. The monitor itself never gets one.
set -eu
dir=$(cd "$(dirname "$0")" && pwd)
helper="$dir/icmp-helper"
[ -f "$helper" ] || exit 0
command -v setcap >/dev/null 2>&1 || { echo "setcap est absent (paquet libcap2-bin)." >&2; exit 1; }
# Already given (a rebuilt helper loses it): no need to ask for root again.
if command -v getcap >/dev/null 2>&1 && getcap "$helper" | grep -q 'cap_net_raw[+=]ep'; then
    exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
    setcap cap_net_raw=ep "$helper"
else
    sudo setcap cap_net_raw=ep "$helper"
fi
