#include "platform/KernelSockets.h"
#include "platform/OwnerTables.h"
#include "platform/UniqueFd.h"

#include <QFile>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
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

// What an IPv6 address is to the IPv4 tables.
enum class Ipv4View { Mapped, Any, None };

Ipv4View ipv4View(const unsigned char (&b)[16], quint32& field)
{
    static constexpr unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(b, mappedPrefix, 12) == 0) {
        std::memcpy(&field, b + 12, 4);
        return Ipv4View::Mapped;
    }
    static constexpr unsigned char any[16] = {};
    if (std::memcmp(b, any, 16) == 0) {
        field = 0;
        return Ipv4View::Any;
    }
    return Ipv4View::None;
}

// Gives an IPv6 socket its IPv4 addresses when it carries IPv4. `v6only` is 1 or 0 when the
// source tells it, -1 when not; a socket on "::" at both ends then keeps anyIpv6 set.
bool takeIpv6(const unsigned char (&local)[16], const unsigned char (&remote)[16], int v6only,
              KernelSocket& s)
{
    const Ipv4View l = ipv4View(local, s.localAddr);
    const Ipv4View r = ipv4View(remote, s.remoteAddr);
    if (l == Ipv4View::None || r == Ipv4View::None)
        return false;
    // A socket bound to IPv6 only can neither bind nor connect to a mapped address.
    if (l == Ipv4View::Mapped || r == Ipv4View::Mapped)
        return true;
    if (v6only == 1)
        return false;
    s.anyIpv6 = v6only < 0;
    return true;
}

struct Endpoint {
    bool ipv6 = false;
    quint32 addr = 0;             // IPv4
    unsigned char addr6[16] = {}; // IPv6, network order
    quint32 port = 0;
};

// "0100007F:0050": the address as the kernel prints its network-order word (IPv6: four
// such words), the port as a number.
bool parseEndpoint(const char*& p, const char* end, Endpoint& e)
{
    skipBlanks(p, end);
    const char* start = p;
    while (p < end && *p != ':' && *p != ' ' && *p != '\t')
        ++p;
    const qsizetype digits = p - start;
    if ((digits != 8 && digits != 32) || p >= end || *p != ':')
        return false;
    e.ipv6 = digits == 32;
    for (int word = 0; word < digits / 8; ++word) {
        const char* w = start + 8 * word;
        quint64 v = 0;
        if (!parseHex(w, start + 8 * (word + 1), v) || w != start + 8 * (word + 1))
            return false;
        const auto raw = quint32(v);
        std::memcpy(e.ipv6 ? e.addr6 + 4 * word : reinterpret_cast<unsigned char*>(&e.addr), &raw, 4);
    }
    ++p;
    start = p;
    quint64 n = 0;
    if (!parseHex(p, end, n) || p - start != 4)
        return false;
    e.port = portField(quint16(n));
    return true;
}

bool parseLine(const char* p, const char* end, KernelSocket& s)
{
    quint64 v = 0;
    skipBlanks(p, end);
    if (!parseDecimal(p, end, v) || p >= end || *p != ':') // slot number
        return false;
    ++p;
    Endpoint local, remote;
    if (!parseEndpoint(p, end, local) || !parseEndpoint(p, end, remote) || local.ipv6 != remote.ipv6)
        return false;
    if (local.ipv6) {
        if (!takeIpv6(local.addr6, remote.addr6, -1, s))
            return false;
    } else {
        s.localAddr = local.addr;
        s.remoteAddr = remote.addr;
    }
    s.localPort = local.port;
    s.remotePort = remote.port;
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

// Whether new IPv6 sockets are bound to IPv6 only unless they say otherwise.
bool ipv6OnlyByDefault()
{
    QFile file(QStringLiteral("/proc/sys/net/ipv6/bindv6only"));
    return file.open(QIODevice::ReadOnly) && file.read(1) == "1";
}

// The text lists do not tell whether a socket on "::" is bound to IPv6 only. It is when that
// is the system's default, and surely when an IPv4 socket holds the same port on its own:
// a dual-stack one could not share it. Otherwise it is taken to carry IPv4.
void settleAnyIpv6(SocketProtocol protocol, const std::vector<KernelSocket>& ipv4,
                   std::vector<KernelSocket>& ipv6)
{
    const int bound = protocol == SocketProtocol::Tcp ? KernelListen : KernelClose; // UDP: not connected
    bool defaultOnly = false, defaultRead = false;
    std::erase_if(ipv6, [&](KernelSocket& s) {
        if (!s.anyIpv6)
            return false;
        if (!defaultRead) {
            defaultOnly = ipv6OnlyByDefault();
            defaultRead = true;
        }
        if (defaultOnly)
            return true;
        return std::any_of(ipv4.begin(), ipv4.end(), [&](const KernelSocket& v4) {
            return v4.state == bound && v4.localPort == s.localPort;
        });
    });
}

const char* procNetFile(SocketProtocol protocol, bool ipv6)
{
    if (protocol == SocketProtocol::Tcp)
        return ipv6 ? "/proc/net/tcp6" : "/proc/net/tcp";
    return ipv6 ? "/proc/net/udp6" : "/proc/net/udp";
}

int readProcNetText(SocketProtocol protocol, bool ipv6, std::vector<KernelSocket>& out)
{
    QFile file(QString::fromLatin1(procNetFile(protocol, ipv6)));
    if (!file.open(QIODevice::ReadOnly))
        return file.error() == QFileDevice::PermissionsError ? EACCES : ENOENT;
    const QByteArray text = file.readAll();
    if (text.isEmpty())
        return EIO;
    out = parseProcNet(text);
    return 0;
}

// The payload after a netlink message's header: the address NLMSG_DATA gives, without its C
// casts (which also drop const).
const void* messageData(const nlmsghdr* h)
{
    return reinterpret_cast<const char*>(h) + NLMSG_ALIGN(sizeof(nlmsghdr));
}

// The IPv6-only flag that sock_diag adds to the attributes of an IPv6 socket; -1 without it.
int ipv6OnlyAttribute(const nlmsghdr* h)
{
    int left = int(h->nlmsg_len) - int(NLMSG_LENGTH(sizeof(inet_diag_msg)));
    auto* a = reinterpret_cast<rtattr*>(const_cast<char*>(static_cast<const char*>(messageData(h))) +
                                        NLMSG_ALIGN(sizeof(inet_diag_msg)));
    for (; RTA_OK(a, left); a = RTA_NEXT(a, left))
        if (a->rta_type == INET_DIAG_SKV6ONLY && RTA_PAYLOAD(a) >= 1)
            return *static_cast<const unsigned char*>(RTA_DATA(a)) ? 1 : 0;
    return -1;
}

// Returns 0, or an errno value; EPROTONOSUPPORT and the like mean "try /proc/net".
int dumpSockDiag(SocketProtocol protocol, int family, std::vector<KernelSocket>& out)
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
    message.request.sdiag_family = quint8(family);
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
                const auto* e = static_cast<const nlmsgerr*>(messageData(h));
                return e->error ? -e->error : EIO;
            }
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            const auto* m = static_cast<const inet_diag_msg*>(messageData(h));
            if (m->idiag_family != family)
                continue;
            KernelSocket s;
            if (family == AF_INET6) {
                unsigned char local[16], remote[16];
                std::memcpy(local, m->id.idiag_src, 16);
                std::memcpy(remote, m->id.idiag_dst, 16);
                if (!takeIpv6(local, remote, ipv6OnlyAttribute(h), s))
                    continue;
            } else {
                std::memcpy(&s.localAddr, &m->id.idiag_src[0], 4);
                std::memcpy(&s.remoteAddr, &m->id.idiag_dst[0], 4);
            }
            s.state = m->idiag_state;
            // The ports arrive in network order: their bytes go to the field as they are.
            std::memcpy(&s.localPort, &m->id.idiag_sport, 2);
            std::memcpy(&s.remotePort, &m->id.idiag_dport, 2);
            s.inode = m->idiag_inode;
            out.push_back(s);
        }
    }
}

int readSockDiagFamily(SocketProtocol protocol, int family, std::vector<KernelSocket>& out)
{
    out.clear();
    const int error = dumpSockDiag(protocol, family, out);
    if (error)
        out.clear();
    return error;
}

// IPv4 sockets first, then the IPv6 ones that carry IPv4.
void join(std::vector<KernelSocket>& ipv4, std::vector<KernelSocket>& ipv6, SocketProtocol protocol,
          std::vector<KernelSocket>& out)
{
    settleAnyIpv6(protocol, ipv4, ipv6);
    out = std::move(ipv4);
    out.insert(out.end(), ipv6.begin(), ipv6.end());
}

} // namespace

std::vector<KernelSocket> parseProcNet(QByteArrayView text)
{
    std::vector<KernelSocket> sockets;
    if (text.isEmpty())
        return sockets; // an empty view may have no data pointer, which memchr must not get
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
    std::vector<KernelSocket> ipv4, ipv6;
    if (const int error = readSockDiagFamily(protocol, AF_INET, ipv4))
        return error;
    readSockDiagFamily(protocol, AF_INET6, ipv6); // none without IPv6
    join(ipv4, ipv6, protocol, out);
    return 0;
}

int readProcNet(SocketProtocol protocol, std::vector<KernelSocket>& out)
{
    out.clear();
    std::vector<KernelSocket> ipv4, ipv6;
    if (const int error = readProcNetText(protocol, false, ipv4))
        return error;
    readProcNetText(protocol, true, ipv6); // missing without IPv6
    join(ipv4, ipv6, protocol, out);
    return 0;
}

int readKernelSockets(SocketProtocol protocol, std::vector<KernelSocket>& out)
{
    out.clear();
    std::vector<KernelSocket> ipv4, ipv6;
    if (readSockDiagFamily(protocol, AF_INET, ipv4) != 0) {
        // Without sock_diag (module missing, netlink refused) the text lists still tell it all.
        return readProcNet(protocol, out);
    }
    if (readSockDiagFamily(protocol, AF_INET6, ipv6) != 0)
        readProcNetText(protocol, true, ipv6);
    join(ipv4, ipv6, protocol, out);
    return 0;
}

} // namespace platform
