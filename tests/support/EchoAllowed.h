#pragma once
// Whether this process may send an ICMP echo itself, as a program it starts from a folder of
// the test's own would (a copied ICMP helper carries no capability).
#include <QString>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport
{

// Why a socket of that type cannot be opened here; empty when it can.
inline QString icmpSocketUnavailable(int type)
{
    const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return type == SOCK_DGRAM ? QStringLiteral("net.ipv4.ping_group_range does not allow ping sockets here")
                              : QStringLiteral("no raw socket: this process lacks CAP_NET_RAW");
}

// Why no echo can leave from here, by a ping socket or a raw one; empty when one can.
inline QString echoUnavailableReason()
{
    const QString ping = icmpSocketUnavailable(SOCK_DGRAM);
    if (ping.isEmpty())
        return {};
    const QString raw = icmpSocketUnavailable(SOCK_RAW);
    if (raw.isEmpty())
        return {};
    return QStringLiteral("no echo can be sent here: ") + ping + QStringLiteral("; ") + raw;
}

} // namespace testsupport
