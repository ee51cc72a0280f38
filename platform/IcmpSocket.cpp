#include "platform/IcmpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <linux/errqueue.h>
#include <linux/filter.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform::icmp
{

namespace
{

constexpr unsigned char kEchoReply = 0;
constexpr unsigned char kUnreachable = 3;
constexpr unsigned char kSourceQuench = 4;
constexpr unsigned char kEchoRequest = 8;
constexpr unsigned char kTimeExceeded = 11;
constexpr unsigned char kParameterProblem = 12;

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::uint32_t elapsedMs(std::int64_t start)
{
    return std::uint32_t((nowNs() - start) / 1000000);
}

// Milliseconds to the deadline, rounded up so that poll never wakes just before it.
int pollTimeout(std::int64_t deadline)
{
    const std::int64_t left = deadline - nowNs();
    return left <= 0 ? 0 : int((left + 999999) / 1000000);
}

sockaddr_in toSockaddr(std::uint32_t address)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    const unsigned char b[4] = {static_cast<unsigned char>(address), static_cast<unsigned char>(address >> 8),
                                static_cast<unsigned char>(address >> 16),
                                static_cast<unsigned char>(address >> 24)};
    std::memcpy(&sa.sin_addr, b, 4);
    return sa;
}

std::uint32_t fromBytes(const unsigned char* b)
{
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::uint32_t fromSockaddr(const sockaddr_in& sa)
{
    unsigned char b[4];
    std::memcpy(b, &sa.sin_addr, 4);
    return fromBytes(b);
}

std::uint16_t read16(const unsigned char* p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}

void write16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

std::uint16_t checksum(const unsigned char* p, std::size_t n)
{
    std::uint32_t sum = 0;
    for (; n > 1; p += 2, n -= 2)
        sum += read16(p);
    if (n)
        sum += std::uint32_t(p[0]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// The request is built in a buffer kept by the thread: the cycle sends one with every echo.
const std::vector<unsigned char>& echoRequest(const unsigned char* data, std::size_t size,
                                              std::uint16_t identifier, std::uint16_t sequence,
                                              bool withChecksum)
{
    static thread_local std::vector<unsigned char> pkt;
    pkt.assign(8 + size, 0);
    pkt[0] = kEchoRequest;
    write16(&pkt[4], identifier);
    write16(&pkt[6], sequence);
    if (size)
        std::memcpy(&pkt[8], data, size);
    if (withChecksum)
        write16(&pkt[2], checksum(pkt.data(), pkt.size()));
    return pkt;
}

// One buffer, an optional address and room for ancillary data.
msghdr message(void* name, socklen_t nameLength, iovec* iov, void* control, std::size_t controlLength)
{
    msghdr msg{};
    msg.msg_name = name;
    msg.msg_namelen = nameLength;
    msg.msg_iov = iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = controlLength;
    return msg;
}

bool isErrorType(unsigned char type)
{
    return type == kUnreachable || type == kSourceQuench || type == kTimeExceeded ||
           type == kParameterProblem;
}

// Sends the request with its TTL (as ancillary data: no option call per echo); on failure
// fills the reply's status and returns false.
bool sendRequest(int fd, std::uint32_t address, const std::vector<unsigned char>& pkt, int ttl, EchoReply& r)
{
    sockaddr_in to = toSockaddr(address);
    iovec iov{const_cast<unsigned char*>(pkt.data()), pkt.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg = message(&to, sizeof to, &iov, control, sizeof control);
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_TTL;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &ttl, sizeof ttl);
    ssize_t n = -1;
    // A socket kept from earlier echoes may hold an error left by a late answer, which the
    // send reports instead of sending: the socket is emptied and the send tried once more.
    for (int attempt = 0; attempt < 2 && n < 0; ++attempt) {
        if (attempt)
            drainSocket(fd);
        do
            n = sendmsg(fd, &msg, 0);
        while (n < 0 && errno == EINTR);
    }
    if (n < 0) {
        r.status = statusOfSendError(errno);
        return false;
    }
    return true;
}

// No option but the TTL: type of service 0 and no "don't fragment" flag.
void setRequestOptions(int fd)
{
    const int noDf = IP_PMTUDISC_DONT;
    setsockopt(fd, IPPROTO_IP, IP_MTU_DISCOVER, &noDf, sizeof noDf);
}

// Waits for the socket to be readable (or to have an error queued) until the deadline.
// Returns the poll events, 0 at the deadline.
short waitReadable(int fd, std::int64_t deadline)
{
    for (;;) {
        const int timeout = pollTimeout(deadline);
        if (timeout == 0)
            return 0;
        pollfd p{fd, POLLIN, 0};
        const int rc = poll(&p, 1, timeout);
        if (rc > 0)
            return p.revents;
        if (rc < 0 && errno != EINTR)
            return POLLERR | POLLNVAL;
    }
}

// One datagram's room, shared by every read of this thread.
std::vector<unsigned char>& datagramBuffer()
{
    static thread_local std::vector<unsigned char> buf(65536);
    return buf;
}

// False, with the reply's status set, for an echo that cannot be sent as asked.
bool acceptable(std::size_t size, int ttl, int timeoutMs, EchoReply& r)
{
    if (size > kMaxEchoData) {
        r.status = EchoPacketTooBig;
        return false;
    }
    return ttl >= 1 && ttl <= 255 && timeoutMs >= 0;
}

void answered(EchoReply& r, std::uint32_t status, std::uint32_t from, std::int64_t start)
{
    r.status = status;
    r.roundTripMs = elapsedMs(start);
    r.from = from;
}

// Reads what came for the request sent at `start` until the deadline. A near host (this
// machine, the LAN) has often answered before the send returns: read first, wait only when
// nothing is there. readQueued(r) reads without waiting and is true once it has filled r.
template <class ReadQueued>
EchoReply awaitAnswer(int fd, std::int64_t start, int timeoutMs, EchoReply r, ReadQueued readQueued)
{
    const std::int64_t deadline = start + std::int64_t(timeoutMs) * 1000000;
    for (bool first = true;; first = false) {
        const short ev = first ? short(POLLIN) : waitReadable(fd, deadline);
        if (ev == 0)
            break;
        if (ev & POLLNVAL)
            return r;
        if (readQueued(r))
            return r;
    }
    r.status = EchoTimedOut;
    r.roundTripMs = 0;
    return r;
}

} // namespace

int openPingSocket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        setRequestOptions(fd);
        // ICMP errors about our requests come to the error queue.
        const int on = 1;
        if (setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) < 0) {
            const int err = errno;
            close(fd);
            errno = err;
            return -1;
        }
    }
    return fd;
}

int openRawSocket()
{
    const int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        setRequestOptions(fd);
        // Only what can answer an echo wakes us: other pings' traffic stays in the kernel.
        icmp_filter filter{};
        filter.data = ~((1u << kEchoReply) | (1u << kUnreachable) | (1u << kSourceQuench) |
                        (1u << kTimeExceeded) | (1u << kParameterProblem));
        setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
    return fd;
}

bool keepOnlyIdentifier(int fd, std::uint16_t identifier)
{
    // Seen from the IP header: X = header length; an echo reply must carry our identifier,
    // any other type passes (ICMP_FILTER has already kept only replies and errors).
    sock_filter code[] = {
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),
        BPF_STMT(BPF_LD | BPF_B | BPF_IND, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kEchoReply, 0, 3),
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, 0),
        BPF_STMT(BPF_RET | BPF_K, 0xffffffffu),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

void drainSocket(int fd)
{
    std::vector<unsigned char>& buf = datagramBuffer();
    // Bounded: a flood cannot keep us here.
    for (int guard = 0; guard < 256; ++guard) {
        char control[512];
        iovec iov{buf.data(), buf.size()};
        msghdr msg = message(nullptr, 0, &iov, control, sizeof control);
        if (recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0 && errno != EINTR)
            break;
    }
    for (int guard = 0; guard < 256; ++guard) {
        // A pending socket error is returned (and cleared) by one read: go on after it.
        if (recv(fd, buf.data(), buf.size(), MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
    }
}

EchoReply echoOnRawSocket(int fd, std::uint32_t address, const unsigned char* data, std::size_t size, int ttl,
                          int timeoutMs, std::uint16_t identifier, std::uint16_t sequence)
{
    EchoReply r;
    if (!acceptable(size, ttl, timeoutMs, r))
        return r;
    const auto& pkt = echoRequest(data, size, identifier, sequence, true);
    const std::int64_t start = nowNs();
    if (!sendRequest(fd, address, pkt, ttl, r))
        return r;

    std::vector<unsigned char>& buf = datagramBuffer();
    return awaitAnswer(fd, start, timeoutMs, r, [&](EchoReply& got) {
        for (;;) {
            const ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            const unsigned char* p = buf.data();
            if (n < 20 || (p[0] >> 4) != 4)
                continue;
            const std::size_t ihl = std::size_t(p[0] & 0x0f) * 4;
            if (ihl < 20 || std::size_t(n) < ihl + 8)
                continue;
            const std::uint32_t src = fromBytes(p + 12);
            const unsigned char* icmpHdr = p + ihl;
            const unsigned char type = icmpHdr[0];
            if (type == kEchoReply) {
                if (src == address && read16(icmpHdr + 4) == identifier && read16(icmpHdr + 6) == sequence) {
                    answered(got, EchoSuccess, src, start);
                    return true;
                }
                continue;
            }
            if (!isErrorType(type))
                continue;
            // The error quotes our request's IP header and the first 8 bytes of its ICMP header.
            const unsigned char* inner = icmpHdr + 8;
            const std::size_t innerAvail = std::size_t(n) - ihl - 8;
            if (innerAvail < 20 || (inner[0] >> 4) != 4)
                continue;
            const std::size_t innerIhl = std::size_t(inner[0] & 0x0f) * 4;
            if (innerIhl < 20 || innerAvail < innerIhl + 8 || inner[9] != IPPROTO_ICMP ||
                fromBytes(inner + 16) != address)
                continue;
            const unsigned char* quoted = inner + innerIhl;
            if (quoted[0] != kEchoRequest || read16(quoted + 4) != identifier ||
                read16(quoted + 6) != sequence)
                continue;
            answered(got, statusOfIcmpError(type, icmpHdr[1]), src, start);
            return true;
        }
    });
}

EchoReply echoOnPingSocket(int fd, std::uint32_t address, const unsigned char* data, std::size_t size,
                           int ttl, int timeoutMs, std::uint16_t sequence)
{
    EchoReply r;
    if (!acceptable(size, ttl, timeoutMs, r))
        return r;
    // The kernel fills in the identifier (the socket's port) and the checksum.
    const auto& pkt = echoRequest(data, size, 0, sequence, false);
    const std::int64_t start = nowNs();
    if (!sendRequest(fd, address, pkt, ttl, r))
        return r;
    sockaddr_in self{};
    socklen_t selfLen = sizeof self;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLen) < 0)
        return r;
    const std::uint16_t identifier = ntohs(self.sin_port);

    std::vector<unsigned char>& buf = datagramBuffer();
    return awaitAnswer(fd, start, timeoutMs, r, [&](EchoReply& got) {
        // Errors about our request: the queue holds the quoted ICMP header of the request.
        for (int guard = 0; guard < 64; ++guard) {
            char control[512];
            sockaddr_in origin{};
            iovec iov{buf.data(), buf.size()};
            msghdr msg = message(&origin, sizeof origin, &iov, control, sizeof control);
            const ssize_t n = recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            const sock_extended_err* ee = nullptr;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR)
                    ee = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
            if (!ee || n < 8 || buf[0] != kEchoRequest || read16(&buf[6]) != sequence)
                continue;
            if (ee->ee_origin == SO_EE_ORIGIN_ICMP) {
                sockaddr_in offender{};
                std::memcpy(&offender, SO_EE_OFFENDER(ee), sizeof offender);
                answered(got, statusOfIcmpError(ee->ee_type, ee->ee_code),
                         offender.sin_family == AF_INET ? fromSockaddr(offender) : 0, start);
            } else {
                answered(got, statusOfSendError(int(ee->ee_errno)), 0, start);
            }
            return true;
        }
        for (int guard = 0; guard < 64; ++guard) {
            sockaddr_in src{};
            socklen_t srcLen = sizeof src;
            const ssize_t n = recvfrom(fd, buf.data(), buf.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&src), &srcLen);
            if (n < 0) {
                // EAGAIN ends the batch; a pending socket error is cleared by reading it.
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                continue;
            }
            if (n >= 8 && buf[0] == kEchoReply && read16(&buf[4]) == identifier &&
                read16(&buf[6]) == sequence && fromSockaddr(src) == address) {
                answered(got, EchoSuccess, address, start);
                return true;
            }
        }
        return false;
    });
}

std::uint32_t statusOfIcmpError(int type, int code)
{
    switch (type) {
    case kUnreachable:
        switch (code) {
        case 0:  // network
        case 6:  // network unknown
        case 9:  // network administratively prohibited
        case 11: // network for this type of service
            return EchoNetUnreachable;
        case 2:
            return EchoProtocolUnreachable;
        case 3:
            return EchoPortUnreachable;
        case 4:
            return EchoPacketTooBig;
        case 5:
            return EchoBadRoute;
        default:
            return EchoHostUnreachable;
        }
    case kTimeExceeded:
        return code == 1 ? EchoTtlExpiredReassembly : EchoTtlExpiredTransit;
    case kParameterProblem:
        return EchoParameterProblem;
    case kSourceQuench:
        return EchoSourceQuench;
    default:
        return EchoGeneralFailure;
    }
}

std::uint32_t statusOfSendError(int err)
{
    switch (err) {
    case ENETUNREACH:
        return EchoNetUnreachable;
    case EHOSTUNREACH:
        return EchoHostUnreachable;
    case EMSGSIZE:
        return EchoPacketTooBig;
    case ENOBUFS:
    case ENOMEM:
        return EchoNoResources;
    default:
        return EchoGeneralFailure;
    }
}

void formatAddress(std::uint32_t address, char* buf)
{
    std::snprintf(buf, 16, "%u.%u.%u.%u", address & 0xff, (address >> 8) & 0xff, (address >> 16) & 0xff,
                  (address >> 24) & 0xff);
}

} // namespace platform::icmp
