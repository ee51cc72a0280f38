/*
 * Resolves a host text to a signed 32-bit address kept in TargetIP, then sends one ICMP echo to
 * that address and turns the answer into text. PingHost builds the data and calls SendIcmpEcho.
 * ReplyTime maps the reply status to a round-trip time or a negative code, and ResultText renders
 * that value. SetPingTarget has to run before PingHost for the target to be nonzero. Until then
 * SendIcmpEcho sends nothing and the result is "Err".
 */
#include "Norvane/mPing.h"

#include "platform/HostLookup.h"
#include "platform/IcmpEcho.h"

#include <algorithm>
#include <cstdlib>

namespace mPing
{

std::int32_t TargetIP = 0;

namespace
{

constexpr std::int32_t kTimeout = 2000;
constexpr std::int32_t kMaxTimeout = 32767;
constexpr std::int32_t kDefaultTtl = 128;
// The reply area holds a 28-byte reply record, the echoed data and room for the 8 bytes
// of an ICMP error.
constexpr int kReplyRecordSize = 28;
constexpr int kErrorRoom = 8;
// The numbers give 10029 - 28 - 8 = 9993 bytes of echo data, and the check holds the platform
// helper's limit to exactly that.
static_assert(kReplyAreaSize - kReplyRecordSize - kErrorRoom == int(platform::kMaxHelperEchoData),
              "the ICMP helper takes exactly what the echo call accepts");

} // namespace

std::int32_t SetPingTarget(const QString& host)
{
    TargetIP = ResolveAddress(host);
    return TargetIP;
}

std::int32_t ResolveAddress(const QString& host)
{
    if (host.size() < 16) {
        const std::int32_t address = ParseIPAddress(host);
        if (address > 0)
            return address;
    }
    return ResolveHostName(host);
}

std::int32_t ParseIPAddress(const QString& text)
{
    return static_cast<std::int32_t>(platform::parseIPv4(text));
}

std::int32_t ResolveHostName(const QString& name)
{
    return static_cast<std::int32_t>(platform::lookupIPv4(name));
}

void SendIcmpEcho(std::int32_t address, std::int32_t timeout, std::int32_t ttl, const QByteArray& data,
                  platform::EchoReply& reply)
{
    // The absolute value is taken in 64 bits so that INT32_MIN does not overflow. For example,
    // -5000 gives 5000 and 40000 gives 32767.
    const auto limited =
        static_cast<int>(std::min<std::int64_t>(std::llabs(std::int64_t(timeout)), kMaxTimeout));
    // Resetting the reply first means the early returns below leave only the status they set, with
    // no fields left over from an earlier echo.
    reply = platform::EchoReply{};
    if (address == 0) {
        // 0 is a name that did not resolve; on Linux it would reach this very machine.
        reply.status = platform::EchoGeneralFailure;
        return;
    }
    // For example, 10000 bytes of data needs 28 + 10000 + 8 = 10036, which is more than 10029, so
    // the result is EchoBufferTooSmall and the text "SZErr". 9993 bytes fits exactly.
    if (kReplyRecordSize + data.size() + kErrorRoom > kReplyAreaSize) {
        reply.status = platform::EchoBufferTooSmall;
        return;
    }
    reply = platform::icmpEcho(static_cast<std::uint32_t>(address), data, ttl, limited);
}

std::int32_t ReplyTime(const platform::EchoReply& reply)
{
    switch (reply.status) {
    case platform::EchoSuccess:
    case platform::EchoTtlExpiredTransit:
        // The unsigned time is clamped to INT32_MAX so that it can never read as one of the
        // negative echo codes.
        return static_cast<std::int32_t>(std::min<std::uint32_t>(reply.roundTripMs, 0x7FFFFFFF));
    case platform::EchoTimedOut:
        return kEchoTimedOut;
    case platform::EchoBufferTooSmall:
        return kEchoAreaTooSmall;
    default:
        // Bad option and every other failure: never a success of "0 ms".
        return kEchoFailed;
    }
}

QString ResultText(std::int32_t echoValue)
{
    switch (echoValue) {
    case kEchoAreaTooSmall:
        return QStringLiteral("SZErr");
    case kEchoFailed:
        return QStringLiteral("Err");
    case kEchoTimedOut:
        return QStringLiteral("Timeout");
    default:
        return QString::number(echoValue) + QStringLiteral(" ms");
    }
}

QString PingHost(std::int32_t size, std::int32_t ttl)
{
    if (ttl <= 0)
        ttl = kDefaultTtl;
    // A negative size gives empty data rather than a failed allocation.
    const QByteArray data(std::max<std::int32_t>(size, 0), 'A');
    platform::EchoReply reply;
    SendIcmpEcho(TargetIP, kTimeout, ttl, data, reply);
    return ResultText(ReplyTime(reply));
}

} // namespace mPing
