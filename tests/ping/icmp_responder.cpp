// Stand-in for a remote host, run inside a test namespace whose kernel echo replies are
// off: answers ICMP echo requests after a set delay, or never, or with "destination host
// unreachable", and logs every request it sees.
//   icmp_responder reply|silent|unreachable <delay ms> <log file>
// Writes "ready" on standard output once it listens.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{

std::uint16_t checksum(const unsigned char* p, std::size_t n)
{
    std::uint32_t sum = 0;
    // Adds the data as big-endian 16-bit words. An odd last byte is padded with a zero low byte.
    for (; n > 1; p += 2, n -= 2)
        sum += std::uint32_t(p[0] << 8 | p[1]);
    if (n)
        sum += std::uint32_t(p[0]) << 8;
    // Carries are folded back in until the sum fits in 16 bits; the one's complement of that is
    // the checksum. For example, bytes 08 00 00 00 sum to 0x0800 and give 0xF7FF.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

void setChecksum(std::vector<unsigned char>& pkt)
{
    // The checksum is computed over the message with its own field at zero, then stored big-endian
    // in bytes 2–3.
    pkt[2] = pkt[3] = 0;
    const std::uint16_t c = checksum(pkt.data(), pkt.size());
    pkt[2] = static_cast<unsigned char>(c >> 8);
    pkt[3] = static_cast<unsigned char>(c);
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with status 2 and prints nothing.
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    const long delayMs = std::strtol(argv[2], nullptr, 10);
    FILE* log = std::fopen(argv[3], "a");
    const int fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0 || !log) {
        // Prints the errno, which Responder passes on in its error text.
        std::printf("denied %d\n", errno);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<unsigned char> buf(65536);
    for (;;) {
        sockaddr_in src{};
        socklen_t srcLen = sizeof src;
        const ssize_t n = recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&src), &srcLen);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        timespec arrival{};
        // The arrival time is taken before logging, so the delay counts from arrival.
        clock_gettime(CLOCK_MONOTONIC, &arrival);
        // The IPv4 header length is in 32-bit words. Packets too short for an ICMP header, and
        // ICMP messages other than echo requests, are ignored without being logged.
        const std::size_t ihl = std::size_t(buf[0] & 0x0f) * 4;
        if (std::size_t(n) < ihl + 8 || buf[ihl] != 8)
            continue;
        const std::size_t dataSize = std::size_t(n) - ihl - 8;
        std::string hex;
        for (std::size_t i = 0; i < dataSize; ++i) {
            char h[3];
            std::snprintf(h, sizeof h, "%02x", buf[ihl + 8 + i]);
            hex += h;
        }
        const bool dontFragment = buf[6] & 0x40;
        // TTL, TOS and the don't-fragment bit come from the request's IPv4 header.
        std::fprintf(log, "ttl=%u tos=%u df=%d size=%zu data=%s\n", buf[8], buf[1], int(dontFragment),
                     dataSize, hex.c_str());
        // Each line is flushed at once, so requests() sees it while the responder is still
        // running.
        std::fflush(log);
        if (mode == "silent")
            continue;

        timespec due = arrival;
        due.tv_sec += delayMs / 1000;
        due.tv_nsec += (delayMs % 1000) * 1000000;
        if (due.tv_nsec >= 1000000000) {
            due.tv_sec += 1;
            due.tv_nsec -= 1000000000;
        }
        // clock_nanosleep returns the error number itself. Because the deadline is absolute,
        // sleeping again after EINTR does not stretch the delay.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        }

        std::vector<unsigned char> out;
        if (mode == "unreachable") {
            // Type 3 code 1, quoting the request's IP header and first 8 bytes.
            out.assign(8, 0);
            out[0] = 3;
            out[1] = 1;
            out.insert(out.end(), buf.begin(), buf.begin() + long(ihl + 8));
        } else {
            // The reply reuses the request's ICMP message with only the type changed to 0, so
            // identifier, sequence and data are echoed back.
            out.assign(buf.begin() + long(ihl), buf.begin() + n);
            out[0] = 0;
        }
        setChecksum(out);
        // The reply goes back to the sender's address; the kernel writes the IP header.
        sendto(fd, out.data(), out.size(), 0, reinterpret_cast<const sockaddr*>(&src), sizeof src);
    }
}
