#pragma once
#include <cstdint>
#include <QString>

namespace platform
{

// IPv4 addresses are 32-bit values whose lowest byte is the address's first number.

// inet_addr: a dotted address of one to four numbers (decimal, octal with a leading 0,
// hexadecimal with 0x), the last one filling the remaining bytes, ended by the end of the
// text or a blank. 0xFFFFFFFF when the text is not an address.
std::uint32_t parseIPv4(const QString& text);

// First IPv4 address of a host name (or of a dotted address); 0 when the lookup fails.
std::uint32_t lookupIPv4(const QString& name);

} // namespace platform
