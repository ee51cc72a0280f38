#pragma once
#include <memory>
#include <QtGlobal>
#include <vector>

namespace platform
{

class SocketOwners;

// Rows of the connection owner tables, as their readers lay them out: 32-bit words whose
// bytes in memory are the address in network byte order (first octet at the lowest address)
// and the port in network byte order in the two lowest bytes (the upper two are zero).
struct TcpOwnerRow {
    quint32 state; // 1 CLOSED .. 12 DELETE_TCB
    quint32 localAddr;
    quint32 localPort;
    quint32 remoteAddr;
    quint32 remotePort;
    quint32 processId;
};
static_assert(sizeof(TcpOwnerRow) == 24);

struct UdpOwnerRow {
    quint32 localAddr;
    quint32 localPort;
    quint32 processId;
};
static_assert(sizeof(UdpOwnerRow) == 12);

// TCP state codes of the tables.
enum TcpStateCode : quint32 {
    TcpClosed = 1,
    TcpListen = 2,
    TcpSynSent = 3,
    TcpSynRcvd = 4,
    TcpEstab = 5,
    TcpFinWait1 = 6,
    TcpFinWait2 = 7,
    TcpCloseWait = 8,
    TcpClosing = 9,
    TcpLastAck = 10,
    TcpTimeWait = 11,
    TcpDeleteTcb = 12,
};

// Owner of a socket nobody can be seen holding (another user's process when we are not
// root, a socket held by the kernel). Not 0: that id means "no process at all".
constexpr quint32 UnseenProcessId = 0xFFFFFFFFu;

// Kernel TCP state (1 ESTABLISHED .. 12 NEW_SYN_RECV) to the tables' code; 0 when unknown.
quint32 tcpStateCode(int kernelState);

// Builds a row field from an address in network order, or from a port number.
quint32 addressField(const unsigned char octets[4]);
quint32 portField(quint16 port);

// Port number of a port field: its first byte high, its second low; the rest is ignored.
quint16 portValue(quint32 field);

// Orders rows by local address and port, then remote address and port, as numbers.
void sortTcpRows(std::vector<TcpOwnerRow>& rows);
void sortUdpRows(std::vector<UdpOwnerRow>& rows);

// The IPv4 TCP connections and UDP endpoints of the machine with their owning process.
// Each call returns 0 and fills `rows`, or returns a non-zero error code (an errno value)
// and leaves `rows` empty. `sorted` orders the rows as sortTcpRows / sortUdpRows do.
class OwnerTables
{
public:
    virtual ~OwnerTables() = default;
    virtual quint32 tcpTable(std::vector<TcpOwnerRow>& rows, bool sorted) = 0;
    virtual quint32 udpTable(std::vector<UdpOwnerRow>& rows, bool sorted) = 0;
};

// The kernel's socket lists (sock_diag, or /proc/net/tcp and /proc/net/udp when that is not
// available). One object serves one fill: the socket → process map is built once, at the
// first table asked for, and shared by both tables.
class SystemOwnerTables : public OwnerTables
{
public:
    SystemOwnerTables();
    ~SystemOwnerTables() override;
    quint32 tcpTable(std::vector<TcpOwnerRow>& rows, bool sorted) override;
    quint32 udpTable(std::vector<UdpOwnerRow>& rows, bool sorted) override;

private:
    const SocketOwners& owners();
    std::unique_ptr<SocketOwners> m_owners;
};

} // namespace platform
