// Sends ICMP echo requests for the monitor where unprivileged ping sockets are not
// allowed. It holds the file capability cap_net_raw, opens one raw socket, drops every
// capability and then only answers echo requests read from standard input, one at a time:
//   in:  "<a.b.c.d> <ttl 1..255> <time-out ms 0..32767> <data in hex>\n"
//   out: "<status> <round trip ms> <a.b.c.d of the answering host>\n"
// It writes "ready\n" first, or "denied <errno>\n" and ends when it may not send or cannot
// give its capabilities up. Any local user may run it, so it allows no more than ping
// allows an ordinary user: one echo every 2 ms at most, and the monitor's data sizes.
#include "platform/IcmpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <string>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr std::size_t kMaxLine = 64 + 2 * platform::kMaxHelperEchoData;

// Gives up every capability for good; 0, or the errno of what failed. The result is read
// back: a helper still holding one stops rather than serve.
int dropCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return errno;
    if (syscall(SYS_capset, &header, data) != 0)
        return errno;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errno;
    __user_cap_data_struct held[2]{};
    header = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capget, &header, held) != 0)
        return errno;
    for (const __user_cap_data_struct& d : held)
        if (d.effective || d.permitted || d.inheritable)
            return EPERM;
    return 0;
}

// Sleeps until kHelperEchoIntervalMs after the previous echo left.
void keepPace(timespec& last)
{
    timespec next = last;
    next.tv_nsec += long(platform::kHelperEchoIntervalMs) * 1000000L;
    if (next.tv_nsec >= 1000000000L) {
        next.tv_sec += 1;
        next.tv_nsec -= 1000000000L;
    }
    if (last.tv_sec != 0 || last.tv_nsec != 0)
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    clock_gettime(CLOCK_MONOTONIC, &last);
}

bool writeAll(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseNumber(const std::string& text, long min, long max, int& out)
{
    if (text.empty() || text.size() > 6)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < min || v > max)
        return false;
    out = int(v);
    return true;
}

struct Request {
    std::uint32_t address = 0;
    int ttl = 0;
    int timeoutMs = 0;
    std::vector<unsigned char> data;
};

bool parseRequest(const std::string& line, Request& req)
{
    std::string fields[4];
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? line.find(' ', pos) : line.size();
        if (end == std::string::npos)
            return false;
        fields[i] = line.substr(pos, end - pos);
        pos = end + 1;
    }
    // Every field is plain text: a NUL would hide what follows it from the parsers below.
    if (line.find('\0') != std::string::npos)
        return false;
    in_addr a{};
    if (inet_pton(AF_INET, fields[0].c_str(), &a) != 1)
        return false;
    unsigned char b[4];
    std::memcpy(b, &a, 4);
    req.address = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                  std::uint32_t(b[3]) << 24;
    if (!parseNumber(fields[1], 1, 255, req.ttl) || !parseNumber(fields[2], 0, 32767, req.timeoutMs))
        return false;
    const std::string& hex = fields[3];
    if (hex.size() % 2 || hex.size() / 2 > platform::kMaxHelperEchoData)
        return false;
    req.data.resize(hex.size() / 2);
    for (std::size_t i = 0; i < req.data.size(); ++i) {
        const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        req.data[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return true;
}

} // namespace

int main()
{
    // Nothing of the parent's but the two ends of the pipe.
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    const int sock = platform::icmp::openRawSocket();
    const int openError = errno;
    const int dropError = dropCapabilities();
    if (sock < 0 || dropError != 0) {
        if (sock >= 0)
            close(sock);
        writeAll("denied " + std::to_string(sock < 0 ? openError : dropError) + "\n");
        return 1;
    }
    if (!writeAll("ready\n"))
        return 1;

    std::uint16_t identifier = 0;
    if (getrandom(&identifier, sizeof identifier, 0) != sizeof identifier)
        identifier = static_cast<std::uint16_t>(getpid());
    platform::icmp::keepOnlyIdentifier(sock, identifier);
    std::uint16_t sequence = 0;
    timespec lastEcho{};

    std::string pending;
    char buf[65536];
    for (;;) {
        const std::size_t nl = pending.find('\n');
        if (nl == std::string::npos) {
            if (pending.size() > kMaxLine)
                return 2;
            const ssize_t n = read(0, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return 0; // the monitor has gone
            pending.append(buf, std::size_t(n));
            continue;
        }
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);

        Request req;
        platform::EchoReply r;
        r.status = platform::EchoGeneralFailure;
        if (parseRequest(line, req)) {
            keepPace(lastEcho);
            r = platform::icmp::echoOnRawSocket(sock, req.address, req.data.data(), req.data.size(), req.ttl,
                                                req.timeoutMs, identifier, ++sequence);
        }
        char from[16];
        platform::icmp::formatAddress(r.from, from);
        if (!writeAll(std::to_string(r.status) + ' ' + std::to_string(r.roundTripMs) + ' ' + from + '\n'))
            return 0;
    }
}
