#pragma once
#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

namespace platform
{

// One IPv4 socket as the kernel lists it. Addresses and ports are already in the owner
// tables' field layout (see OwnerTables.h).
struct KernelSocket {
    int state = 0; // kernel TCP state; for UDP 1 (connected) or 7 (not connected)
    quint32 localAddr = 0;
    quint32 localPort = 0;
    quint32 remoteAddr = 0;
    quint32 remotePort = 0;
    quint64 inode = 0; // 0 when no file holds the socket (TIME_WAIT, pending connections)
};

enum class SocketProtocol { Tcp, Udp };

// Parses the text of /proc/net/tcp or /proc/net/udp (header line first). Lines that do not
// have the expected fields are skipped.
std::vector<KernelSocket> parseProcNet(QByteArrayView text);

// The machine's IPv4 sockets of one protocol, in the kernel's order: through sock_diag, or
// from /proc/net when sock_diag is not available. Returns 0, or an errno value on failure.
int readKernelSockets(SocketProtocol protocol, std::vector<KernelSocket>& out);

// The two sources on their own.
int readSockDiag(SocketProtocol protocol, std::vector<KernelSocket>& out);
int readProcNet(SocketProtocol protocol, std::vector<KernelSocket>& out);

} // namespace platform
