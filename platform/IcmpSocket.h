#pragma once
#include <cstddef>
#include <cstdint>

// One ICMP echo on a socket, in plain POSIX: shared by the platform layer and the ICMP
// helper program, which has no Qt.
namespace platform
{

// Outcome of one echo, numbered as the monitor's status table expects.
enum EchoStatus : std::uint32_t {
    EchoSuccess = 0,
    EchoBufferTooSmall = 11001,
    EchoNetUnreachable = 11002,
    EchoHostUnreachable = 11003,
    EchoProtocolUnreachable = 11004,
    EchoPortUnreachable = 11005,
    EchoNoResources = 11006,
    EchoBadOption = 11007,
    EchoPacketTooBig = 11009,
    EchoTimedOut = 11010,
    EchoBadRoute = 11012,
    EchoTtlExpiredTransit = 11013,
    EchoTtlExpiredReassembly = 11014,
    EchoParameterProblem = 11015,
    EchoSourceQuench = 11016,
    EchoGeneralFailure = 11050,
};

// IPv4 addresses are held as 32-bit values whose lowest byte is the address's first
// number (the network-order bytes read on a little-endian machine).
struct EchoReply {
    std::uint32_t status = EchoGeneralFailure;
    std::uint32_t roundTripMs = 0; // whole milliseconds, monotonic clock
    std::uint32_t from = 0;        // address that answered (the target, or a router)
};

// Largest echo payload an IPv4 datagram can carry.
inline constexpr std::size_t kMaxEchoData = 65535 - 20 - 8;

// What the ICMP helper, which any local user may run, allows: as ping allows an ordinary
// user, no more than one echo every kHelperEchoIntervalMs, and no more data than the
// monitor's echo call accepts (its reply area, less the reply record and an error's room).
inline constexpr std::size_t kMaxHelperEchoData = 10029 - 28 - 8;
inline constexpr int kHelperEchoIntervalMs = 2;

namespace icmp
{

// Unprivileged ping socket (SOCK_DGRAM, IPPROTO_ICMP); -1 with errno when not allowed.
int openPingSocket();
// Raw ICMP socket; -1 with errno when the process lacks the privilege.
int openRawSocket();
// Lets the kernel drop, on a raw socket, echo replies that do not carry `identifier`: a
// socket kept open would otherwise queue every other ping's replies. False if refused.
bool keepOnlyIdentifier(int fd, std::uint16_t identifier);
// Empties a kept socket of what came after its last echo (late replies, ICMP errors and
// the pending socket error they leave). The echoes below do it when a send fails.
void drainSocket(int fd);

// One echo of `size` bytes on an open socket, waiting (poll, no spinning) at most
// timeoutMs for its answer or an ICMP error about it. TTL is 1..255.
EchoReply echoOnPingSocket(int fd, std::uint32_t address, const unsigned char* data, std::size_t size,
                           int ttl, int timeoutMs, std::uint16_t sequence);
EchoReply echoOnRawSocket(int fd, std::uint32_t address, const unsigned char* data, std::size_t size, int ttl,
                          int timeoutMs, std::uint16_t identifier, std::uint16_t sequence);

// Status for an ICMP error message (destination unreachable, time exceeded, ...).
std::uint32_t statusOfIcmpError(int type, int code);
// Status for an errno of sendto().
std::uint32_t statusOfSendError(int err);

// Address text ("a.b.c.d") of a held address, into buf (at least 16 bytes).
void formatAddress(std::uint32_t address, char* buf);

} // namespace icmp
} // namespace platform
