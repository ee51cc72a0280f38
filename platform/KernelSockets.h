#pragma once
#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

namespace platform
{

// One socket carrying IPv4 as the kernel lists it. Addresses and ports are already in the
// owner tables' field layout (see OwnerTables.h). An IPv6 socket carries IPv4 when its
// addresses are IPv4-mapped (::ffff:a.b.c.d), or when it sits on "::" without being bound to
// IPv6 only (a dual-stack listener): it is listed with the IPv4 addresses, "::" as 0.0.0.0.
struct KernelSocket {
    int state = 0; // kernel TCP state; for UDP 1 (connected) or 7 (not connected)
    quint32 localAddr = 0;
    quint32 localPort = 0;
    quint32 remoteAddr = 0;
    quint32 remotePort = 0;
    quint64 inode = 0; // 0 when no file holds the socket (TIME_WAIT, pending connections)
    // An IPv6 socket on "::" at both ends whose IPv6-only flag the source does not tell
    // (the /proc/net text); readProcNet decides whether it carries IPv4.
    bool anyIpv6 = false;
};

enum class SocketProtocol { Tcp, Udp };

// The kernel's TCP states as its lists give them. A UDP socket is listed as established when
// connected and as closed otherwise.
enum KernelTcpState : int {
    KernelEstablished = 1,
    KernelSynSent = 2,
    KernelSynRecv = 3,
    KernelFinWait1 = 4,
    KernelFinWait2 = 5,
    KernelTimeWait = 6,
    KernelClose = 7,
    KernelCloseWait = 8,
    KernelLastAck = 9,
    KernelListen = 10,
    KernelClosing = 11,
    KernelNewSynRecv = 12,
};

// Parses the text of /proc/net/tcp, udp, tcp6 or udp6 (header line first). Lines that do
// not have the expected fields are skipped, and so are IPv6 sockets that cannot carry IPv4.
std::vector<KernelSocket> parseProcNet(QByteArrayView text);

// The machine's sockets of one protocol that carry IPv4, IPv4 ones first, each family in
// the kernel's order: through sock_diag, or from /proc/net when sock_diag is not available.
// Sockets bound to IPv6 only are left out. Returns 0, or an errno value when not even the
// IPv4 sockets can be read; a machine without IPv6 simply has no IPv6 sockets.
int readKernelSockets(SocketProtocol protocol, std::vector<KernelSocket>& out);

// The two sources on their own.
int readSockDiag(SocketProtocol protocol, std::vector<KernelSocket>& out);
int readProcNet(SocketProtocol protocol, std::vector<KernelSocket>& out);

} // namespace platform
