/*
 * Runs the ICMP helper as a child process and trades one text line each way with it per echo.
 * start spawns it with both its standard input and output on one end of a Unix socket pair and
 * waits for "ready". echo writes a request and reads the result through readLine, which keeps any
 * bytes past a newline in m_pending for the next call. end closes the socket, kills and reaps the
 * child and clears that buffer. m_retryAt throttles restarts after a failed start.
 */
#include "platform/IcmpHelper.h"

#include "platform/Clock.h"
#include "platform/Files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <QFile>
#include <QFileInfo>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the helper inherits this process's environment.
extern char** environ;

namespace platform
{

namespace
{

// How long the helper may take beyond the echo's own time-out before it counts as stuck.
constexpr int kGraceMs = 2000;
constexpr qsizetype kMaxLine = 256;

// Once per process, on the terminal: the window only shows failed echoes, not why they fail.
void sayWhyNoEcho(const QString& helper, bool denied)
{
    static bool said = false;
    if (said)
        return;
    said = true;
    const QString grant = QFileInfo(helper).absolutePath() + QStringLiteral("/grant-icmp.sh");
    const QString line =
        denied ? QStringLiteral("Aucun écho ICMP ne peut partir : %1 n'a pas la capacité cap_net_raw "
                                "(bash %2 la lui donne).\n")
                     .arg(helper, grant)
               : QStringLiteral("Aucun écho ICMP ne peut partir : %1 ne démarre pas.\n").arg(helper);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

IcmpHelper& IcmpHelper::instance()
{
    static IcmpHelper helper;
    return helper;
}

IcmpHelper::~IcmpHelper()
{
    end();
}

QString IcmpHelper::helperPath()
{
    const QString forced = qEnvironmentVariable("NORVANE_ICMP_HELPER");
    if (!forced.isEmpty())
        return forced;
    return programFolder() + QStringLiteral("/icmp-helper");
}

bool IcmpHelper::start()
{
    // end comes first so no earlier child or leftover bytes survive. m_retryAt is set before any
    // attempt, so every failure below keeps new starts away for kRetryMs; only success resets it.
    end();
    if (monotonicMs() < m_retryAt)
        return false;
    m_retryAt = monotonicMs() + kRetryMs;
    const QByteArray path = QFile::encodeName(helperPath());
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) < 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // sv[0] and sv[1] are close-on-exec, but dup2 onto 0 and 1 clears that flag, so the child
    // keeps only sv[1], as its stdin and stdout.
    posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sv[1]);
    if (rc != 0) {
        ::close(sv[0]);
        sayWhyNoEcho(helperPath(), false);
        return false;
    }
    m_fd = sv[0];
    m_pid = pid;
    QByteArray line;
    if (!readLine(line, kGraceMs) || line != "ready") {
        end();
        // The "denied" reply is told apart from a helper that exited, was silent or said something
        // else.
        sayWhyNoEcho(helperPath(), line.startsWith("denied"));
        return false;
    }
    m_retryAt = 0;
    return true;
}

void IcmpHelper::stop()
{
    end();
    m_retryAt = 0;
}

void IcmpHelper::end()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Retried on EINTR so the killed child is always reaped.
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = 0;
}

bool IcmpHelper::readLine(QByteArray& line, int timeoutMs)
{
    const std::int64_t deadline = monotonicMs() + timeoutMs;
    for (;;) {
        const qsizetype nl = m_pending.indexOf('\n');
        if (nl >= 0) {
            line = m_pending.left(nl);
            m_pending.remove(0, nl + 1);
            return true;
        }
        // More than kMaxLine bytes without a newline is treated as a broken helper.
        if (m_pending.size() > kMaxLine)
            return false;
        const std::int64_t left = deadline - monotonicMs();
        if (left <= 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        // left is recomputed on each pass, so an EINTR or an empty read never stretches the wait
        // past the deadline.
        const int rc = poll(&p, 1, int(left));
        if (rc < 0 && errno != EINTR)
            return false;
        if (rc <= 0)
            continue;
        char buf[256];
        const ssize_t n = recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0)
            return false;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        m_pending.append(buf, n);
    }
}

EchoReply IcmpHelper::echo(std::uint32_t address, const QByteArray& data, int ttl, int timeoutMs)
{
    EchoReply r;
    r.status = EchoGeneralFailure;
    char target[16];
    icmp::formatAddress(address, target);
    QByteArray request = QByteArray(target) + ' ' + QByteArray::number(ttl) + ' ' +
                         QByteArray::number(timeoutMs) + ' ' + data.toHex() + '\n';

    // A helper that ended since the last echo is started again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_fd < 0 && !start())
            return r;
        qsizetype sent = 0;
        while (sent < request.size()) {
            const ssize_t n =
                ::send(m_fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += n;
        }
        // A short send ends this helper; the second pass starts a fresh one. A second short send
        // leaves the loop with general failure.
        if (sent < request.size()) {
            end();
            continue;
        }
        QByteArray line;
        // The helper gets the echo's own time-out plus kGraceMs to answer.
        if (!readLine(line, timeoutMs + kGraceMs)) {
            end();
            return r;
        }
        unsigned status = 0, rtt = 0, a = 0, b = 0, c = 0, d = 0;
        // A reply that cannot be parsed also ends the helper, so its late output cannot be taken
        // as the answer to the next request.
        if (std::sscanf(line.constData(), "%u %u %u.%u.%u.%u", &status, &rtt, &a, &b, &c, &d) != 6 ||
            a > 255 || b > 255 || c > 255 || d > 255) {
            end();
            return r;
        }
        r.status = status;
        r.roundTripMs = rtt;
        r.from = a | b << 8 | c << 16 | d << 24;
        return r;
    }
    return r;
}

} // namespace platform
