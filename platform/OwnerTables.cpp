/*
 * Builds the IPv4 TCP and UDP owner rows from the kernel's socket lists: each kernel socket
 * becomes one row, its TCP state mapped to the tables' code and its inode looked up in a
 * socket-to-process map. The map is scanned lazily by owners() and kept for the object's life, so
 * both tables share one snapshot. Address and port fields keep their network byte layout in
 * memory; addressValue and portValue read them back as numbers so the optional sort orders rows
 * numerically.
 */
#include "platform/OwnerTables.h"
#include "platform/KernelSockets.h"
#include "platform/SocketOwners.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace platform
{

namespace
{

// The field's bytes in memory order, read as a big-endian number.
quint32 addressValue(quint32 field)
{
    // Copying the bytes out makes the result the same on any host byte order: bytes 10 0 0 1 give
    // 0x0A000001.
    unsigned char b[4];
    std::memcpy(b, &field, 4);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

} // namespace

quint32 tcpStateCode(int kernelState)
{
    switch (kernelState) {
    case KernelEstablished:
        return TcpEstab;
    case KernelSynSent:
        return TcpSynSent;
    case KernelSynRecv:
        return TcpSynRcvd;
    case KernelFinWait1:
        return TcpFinWait1;
    case KernelFinWait2:
        return TcpFinWait2;
    case KernelTimeWait:
        return TcpTimeWait;
    case KernelClose:
        return TcpClosed;
    case KernelCloseWait:
        return TcpCloseWait;
    case KernelLastAck:
        return TcpLastAck;
    case KernelListen:
        return TcpListen;
    case KernelClosing:
        return TcpClosing;
    case KernelNewSynRecv:
        return TcpSynRcvd; // a connection request not yet accepted
    // Unknown kernel states give 0, which lies outside the table codes 1 to 12.
    default:
        return 0;
    }
}

quint32 addressField(const unsigned char octets[4])
{
    quint32 field;
    // Copying keeps the first octet at the lowest address, whatever the host byte order.
    std::memcpy(&field, octets, 4);
    return field;
}

quint32 portField(quint16 port)
{
    // Port 8080 (0x1F90) becomes the bytes 0x1F 0x90 0 0.
    const unsigned char b[4] = {static_cast<unsigned char>(port >> 8),
                                static_cast<unsigned char>(port & 0xFF), 0, 0};
    return addressField(b);
}

quint16 portValue(quint32 field)
{
    unsigned char b[4];
    std::memcpy(b, &field, 4);
    // This reverses portField: the bytes 0x1F 0x90 give 8080, whatever the upper two bytes hold.
    return quint16(b[0] << 8 | b[1]);
}

void sortTcpRows(std::vector<TcpOwnerRow>& rows)
{
    // Raw words would compare by their last octet first on a little-endian host, hence the numeric
    // values. The stable sort keeps rows with equal endpoints in the kernel's order.
    std::stable_sort(rows.begin(), rows.end(), [](const TcpOwnerRow& a, const TcpOwnerRow& b) {
        return std::make_tuple(addressValue(a.localAddr), portValue(a.localPort), addressValue(a.remoteAddr),
                               portValue(a.remotePort)) <
               std::make_tuple(addressValue(b.localAddr), portValue(b.localPort), addressValue(b.remoteAddr),
                               portValue(b.remotePort));
    });
}

void sortUdpRows(std::vector<UdpOwnerRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const UdpOwnerRow& a, const UdpOwnerRow& b) {
        return std::make_pair(addressValue(a.localAddr), portValue(a.localPort)) <
               std::make_pair(addressValue(b.localAddr), portValue(b.localPort));
    });
}

SystemOwnerTables::SystemOwnerTables() = default;
SystemOwnerTables::~SystemOwnerTables() = default;

const SocketOwners& SystemOwnerTables::owners()
{
    // Scanned only once; later calls of either table reuse this map, so a fresh scan needs a new
    // object.
    if (!m_owners)
        m_owners = std::make_unique<SocketOwners>(SocketOwners::scan());
    return *m_owners;
}

quint32 SystemOwnerTables::tcpTable(std::vector<TcpOwnerRow>& rows, bool sorted)
{
    // Cleared first so an error return leaves rows empty.
    rows.clear();
    std::vector<KernelSocket> sockets;
    if (const int error = readKernelSockets(SocketProtocol::Tcp, sockets))
        return quint32(error);
    // The map is only scanned after the socket list was read without error.
    const SocketOwners& map = owners();
    rows.reserve(sockets.size());
    for (const KernelSocket& s : sockets)
        rows.push_back({tcpStateCode(s.state), s.localAddr, s.localPort, s.remoteAddr, s.remotePort,
                        map.processOf(s.inode)});
    if (sorted)
        sortTcpRows(rows);
    return 0;
}

quint32 SystemOwnerTables::udpTable(std::vector<UdpOwnerRow>& rows, bool sorted)
{
    rows.clear();
    std::vector<KernelSocket> sockets;
    if (const int error = readKernelSockets(SocketProtocol::Udp, sockets))
        return quint32(error);
    const SocketOwners& map = owners();
    rows.reserve(sockets.size());
    for (const KernelSocket& s : sockets)
        rows.push_back({s.localAddr, s.localPort, map.processOf(s.inode)});
    if (sorted)
        sortUdpRows(rows);
    return 0;
}

} // namespace platform
