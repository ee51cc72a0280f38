// CPU time of the monitor's real ping cycle (the Enter path of the main window, echoes to
// 127.0.0.1, graph drawn and shown) beside the system's ping at the same interval, at the same
// time: on an X server of its own (Xvfb), then offscreen.
#include "Norvane/frmMain.h"
#include "support/TrayDesktop.h"
#include "ui/Events.h"
#include "ui/TextBox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace
{

struct Result {
    long echoes = 0;
    double cpuMs = 0; // user + system over the whole run
    double wallMs = 0;
    std::vector<double> echoUs; // CPU of single echoes (ours: every one; ping's: see below)
    // Ours again, split by what the graph did: a new segment only, or the whole graph scrolled.
    std::vector<double> fillUs;
    std::vector<double> scrollUs;
    // Of each of ours, the echo alone (the call that sends it and reads the answer).
    std::vector<double> pingOnlyUs;
    // The same phases as sums: CPU and wall time, for the share of a core while in that phase.
    double fillCpuUs = 0, fillWallUs = 0, scrollCpuUs = 0, scrollWallUs = 0;
    // What the X server spent meanwhile showing our window (0 offscreen), all and by phase.
    double serverCpuMs = 0, serverFillUs = 0, serverScrollUs = 0;
};

double cpuMs(const rusage& ru)
{
    return ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3 + ru.ru_stime.tv_sec * 1e3 +
           ru.ru_stime.tv_usec / 1e3;
}

// The whole process: on X the toolkit reads the connection on a thread of its own.
std::int64_t processCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The echo runs on the thread of the cycle: its own clock leaves the X connection's thread out.
std::int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t wallNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The scheduler's account of another process: CPU time (ns) and how many times it has run.
class SchedStat
{
public:
    SchedStat() = default;
    explicit SchedStat(qint64 pid)
    {
        if (pid > 0)
            m_fd = ::open(QByteArray("/proc/" + QByteArray::number(pid) + "/schedstat").constData(),
                          O_RDONLY | O_CLOEXEC);
    }
    ~SchedStat()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SchedStat(const SchedStat&) = delete;
    SchedStat& operator=(const SchedStat&) = delete;
    SchedStat(SchedStat&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    SchedStat& operator=(SchedStat&& o) noexcept
    {
        std::swap(m_fd, o.m_fd);
        return *this;
    }

    bool read(long long& cpuNs, long long& runs) const
    {
        char buf[128];
        const ssize_t n = m_fd >= 0 ? pread(m_fd, buf, sizeof buf - 1, 0) : -1;
        if (n <= 0)
            return false;
        buf[n] = 0;
        char* end = nullptr;
        cpuNs = std::strtoll(buf, &end, 10);
        std::strtoll(end, &end, 10); // time spent waiting to run
        runs = std::strtoll(end, nullptr, 10);
        return true;
    }

private:
    int m_fd = -1;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A fresh settings file: no saved address, so showing the window starts nothing by itself.
bool writeSettings(const QString& folder)
{
    QFile ini(folder + QStringLiteral("/config.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ini.write("[General]\r\nIPfix=1\r\n[Ping]\r\nAdresse=\r\n");
    return true;
}

// The system's ping, started beside the cycle: same interval, same length, same address.
class PeerPing
{
public:
    PeerPing(int delayMs, int seconds)
    {
        const QByteArray out = QFile::encodeName(m_dir.filePath(QStringLiteral("ping.txt")));
        const QByteArray interval = QByteArray::number(delayMs / 1000.0, 'f', 3);
        const QByteArray deadline = QByteArray::number(seconds);
        const char* argv[] = {
            "ping", "-q", "-n", "-i", interval.constData(), "-w", deadline.constData(), "127.0.0.1", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        m_wall.start();
        if (posix_spawnp(&m_pid, "ping", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            std::fprintf(stderr, "ping could not be started\n");
            m_pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        m_stat = SchedStat(m_pid);
    }

    // The scheduler's account of ping: CPU time (ns) and how many times it has run. Ping
    // runs once per echo, so an interval in which it ran exactly once holds one echo.
    void sample()
    {
        long long cpu = 0, runs = 0;
        if (!m_stat.read(cpu, runs)) {
            m_have = false;
            return;
        }
        if (m_have && runs - m_runs == 1)
            m_echoUs.push_back((cpu - m_cpu) / 1000.0);
        m_cpu = cpu;
        m_runs = runs;
        m_have = true;
    }

    Result finish()
    {
        Result r;
        r.echoUs = std::move(m_echoUs);
        if (m_pid <= 0)
            return r;
        int status = 0;
        rusage ru{};
        wait4(m_pid, &status, 0, &ru);
        r.wallMs = double(m_wall.elapsed());
        r.cpuMs = cpuMs(ru);
        QFile f(m_dir.filePath(QStringLiteral("ping.txt")));
        if (f.open(QIODevice::ReadOnly)) {
            const QRegularExpression sent(QStringLiteral("(\\d+) packets transmitted"));
            const auto m = sent.match(QString::fromLocal8Bit(f.readAll()));
            if (m.hasMatch())
                r.echoes = m.captured(1).toLong();
        }
        return r;
    }

private:
    QTemporaryDir m_dir;
    QElapsedTimer m_wall;
    pid_t m_pid = 0;
    SchedStat m_stat;
    bool m_have = false;
    long long m_cpu = 0;
    long long m_runs = 0;
    std::vector<double> m_echoUs;
};

struct Round {
    Result ours;
    Result peer;
};

// Both tools at once, so that they meet the same machine. Each of our echoes starts with a
// sample of both: our cycle's CPU from one echo to the next, and ping's over the same span.
// `server` is the X server showing the window, if any.
Round runRound(int delayMs, int seconds, bool tray, qint64 serverPid)
{
    Round round;
    if (!writeSettings(qEnvironmentVariable("NORVANE_PROGRAM_DIR"))) {
        std::fprintf(stderr, "no temporary program folder\n");
        return round;
    }
    auto* win = new frmMain();
    win->load();
    win->show();
    // The first painting of the window (skin, fonts) is not part of the cycle's cost.
    ui::waitFor(500);
    win->cConfig->Delay = delayMs;
    win->txtIP->setText(QStringLiteral("127.0.0.1"));
    if (tray) {
        // Minimised into the notification area: hidden, 10 ms between echoes.
        win->setWindowState(Qt::WindowMinimized);
        const std::uint32_t give = 5000;
        ui::waitFor(int(give), [win] { return win->isParkedInTray(); });
        if (!win->isParkedInTray())
            std::fprintf(stderr, "the window did not go to the tray\n");
    }

    const SchedStat server(serverPid);
    long long serverStart = 0, serverPrevious = 0, runs = 0;
    server.read(serverStart, runs);
    PeerPing peer(delayMs, seconds);
    Result& r = round.ours;
    std::int64_t sampling = 0; // our CPU spent taking the samples, left out of our figures
    std::int64_t previous = -1, previousWall = 0;
    bool scrolling = false; // whether the echo now running will scroll the graph
    const auto realPing = win->pingHost;
    win->pingHost = [&](qint32 size, qint32 ttl) {
        const std::int64_t before = processCpuNs();
        const std::int64_t wall = wallNs();
        peer.sample();
        long long serverNow = 0;
        server.read(serverNow, runs);
        const std::int64_t after = processCpuNs();
        sampling += after - before;
        if (previous >= 0) {
            const double us = (before - previous) / 1000.0;
            const double wallUs = (wall - previousWall) / 1000.0;
            const double serverUs = (serverNow - serverPrevious) / 1000.0;
            r.echoUs.push_back(us);
            (scrolling ? r.scrollUs : r.fillUs).push_back(us);
            (scrolling ? r.scrollCpuUs : r.fillCpuUs) += us;
            (scrolling ? r.scrollWallUs : r.fillWallUs) += wallUs;
            (scrolling ? r.serverScrollUs : r.serverFillUs) += serverUs;
        }
        previous = after;
        previousWall = wall;
        serverPrevious = serverNow;
        scrolling = win->graph.PointCount >= win->cConfig->NbPing - 1;
        ++r.echoes;
        const std::int64_t pingStart = threadCpuNs();
        QString result = realPing(size, ttl);
        const std::int64_t pingEnd = threadCpuNs();
        r.pingOnlyUs.push_back((pingEnd - pingStart) / 1000.0);
        // The second clock reading is a sample too, left out of the whole run and of this echo.
        const std::int64_t reading = threadCpuNs() - pingEnd;
        sampling += reading;
        previous += reading;
        return result;
    };
    QTimer::singleShot(seconds * 1000, win, [win] { win->stopPing(); });
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer wall;
    wall.start();
    int enter = 13;
    win->Form_KeyPress(enter); // returns when the cycle stops
    r.wallMs = double(wall.elapsed());
    getrusage(RUSAGE_SELF, &after);
    long long serverEnd = 0;
    if (server.read(serverEnd, runs))
        r.serverCpuMs = (serverEnd - serverStart) / 1e6;
    r.cpuMs = cpuMs(after) - cpuMs(before) - sampling / 1e6;
    delete win;
    round.peer = peer.finish();
    return round;
}

double share(double cpu, double wall)
{
    return wall > 0 ? 100.0 * cpu / wall : 0.0;
}

void print(const char* who, const char* where, int delay, const Result& r)
{
    const double perEcho = r.echoes ? r.cpuMs * 1000.0 / r.echoes : 0;
    std::printf(
        "%-8s %-9s delay %4d ms: %6ld echoes in %5.1f s, CPU %7.1f ms = %5.2f %% of one core, %7.1f us "
        "per echo; one echo: median %6.1f us (%zu measured)\n",
        who, where, delay, r.echoes, r.wallMs / 1000.0, r.cpuMs, share(r.cpuMs, r.wallMs), perEcho,
        median(r.echoUs), r.echoUs.size());
    auto phase = [&](const char* name, const std::vector<double>& us, double cpu, double wall) {
        if (us.empty())
            return;
        std::printf("%-8s %-9s delay %4d ms:   graph %-9s %4zu echoes, median %6.1f us, mean %7.1f us = "
                    "%5.2f %% of one core\n",
                    who, where, delay, name, us.size(), median(us), cpu / double(us.size()),
                    share(cpu, wall));
    };
    if (!r.pingOnlyUs.empty())
        std::printf("%-8s %-9s delay %4d ms:   the echo alone: median %6.1f us\n", who, where, delay,
                    median(r.pingOnlyUs));
    phase("filling", r.fillUs, r.fillCpuUs, r.fillWallUs);
    phase("scrolling", r.scrollUs, r.scrollCpuUs, r.scrollWallUs);
    if (r.serverCpuMs > 0)
        std::printf(
            "%-8s %-9s delay %4d ms: X server showing it: CPU %7.1f ms = %5.2f %% of one core, %6.1f us "
            "per echo (filling %6.1f, scrolling %6.1f)\n",
            who, where, delay, r.serverCpuMs, share(r.serverCpuMs, r.wallMs),
            r.echoes ? r.serverCpuMs * 1000.0 / r.echoes : 0.0,
            r.fillUs.empty() ? 0.0 : r.serverFillUs / double(r.fillUs.size()),
            r.scrollUs.empty() ? 0.0 : r.serverScrollUs / double(r.scrollUs.size()));
}

void summary(const char* where, int delay, const std::vector<Round>& rounds)
{
    std::vector<double> oursTotal, peerTotal, oursEcho, peerEcho, oursFill, oursScroll;
    double fillCpu = 0, fillWall = 0, scrollCpu = 0, scrollWall = 0;
    double oursWallPerEcho = 0;
    long oursEchoes = 0;
    for (const Round& round : rounds) {
        if (round.ours.echoes > 0)
            oursTotal.push_back(round.ours.cpuMs * 1000.0 / round.ours.echoes);
        if (round.peer.echoes > 0)
            peerTotal.push_back(round.peer.cpuMs * 1000.0 / round.peer.echoes);
        oursEcho.insert(oursEcho.end(), round.ours.echoUs.begin(), round.ours.echoUs.end());
        peerEcho.insert(peerEcho.end(), round.peer.echoUs.begin(), round.peer.echoUs.end());
        oursFill.insert(oursFill.end(), round.ours.fillUs.begin(), round.ours.fillUs.end());
        oursScroll.insert(oursScroll.end(), round.ours.scrollUs.begin(), round.ours.scrollUs.end());
        fillCpu += round.ours.fillCpuUs;
        fillWall += round.ours.fillWallUs;
        scrollCpu += round.ours.scrollCpuUs;
        scrollWall += round.ours.scrollWallUs;
        oursWallPerEcho += round.ours.wallMs * 1000.0;
        oursEchoes += round.ours.echoes;
    }
    if (oursEchoes > 0)
        oursWallPerEcho /= double(oursEchoes);
    const double mine = median(oursTotal), theirs = median(peerTotal);
    if (mine > 0 && theirs > 0)
        std::printf("%s, delay %d ms, whole runs (median of rounds): Norvane %.1f us per echo, ping %.1f us, "
                    "%.2f x ping's\n",
                    where, delay, mine, theirs, mine / theirs);
    const double myEcho = median(oursEcho), theirEcho = median(peerEcho);
    if (myEcho > 0 && theirEcho > 0 && oursWallPerEcho > 0)
        std::printf("%s, delay %d ms, one echo (median of all): Norvane %.1f us = %.2f %% of one core, ping "
                    "%.1f us, %.2f x ping's\n",
                    where, delay, myEcho, share(myEcho, oursWallPerEcho), theirEcho, myEcho / theirEcho);
    if (theirEcho > 0 && !oursFill.empty() && !oursScroll.empty())
        std::printf(
            "%s, delay %d ms, one echo by phase: graph filling %.1f us = %.2f x ping's (%.2f %% of one "
            "core over the phase), graph scrolling %.1f us = %.2f x ping's (%.2f %% of one core)\n",
            where, delay, median(oursFill), median(oursFill) / theirEcho, share(fillCpu, fillWall),
            median(oursScroll), median(oursScroll) / theirEcho, share(scrollCpu, scrollWall));
    std::fflush(stdout);
}

// Runs this benchmark again, as a child, on one platform; its output goes to ours.
int runOn(const char* self, const QStringList& arguments, const char* platform)
{
    std::vector<QByteArray> args{QByteArray(self)};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    args.push_back("--platform");
    args.push_back(platform);
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Which platform: "xcb" (an X server of our own), "offscreen", or both one after the other.
    QByteArray platform = "both";
    bool tray = false;
    QStringList forwarded;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--platform" && i + 1 < argc)
            platform = argv[++i];
        else if (a.startsWith("--platform="))
            platform = a.mid(int(sizeof "--platform=") - 1);
        else {
            tray = tray || a == "--tray";
            forwarded << QString::fromLocal8Bit(a);
        }
    }
    if (tray)
        platform = "xcb";
    if (platform == "both") {
        std::fflush(stdout);
        const int x = runOn(argv[0], forwarded, "xcb");
        const int offscreen = runOn(argv[0], forwarded, "offscreen");
        return x != 0 ? x : offscreen;
    }
    if (platform != "xcb" && platform != "offscreen") {
        std::fprintf(stderr, "--platform: xcb, offscreen or both\n");
        return 2;
    }

    QTemporaryDir folder;
    qputenv("NORVANE_PROGRAM_DIR", QFile::encodeName(folder.path()));
    qputenv("NORVANE_SITE_HOST", "127.0.0.1:1"); // nothing listens: the address query fails at once

    // A desktop of our own, as a person has one: X server, window manager and tray.
    testsupport::TrayDesktop desktop;
    if (platform == "xcb") {
        if (!desktop.start()) {
            std::fprintf(stderr, "no X desktop: %s\n", qPrintable(desktop.reason()));
            return 1;
        }
        qputenv("DISPLAY", desktop.display().toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    qputenv("QT_QPA_PLATFORM", platform);

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of each run."),
                                     QStringLiteral("s"), QStringLiteral("30"));
    QCommandLineOption delaysOption(QStringLiteral("delays"), QStringLiteral("Delays to measure, in ms."),
                                    QStringLiteral("list"), QStringLiteral("100,10"));
    QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Runs per delay."),
                                    QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption platformOption(QStringLiteral("platform"),
                                      QStringLiteral("xcb (an X server of its own), offscreen, or both (the "
                                                     "default, one after the other)."),
                                      QStringLiteral("name"), QStringLiteral("both"));
    parser.addOption(secondsOption);
    parser.addOption(delaysOption);
    parser.addOption(roundsOption);
    parser.addOption(platformOption);
    QCommandLineOption trayOption(
        QStringLiteral("tray"),
        QStringLiteral("The window sits in the notification area (a desktop of its own "
                       "under Xvfb); the cycle then waits 10 ms."));
    parser.addOption(trayOption);
    parser.process(app);
    const int seconds = qMax(1, parser.value(secondsOption).toInt());
    const int rounds = qMax(1, parser.value(roundsOption).toInt());
    const char* where = tray ? "tray" : platform == "xcb" ? "Xvfb" : "offscreen";
    const qint64 serverPid = platform == "xcb" ? desktop.serverPid() : 0;

    const QString delays = tray ? QStringLiteral("10") : parser.value(delaysOption);
    for (const QString& d : delays.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int delay = d.toInt();
        std::vector<Round> all;
        for (int i = 0; i < rounds; ++i) {
            all.push_back(runRound(delay, seconds, tray, serverPid));
            print("Norvane", where, delay, all.back().ours);
            print("ping", where, delay, all.back().peer);
            std::fflush(stdout);
        }
        summary(where, delay, all);
    }
    return 0;
}
