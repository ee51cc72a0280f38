#include "platform/KernelSockets.h"
#include "platform/UniqueFd.h"
#include "platform/OwnerTables.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Reads hex digits up to `end` or a non-hex character; false when there are none.
bool parseHex(const char*& p, const char* end, quint64& value)
{
    const char* start = p;
    value = 0;
    for (; p < end; ++p) {
        const char c = *p;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break;
        value = (value << 4) | quint64(d);
    }
    return p != start && p - start <= 16;
}

bool parseDecimal(const char*& p, const char* end, quint64& value)
{
    const char* start = p;
    value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + quint64(*p - '0');
    return p != start && p - start <= 20;
}

void skipBlanks(const char*& p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
}

void skipField(const char*& p, const char* end)
{
    skipBlanks(p, end);
    while (p < end && *p != ' ' && *p != '\t')
        ++p;
}

// "0100007F:0050": the address as the kernel prints its network-order word, the port as a
// number.
bool parseEndpoint(const char*& p, const char* end, quint32& addr, quint32& port)
{
    skipBlanks(p, end);
    const char* start = p;
    quint64 a = 0, n = 0;
    if (!parseHex(p, end, a) || p - start != 8 || p >= end || *p != ':')
        return false;
    ++p;
    start = p;
    if (!parseHex(p, end, n) || p - start != 4)
        return false;
    const auto raw = quint32(a);
    std::memcpy(&addr, &raw, 4);
    port = portField(quint16(n));
    return true;
}

bool parseLine(const char* p, const char* end, KernelSocket& s)
{
    quint64 v = 0;
    skipBlanks(p, end);
    if (!parseDecimal(p, end, v) || p >= end || *p != ':') // slot number
        return false;
    ++p;
    if (!parseEndpoint(p, end, s.localAddr, s.localPort) ||
        !parseEndpoint(p, end, s.remoteAddr, s.remotePort))
        return false;
    skipBlanks(p, end);
    const char* start = p;
    if (!parseHex(p, end, v) || p - start != 2)
        return false;
    s.state = int(v);
    for (int i = 0; i < 5; ++i) // queues, timer, retransmits, uid, timeout
        skipField(p, end);
    skipBlanks(p, end);
    if (!parseDecimal(p, end, s.inode))
        return false;
    return p == end || *p == ' ' || *p == '\t';
}

int readProcNetText(SocketProtocol protocol, std::vector<KernelSocket>& out)
{
    QFile file(protocol == SocketProtocol::Tcp ? QStringLiteral("/proc/net/tcp")
                                               : QStringLiteral("/proc/net/udp"));
    if (!file.open(QIODevice::ReadOnly))
        return file.error() == QFileDevice::PermissionsError ? EACCES : ENOENT;
    const QByteArray text = file.readAll();
    if (text.isEmpty())
        return EIO;
    out = parseProcNet(text);
    return 0;
}

// Returns 0, or an errno value; EPROTONOSUPPORT and the like mean "try /proc/net".
int dumpSockDiag(SocketProtocol protocol, std::vector<KernelSocket>& out)
{
    UniqueFd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (fd.get() < 0)
        return errno;

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.header.nlmsg_seq = 1;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = protocol == SocketProtocol::Tcp ? IPPROTO_TCP : IPPROTO_UDP;
    message.request.idiag_states = ~0u; // every state, pending and closing ones included

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd.get(), &message, sizeof(message), 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof(kernel)) < 0)
        return errno;

    // Dump parts are at most a few pages; a large buffer keeps the number of reads down.
    constexpr size_t bufferSize = 256 * 1024;
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    for (;;) {
        iovec iov{buffer.get(), bufferSize};
        msghdr mh{};
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(fd.get(), &mh, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0 || (mh.msg_flags & MSG_TRUNC))
            return EIO;
        int left = int(got);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer.get()); NLMSG_OK(h, left);
             h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == NLMSG_DONE)
                return 0;
            if (h->nlmsg_type == NLMSG_ERROR) {
                const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
                return e->error ? -e->error : EIO;
            }
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            if (m->idiag_family != AF_INET)
                continue;
            KernelSocket s;
            s.state = m->idiag_state;
            std::memcpy(&s.localAddr, &m->id.idiag_src[0], 4);
            std::memcpy(&s.remoteAddr, &m->id.idiag_dst[0], 4);
            // The ports arrive in network order: their bytes go to the field as they are.
            std::memcpy(&s.localPort, &m->id.idiag_sport, 2);
            std::memcpy(&s.remotePort, &m->id.idiag_dport, 2);
            s.inode = m->idiag_inode;
            out.push_back(s);
        }
    }
}

} // namespace

std::vector<KernelSocket> parseProcNet(QByteArrayView text)
{
    std::vector<KernelSocket> sockets;
    const char* p = text.data();
    const char* const end = p + text.size();
    // The first line is the column header.
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    p = nl ? nl + 1 : end;
    while (p < end) {
        nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        KernelSocket s;
        if (parseLine(p, lineEnd, s))
            sockets.push_back(s);
        p = nl ? nl + 1 : end;
    }
    return sockets;
}

int readSockDiag(SocketProtocol protocol, std::vector<KernelSocket>& out)
{
    out.clear();
    const int error = dumpSockDiag(protocol, out);
    if (error)
        out.clear();
    return error;
}

int readProcNet(SocketProtocol protocol, std::vector<KernelSocket>& out)
{
    out.clear();
    return readProcNetText(protocol, out);
}

int readKernelSockets(SocketProtocol protocol, std::vector<KernelSocket>& out)
{
    if (readSockDiag(protocol, out) == 0)
        return 0;
    // Without sock_diag (module missing, netlink refused) the text lists still tell it all.
    return readProcNet(protocol, out);
}

} // namespace platform
