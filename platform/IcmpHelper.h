#pragma once
#include "platform/IcmpSocket.h"

#include <cstdint>
#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace platform
{

// Client of the ICMP helper program: a small program of the program folder, without Qt,
// that holds only the file capability cap_net_raw. It is started at the first echo and
// kept; each request goes in over a socket pair and its result comes back, one at a time.
// Request line:  "<a.b.c.d> <ttl> <timeout ms> <data in hex>\n"
// Result line:   "<status> <round trip ms> <a.b.c.d>\n"
// At start the helper writes "ready\n", or "denied <errno>\n" when it may not send. The first
// helper that is denied or does not start is named once on the terminal, with the way out.
class IcmpHelper
{
public:
    static IcmpHelper& instance();

    // A helper that cannot start (missing, or refused its capability) is tried again only
    // after kRetryMs: until then echoes fail at once instead of starting a process each.
    EchoReply echo(std::uint32_t address, const QByteArray& data, int ttl, int timeoutMs);
    // Ends the helper; the next echo starts it again at once.
    void stop();

    static constexpr int kRetryMs = 5000;

    // The helper's file: NORVANE_ICMP_HELPER, else "icmp-helper" in the program folder.
    static QString helperPath();

    ~IcmpHelper();

private:
    IcmpHelper() = default;
    bool start();
    void end();
    bool readLine(QByteArray& line, int timeoutMs);

    int m_fd = -1;
    pid_t m_pid = 0;
    QByteArray m_pending;
    std::int64_t m_retryAt = 0; // monotonic ms before which no start is tried
};

} // namespace platform
