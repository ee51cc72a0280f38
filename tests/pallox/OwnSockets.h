#pragma once
// Sockets of the test process itself on 127.0.0.1, for the tables and the list to find.
#include "platform/OwnerTables.h"

#include <QString>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// An IPv4 address as the tables hold it.
inline quint32 ip(const char* dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return platform::addressField(reinterpret_cast<const unsigned char*>(&a.s_addr));
}

struct Socket {
    int fd = -1;
    Socket() = default;
    explicit Socket(int type) : fd(::socket(AF_INET, type | SOCK_CLOEXEC, 0)) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    quint16 port() const
    {
        sockaddr_in a{};
        socklen_t n = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }
    quint64 inode() const
    {
        struct stat st {
        };
        ::fstat(fd, &st);
        return st.st_ino;
    }
};

inline sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A TCP listener, a connected pair through it and a bound UDP socket, all on 127.0.0.1.
struct OwnSockets {
    Socket listener{SOCK_STREAM};
    Socket client{SOCK_STREAM};
    Socket server;
    Socket udp{SOCK_DGRAM};

    bool open()
    {
        sockaddr_in a = loopback(0);
        if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::listen(listener.fd, 4) != 0)
            return false;
        a = loopback(listener.port());
        if (::connect(client.fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
            return false;
        server.fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        a = loopback(0);
        return server.fd >= 0 && ::bind(udp.fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
};

// An IPv6 socket, dual-stack or bound to IPv6 only.
inline int socket6(int type, bool v6only)
{
    const int fd = ::socket(AF_INET6, type | SOCK_CLOEXEC, 0);
    const int flag = v6only ? 1 : 0;
    if (fd >= 0)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &flag, sizeof(flag));
    return fd;
}

inline sockaddr_in6 address6(const char* text, quint16 port)
{
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    inet_pton(AF_INET6, text, &a.sin6_addr);
    return a;
}

inline bool bind6(int fd, const char* text, quint16 port = 0)
{
    const sockaddr_in6 a = address6(text, port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
}

inline quint16 port6(int fd)
{
    sockaddr_in6 a{};
    socklen_t n = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin6_port);
}

// IPv6 sockets as many Linux services open them: a listener on "::" that also takes IPv4
// clients, with one IPv4 client connected through it; a UDP socket on "::" and one on an
// IPv4-mapped address; and sockets bound to IPv6 only, which carry no IPv4 (one on a port
// that an IPv4 listener also holds, as a service listening on both families does).
struct DualStackSockets {
    Socket listener;            // [::]:P, dual-stack
    Socket client{SOCK_STREAM}; // IPv4, to 127.0.0.1:P
    Socket server;              // accepted by listener: ::ffff:127.0.0.1 at both ends
    Socket udpAny;              // [::]:U, dual-stack
    Socket udpMapped;           // [::ffff:127.0.0.1]:W
    Socket only6;               // [::]:Q, IPv6 only
    Socket only6Udp;            // [::]:V, IPv6 only
    Socket beside4;             // 0.0.0.0:R, IPv4
    Socket beside6;             // [::]:R, IPv6 only
    Socket client6;             // to [::1]:Q, when the machine has ::1
    Socket server6;

    // Empty when all is open, else what failed.
    QString open()
    {
        listener.fd = socket6(SOCK_STREAM, false);
        if (listener.fd < 0)
            return QStringLiteral("no IPv6 sockets here");
        if (!bind6(listener.fd, "::") || ::listen(listener.fd, 4) != 0)
            return QStringLiteral("dual-stack listener");
        const quint16 p = port6(listener.fd);
        const sockaddr_in to = loopback(p);
        if (::connect(client.fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0)
            return QStringLiteral("IPv4 client of the dual-stack listener");
        server.fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (server.fd < 0)
            return QStringLiteral("accept");

        udpAny.fd = socket6(SOCK_DGRAM, false);
        udpMapped.fd = socket6(SOCK_DGRAM, false);
        if (!bind6(udpAny.fd, "::") || !bind6(udpMapped.fd, "::ffff:127.0.0.1"))
            return QStringLiteral("IPv6 UDP sockets");

        only6.fd = socket6(SOCK_STREAM, true);
        only6Udp.fd = socket6(SOCK_DGRAM, true);
        if (!bind6(only6.fd, "::") || ::listen(only6.fd, 4) != 0 || !bind6(only6Udp.fd, "::"))
            return QStringLiteral("IPv6-only sockets");

        // The IPv4 port the kernel picks may be taken on IPv6 by another program: try again.
        bool beside = false;
        for (int attempt = 0; attempt < 50 && !beside; ++attempt) {
            for (Socket* s : {&beside4, &beside6})
                if (s->fd >= 0) {
                    ::close(s->fd);
                    s->fd = -1;
                }
            beside4.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in any{};
            any.sin_family = AF_INET;
            if (::bind(beside4.fd, reinterpret_cast<sockaddr*>(&any), sizeof(any)) != 0 ||
                ::listen(beside4.fd, 4) != 0)
                return QStringLiteral("IPv4 listener");
            beside6.fd = socket6(SOCK_STREAM, true);
            beside = bind6(beside6.fd, "::", beside4.port()) && ::listen(beside6.fd, 4) == 0;
        }
        if (!beside)
            return QStringLiteral("IPv6-only listener beside the IPv4 one");

        // A plain IPv6 connection, where loopback has ::1.
        client6.fd = socket6(SOCK_STREAM, false);
        const sockaddr_in6 to6 = address6("::1", port6(only6.fd));
        if (::connect(client6.fd, reinterpret_cast<const sockaddr*>(&to6), sizeof(to6)) == 0)
            server6.fd = ::accept4(only6.fd, nullptr, nullptr, SOCK_CLOEXEC);
        return {};
    }
};
