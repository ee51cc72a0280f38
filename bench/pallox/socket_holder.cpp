// Holds open sockets on loopback for the pallox benchmark, so that neither the list nor the
// peer tool it is timed against shares a descriptor table with them.
//
//     socket_holder <sockets>
//
// Raises its open-file limit to the hard one, opens one listener, connected pairs through it and bound UDP
// sockets (all close-on-exec; TCP ones reset at close, so that no TIME_WAIT rows outlive
// the run), writes "ready <sockets>" on stdout and holds them until its
// stdin closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace
{

sockaddr_in loopback(in_port_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int tcpSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const linger reset{1, 0};
    if (fd >= 0)
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    return fd;
}

[[noreturn]] void fail(const char* what, long at)
{
    std::fprintf(stderr, "socket_holder: %s failed at %ld\n", what, at);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    const long total = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (total < 1)
        fail("argument", 0);

    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < rlim_t(total + 16))
        fail("raising the open-file limit", total);

    const int listener = tcpSocket();
    sockaddr_in a = loopback(0);
    socklen_t n = sizeof(a);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        ::listen(listener, 4096) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        fail("listener", 0);
    long open = 1;
    const long pairs = total / 3;
    for (long i = 0; i < pairs; ++i) {
        const int c = tcpSocket();
        if (c < 0 || ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
            fail("connect", i);
        const int s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        const linger reset{1, 0};
        if (s < 0 || ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset)) != 0)
            fail("accept", i);
        open += 2;
    }
    for (long i = 0; open < total; ++i, ++open) {
        const int u = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in b = loopback(0);
        if (u < 0 || ::bind(u, reinterpret_cast<sockaddr*>(&b), sizeof(b)) != 0)
            fail("udp bind", i);
    }
    std::printf("ready %ld\n", open);
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
