#pragma once
#include "platform/IcmpSocket.h"

#include <cstdint>
#include <QByteArray>

namespace platform
{

// How an echo leaves the machine. Automatic takes the first that the system allows: an
// unprivileged ping socket, a raw socket when this process is privileged, else the ICMP
// helper of the program folder. The environment variable NORVANE_ICMP_PATH ("ping", "raw"
// or "helper") forces one for Automatic.
enum class EchoPath { Automatic, PingSocket, RawSocket, Helper };

// Sends one ICMP echo request carrying `data` to `address` (lowest byte = first number)
// with the given TTL (1..255; others are brought into that range) and waits at most
// timeoutMs for the answer. Never spins. An echo that could not be sent has a failure
// status, never EchoSuccess.
EchoReply icmpEcho(std::uint32_t address, const QByteArray& data, int ttl, int timeoutMs,
                   EchoPath path = EchoPath::Automatic);

// Closes the sockets that echoes of the calling thread keep open from one to the next; the
// next echo opens new ones. A socket belongs to the network namespace it was made in: a
// thread that moves to another calls this first.
void closeEchoSockets();

} // namespace platform
