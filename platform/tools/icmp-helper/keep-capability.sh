#!/bin/sh
# Run by the build around the helper's link: a relinked file loses its file capabilities, so a
# helper that had cap_net_raw before ("before") gets it back after ("after"), where that needs
# no password; else the build says how to give it back.
#   keep-capability.sh before|after <helper> <state file>
set -u
step=$1 helper=$2 state=$3
has_cap() {
    command -v getcap >/dev/null 2>&1 && [ -f "$helper" ] && getcap "$helper" | grep -q 'cap_net_raw[+=]ep'
}
case "$step" in
before)
    if has_cap; then : >"$state"; else rm -f "$state"; fi
    ;;
after)
    [ -f "$state" ] || exit 0
    has_cap && exit 0
    if [ "$(id -u)" -eq 0 ]; then
        setcap cap_net_raw=ep "$helper" 2>/dev/null
    elif command -v sudo >/dev/null 2>&1; then
        sudo -n setcap cap_net_raw=ep "$helper" 2>/dev/null
    fi
    if ! has_cap; then
        echo "icmp-helper, refait, a perdu cap_net_raw : bash $(dirname "$helper")/grant-icmp.sh la lui rend." >&2
    fi
    ;;
esac
exit 0
