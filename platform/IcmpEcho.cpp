#include "platform/IcmpEcho.h"

#include "platform/IcmpHelper.h"

#include <algorithm>
#include <QRandomGenerator>
#include <unistd.h>

namespace platform
{

namespace
{

EchoPath pathFromEnvironment()
{
    const QByteArray v = qgetenv("NORVANE_ICMP_PATH").trimmed().toLower();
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

EchoReply failure()
{
    EchoReply r;
    r.status = EchoGeneralFailure;
    return r;
}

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

    if (path == EchoPath::Automatic || path == EchoPath::PingSocket) {
        const int fd = icmp::openPingSocket();
        if (fd >= 0) {
            const EchoReply r = icmp::echoOnPingSocket(fd, address, bytes(data), std::size_t(data.size()),
                                                       ttl, timeoutMs, sequence);
            ::close(fd);
            return r;
        }
        if (path == EchoPath::PingSocket)
            return failure();
    }
    if (path == EchoPath::Automatic || path == EchoPath::RawSocket) {
        const int fd = icmp::openRawSocket();
        if (fd >= 0) {
            // Every raw ICMP socket sees every reply: a random identifier keeps ours apart.
            const auto identifier = static_cast<std::uint16_t>(QRandomGenerator::global()->bounded(65536));
            const EchoReply r = icmp::echoOnRawSocket(fd, address, bytes(data), std::size_t(data.size()), ttl,
                                                      timeoutMs, identifier, sequence);
            ::close(fd);
            return r;
        }
        if (path == EchoPath::RawSocket)
            return failure();
    }
    return IcmpHelper::instance().echo(address, data, ttl, timeoutMs);
}

} // namespace platform
