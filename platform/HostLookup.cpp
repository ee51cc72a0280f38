/*
 * Turns text into IPv4 addresses held with the first number in the lowest byte. parseIPv4 reads
 * dotted numbers itself, in decimal, octal or hex, with the last number filling the remaining
 * bytes. lookupIPv4 converts a host name to ASCII, asks getaddrinfo for IPv4 stream addresses, and
 * keeps the first one in the same byte order.
 */
#include "platform/HostLookup.h"

#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <QByteArray>
#include <QUrl>
#include <sys/socket.h>

namespace platform
{

namespace
{

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

int digitValue(char16_t c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c - u'A' + 10;
    return v >= 0 && v < base ? v : -1;
}

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

} // namespace

std::uint32_t parseIPv4(const QString& text)
{
    std::uint64_t parts[4] = {};
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Reading past the end gives NUL, which the loops treat as the end of the text.
    auto at = [&](qsizetype k) -> char16_t { return k < n ? text.at(k).unicode() : u'\0'; };
    for (;;) {
        // Each number must start with a decimal digit, so an empty text, ".1" or "1." is refused.
        if (digitValue(at(i), 10) < 0)
            return kNone;
        int base = 10;
        // A leading 0 makes the number octal and "0x" makes it hex: "010" is 8 and "0x1F" is 31,
        // while "08" fails because the 8 is left unread.
        if (at(i) == u'0') {
            base = 8;
            ++i;
            if (at(i) == u'x' || at(i) == u'X') {
                base = 16;
                ++i;
            }
        }
        std::uint64_t value = 0;
        for (int d; (d = digitValue(at(i), base)) >= 0; ++i) {
            value = value * std::uint64_t(base) + std::uint64_t(d);
            // Checking after every digit keeps the value far below the limit of 64 bits.
            if (value > 0xFFFFFFFFu)
                return kNone;
        }
        if (count == 4)
            return kNone;
        parts[count++] = value;
        if (at(i) == u'.') {
            ++i;
            continue;
        }
        // The address ends at the end of the text (or a NUL) or at a blank; the rest is ignored.
        if (at(i) != u'\0' && !isBlank(at(i)))
            return kNone;
        break;
    }
    std::uint64_t host = 0; // first number in the highest byte
    // Example: "10.1" gives parts 10 and 1, so host is 0x0A000001.
    switch (count) {
    case 1:
        host = parts[0];
        break;
    case 2:
        if (parts[0] > 0xFF || parts[1] > 0xFFFFFF)
            return kNone;
        host = parts[0] << 24 | parts[1];
        break;
    case 3:
        if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF)
            return kNone;
        host = parts[0] << 24 | parts[1] << 16 | parts[2];
        break;
    default:
        for (int k = 0; k < 4; ++k)
            if (parts[k] > 0xFF)
                return kNone;
        host = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
        break;
    }
    // The bytes are reversed, so "10.1" returns 0x0100000A and its first number sits in the lowest
    // byte.
    return std::uint32_t((host >> 24) & 0xFF) | std::uint32_t((host >> 16) & 0xFF) << 8 |
           std::uint32_t((host >> 8) & 0xFF) << 16 | std::uint32_t(host & 0xFF) << 24;
}

std::uint32_t lookupIPv4(const QString& name)
{
    QByteArray host;
    bool ascii = true;
    for (QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        host = name.toLatin1();
    } else {
        // Names with non-ASCII letters go through ACE; when that yields nothing, the UTF-8 bytes
        // are looked up as they are.
        host = QUrl::toAce(name);
        if (host.isEmpty())
            host = name.toUtf8();
    }
    // A C string ends at the first NUL, as the name does for the system's lookup.
    host.truncate(qsizetype(std::strlen(host.constData())));
    if (host.isEmpty())
        return 0;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &list) != 0 || !list)
        return 0;
    std::uint32_t address = 0;
    for (addrinfo* a = list; a; a = a->ai_next) {
        // Only an entry that is IPv4 and long enough for a sockaddr_in is read; the first such
        // entry is taken.
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            unsigned char b[4];
            // sin_addr is in network order, so b[0] is the first number and lands in the lowest
            // byte, as in parseIPv4.
            std::memcpy(b, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, 4);
            address = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                      std::uint32_t(b[3]) << 24;
            break;
        }
    }
    freeaddrinfo(list);
    return address;
}

} // namespace platform
