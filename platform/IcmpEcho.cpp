#include "platform/IcmpEcho.h"

#include "platform/Clock.h"
#include "platform/IcmpHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <QRandomGenerator>
#include <unistd.h>

namespace platform
{

namespace
{

constexpr std::int64_t kPingRetryMs = 5000;

EchoPath pathFromEnvironment()
{
    // Read at every echo (tests switch it), but without copying anything when it is unset.
    const char* set = std::getenv("NORVANE_ICMP_PATH");
    if (!set)
        return EchoPath::Automatic;
    const QByteArray v = QByteArray(set).trimmed().toLower();
    if (v == "ping")
        return EchoPath::PingSocket;
    if (v == "raw")
        return EchoPath::RawSocket;
    if (v == "helper")
        return EchoPath::Helper;
    return EchoPath::Automatic;
}

std::uint16_t nextSequence()
{
    static std::uint16_t sequence = 0;
    return ++sequence;
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Opening a socket per echo costs more than the echo itself: the socket stays open for
// the next one.
struct KeptSocket {
    int fd = -1;
    std::uint16_t identifier = 0; // raw sockets: ours, filtered by the kernel

    bool isOpen() const { return fd >= 0; }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~KeptSocket() { close(); }
};

struct Kept {
    KeptSocket ping;
    KeptSocket raw;
    std::int64_t pingRefusedAt = 0;
    bool pingRefused = false;

    bool openPing(bool forced)
    {
        // A refusal (the system's ping group range) is remembered for a while rather than
        // asked again at every echo.
        const std::int64_t now = monotonicMs();
        if (!forced && pingRefused && now - pingRefusedAt < kPingRetryMs)
            return false;
        const int fd = icmp::openPingSocket();
        if (fd < 0) {
            pingRefused = errno == EACCES || errno == EPERM;
            pingRefusedAt = now;
            return false;
        }
        pingRefused = false;
        ping.fd = fd;
        return true;
    }

    bool openRaw()
    {
        const int fd = icmp::openRawSocket();
        if (fd < 0)
            return false;
        // Every raw ICMP socket sees every reply: a random identifier keeps ours apart.
        raw.identifier = static_cast<std::uint16_t>(QRandomGenerator::global()->bounded(65536));
        icmp::keepOnlyIdentifier(fd, raw.identifier);
        raw.fd = fd;
        return true;
    }
};

thread_local Kept t_kept;

} // namespace

EchoReply icmpEcho(std::uint32_t address, const QByteArray& data, int ttl, int timeoutMs, EchoPath path)
{
    ttl = std::clamp(ttl, 1, 255);
    timeoutMs = std::max(timeoutMs, 0);
    if (std::size_t(data.size()) > kMaxEchoData) {
        EchoReply r;
        r.status = EchoPacketTooBig;
        return r;
    }
    if (path == EchoPath::Automatic)
        path = pathFromEnvironment();
    const std::uint16_t sequence = nextSequence();
    Kept& kept = t_kept;

    const bool automatic = path == EchoPath::Automatic;
    // A socket already open serves first; else a ping socket, else a raw one.
    bool usePing = (automatic || path == EchoPath::PingSocket) && kept.ping.isOpen();
    bool useRaw = !usePing && (automatic || path == EchoPath::RawSocket) && kept.raw.isOpen();
    if (!usePing && !useRaw && (automatic || path == EchoPath::PingSocket))
        usePing = kept.openPing(path == EchoPath::PingSocket);
    if (!usePing && !useRaw && (automatic || path == EchoPath::RawSocket))
        useRaw = kept.openRaw();

    if (usePing)
        return icmp::echoOnPingSocket(kept.ping.fd, address, bytes(data), std::size_t(data.size()), ttl,
                                      timeoutMs, sequence);
    if (useRaw)
        return icmp::echoOnRawSocket(kept.raw.fd, address, bytes(data), std::size_t(data.size()), ttl,
                                     timeoutMs, kept.raw.identifier, sequence);
    if (path == EchoPath::PingSocket || path == EchoPath::RawSocket)
        return EchoReply{}; // general failure
    return IcmpHelper::instance().echo(address, data, ttl, timeoutMs);
}

void closeEchoSockets()
{
    t_kept.ping.close();
    t_kept.raw.close();
    t_kept.pingRefused = false;
}

} // namespace platform
