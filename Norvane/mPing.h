#pragma once
#include "platform/IcmpSocket.h"

#include <cstdint>
#include <QByteArray>
#include <QString>

// The monitor's network core: the typed address is resolved once (on Enter), then each
// pass of the ping cycle sends one ICMP echo and gets back a short text: "N ms",
// "Timeout", "Err" or "SZErr".
//
// Addresses are signed 32-bit values holding the network-order bytes, first number in
// the lowest byte: an address whose last number is 128 or more reads as negative.
namespace mPing
{

// Address of the host to ping; 0 until the first SetPingTarget and when resolution failed.
extern std::int32_t TargetIP;

// The echo each pass of the ping cycle sends.
inline constexpr std::int32_t kCycleEchoSize = 32; // bytes of data
inline constexpr std::int32_t kCycleEchoTtl = 50;

// Sets TargetIP to ResolveAddress(host) and returns it.
std::int32_t SetPingTarget(const QString& host);

// One echo of `size` bytes "A" with the given TTL (0 or less: 128) to TargetIP, time-out
// 2000 ms. Gives "N ms" on success or TTL expired in transit, "Timeout", "SZErr" when
// the reply area cannot hold the answer, and "Err" for any other failure, for an echo
// that could not be sent and for TargetIP 0 (nothing is sent then).
QString PingHost(std::int32_t size, std::int32_t ttl);

// Fewer than 16 characters converting to a positive address: that address; anything
// else goes through the host lookup (0 when it fails).
std::int32_t ResolveAddress(const QString& host);

// inet_addr of the text: -1 (all ones) when it is not a dotted address.
std::int32_t ParseIPAddress(const QString& text);

// First IPv4 address of the name; 0 when the lookup fails.
std::int32_t ResolveHostName(const QString& name);

// Size of the reply area an echo's answer must fit in.
inline constexpr int kReplyAreaSize = 10029;

// One echo: |timeout| limited to 32767 ms; fills reply. Address 0 sends nothing.
void SendIcmpEcho(std::int32_t address, std::int32_t timeout, std::int32_t ttl, const QByteArray& data,
                  platform::EchoReply& reply);

// Echo values that are not a round-trip time.
inline constexpr std::int32_t kEchoTimedOut = -1;
inline constexpr std::int32_t kEchoFailed = -2;
inline constexpr std::int32_t kEchoAreaTooSmall = -3; // the reply area cannot hold the answer

// Echo value of a reply: the round-trip time, or one of the three above.
std::int32_t ReplyTime(const platform::EchoReply& reply);

// Result text of an echo value.
QString ResultText(std::int32_t echoValue);

} // namespace mPing
