// CPU time of the monitor's real ping cycle (the Enter path of the main window, echoes to
// 127.0.0.1, graph drawn) beside the system's ping at the same interval, at the same time.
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
};

double cpuMs(const rusage& ru)
{
    return ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3 + ru.ru_stime.tv_sec * 1e3 +
           ru.ru_stime.tv_usec / 1e3;
}

std::int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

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
        if (m_pid > 0)
            m_stat = ::open(QByteArray("/proc/" + QByteArray::number(m_pid) + "/schedstat").constData(),
                            O_RDONLY | O_CLOEXEC);
    }

    ~PeerPing()
    {
        if (m_stat >= 0)
            ::close(m_stat);
    }

    // The scheduler's account of ping: CPU time (ns) and how many times it has run. Ping
    // runs once per echo, so an interval in which it ran exactly once holds one echo.
    void sample()
    {
        char buf[128];
        const ssize_t n = m_stat >= 0 ? pread(m_stat, buf, sizeof buf - 1, 0) : -1;
        if (n <= 0) {
            m_have = false;
            return;
        }
        buf[n] = 0;
        char* end = nullptr;
        const long long cpu = std::strtoll(buf, &end, 10);
        std::strtoll(end, &end, 10); // time spent waiting to run
        const long long runs = std::strtoll(end, nullptr, 10);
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
    int m_stat = -1;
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
Round runRound(int delayMs, int seconds, bool tray)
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

    PeerPing peer(delayMs, seconds);
    Result& r = round.ours;
    std::int64_t sampling = 0; // our CPU spent taking the samples, left out of our figures
    std::int64_t previous = -1;
    bool scrolling = false; // whether the echo now running will scroll the graph
    const auto realPing = win->pingHost;
    win->pingHost = [&](qint32 size, qint32 ttl) {
        const std::int64_t before = threadCpuNs();
        peer.sample();
        const std::int64_t after = threadCpuNs();
        sampling += after - before;
        if (previous >= 0) {
            const double us = (before - previous) / 1000.0;
            r.echoUs.push_back(us);
            (scrolling ? r.scrollUs : r.fillUs).push_back(us);
        }
        previous = after;
        scrolling = win->PointCount >= win->cConfig->NbPing - 1;
        ++r.echoes;
        return realPing(size, ttl);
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
    r.cpuMs = cpuMs(after) - cpuMs(before) - sampling / 1e6;
    delete win;
    round.peer = peer.finish();
    return round;
}

void print(const char* who, int delay, const Result& r)
{
    const double perEcho = r.echoes ? r.cpuMs * 1000.0 / r.echoes : 0;
    std::printf("%-8s delay %4d ms: %6ld echoes in %5.1f s, CPU %7.1f ms = %5.2f %% of one core, %7.1f us "
                "per echo; one echo: median %6.1f us (%zu measured)\n",
                who, delay, r.echoes, r.wallMs / 1000.0, r.cpuMs,
                r.wallMs > 0 ? 100.0 * r.cpuMs / r.wallMs : 0.0, perEcho, median(r.echoUs), r.echoUs.size());
    if (!r.fillUs.empty() || !r.scrollUs.empty())
        std::printf("%-8s delay %4d ms: one echo while the graph fills: median %6.1f us (%zu), once it "
                    "scrolls: median %6.1f us (%zu)\n",
                    who, delay, median(r.fillUs), r.fillUs.size(), median(r.scrollUs), r.scrollUs.size());
}

void summary(int delay, const std::vector<Round>& rounds)
{
    std::vector<double> oursTotal, peerTotal, oursEcho, peerEcho, oursFill, oursScroll;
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
        oursWallPerEcho += round.ours.wallMs * 1000.0;
        oursEchoes += round.ours.echoes;
    }
    if (oursEchoes > 0)
        oursWallPerEcho /= double(oursEchoes);
    const double mine = median(oursTotal), theirs = median(peerTotal);
    if (mine > 0 && theirs > 0)
        std::printf("delay %d ms, whole runs (median of rounds): Norvane %.1f us per echo, ping %.1f us, "
                    "%.2f x ping's\n",
                    delay, mine, theirs, mine / theirs);
    const double myEcho = median(oursEcho), theirEcho = median(peerEcho);
    if (myEcho > 0 && theirEcho > 0 && oursWallPerEcho > 0)
        std::printf(
            "delay %d ms, one echo (median of all): Norvane %.1f us = %.2f %% of one core, ping %.1f us, "
            "%.2f x ping's\n",
            delay, myEcho, 100.0 * myEcho / oursWallPerEcho, theirEcho, myEcho / theirEcho);
    if (theirEcho > 0 && !oursFill.empty() && !oursScroll.empty())
        std::printf("delay %d ms, one echo by phase: graph filling %.1f us = %.2f x ping's, graph scrolling "
                    "%.1f us = %.2f x ping's\n",
                    delay, median(oursFill), median(oursFill) / theirEcho, median(oursScroll),
                    median(oursScroll) / theirEcho);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    qputenv("NORVANE_PROGRAM_DIR", QFile::encodeName(folder.path()));
    qputenv("NORVANE_SITE_HOST", "127.0.0.1:1"); // nothing listens: the address query fails at once

    // The tray needs a desktop: X server, window manager and tray of our own.
    testsupport::TrayDesktop desktop;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--tray") {
            if (!desktop.start()) {
                std::fprintf(stderr, "no tray desktop: %s\n", qPrintable(desktop.reason()));
                return 1;
            }
            qputenv("DISPLAY", desktop.display().toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "xcb");
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        }

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of each run."),
                                     QStringLiteral("s"), QStringLiteral("30"));
    QCommandLineOption delaysOption(QStringLiteral("delays"), QStringLiteral("Delays to measure, in ms."),
                                    QStringLiteral("list"), QStringLiteral("100,10"));
    QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Runs per delay."),
                                    QStringLiteral("n"), QStringLiteral("1"));
    parser.addOption(secondsOption);
    parser.addOption(delaysOption);
    parser.addOption(roundsOption);
    QCommandLineOption trayOption(QStringLiteral("tray"),
                                  QStringLiteral("The window sits in the notification area (a desktop of its own "
                                                 "under Xvfb); the cycle then waits 10 ms."));
    parser.addOption(trayOption);
    parser.process(app);
    const int seconds = qMax(1, parser.value(secondsOption).toInt());
    const int rounds = qMax(1, parser.value(roundsOption).toInt());
    const bool tray = parser.isSet(trayOption);

    const QString delays = tray ? QStringLiteral("10") : parser.value(delaysOption);
    for (const QString& d : delays.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int delay = d.toInt();
        std::vector<Round> all;
        for (int i = 0; i < rounds; ++i) {
            all.push_back(runRound(delay, seconds, tray));
            print("Norvane", delay, all.back().ours);
            print("ping", delay, all.back().peer);
            std::fflush(stdout);
        }
        summary(delay, all);
    }
    return 0;
}
