#pragma once
// Sockets of the test process itself on 127.0.0.1, for the tables and the list to find.
#include "platform/OwnerTables.h"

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
