// CPU time of the monitor's real ping cycle (the Enter path of the main window, echoes to
// 127.0.0.1, graph drawn) beside the system's ping at the same interval, in the same run.
#include "Norvane/frmMain.h"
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
    double cpuMs = 0;
    double wallMs = 0;
};

double cpuMs(const rusage& ru)
{
    return ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3 + ru.ru_stime.tv_sec * 1e3 +
           ru.ru_stime.tv_usec / 1e3;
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

Result runMonitor(int delayMs, int seconds)
{
    if (!writeSettings(qEnvironmentVariable("NORVANE_PROGRAM_DIR"))) {
        std::fprintf(stderr, "no temporary program folder\n");
        return {};
    }
    auto* win = new frmMain();
    win->load();
    win->show();
    // The first painting of the window (skin, fonts) is not part of the cycle's cost.
    ui::waitFor(500);
    win->cConfig->Delay = delayMs;
    win->txtIP->setText(QStringLiteral("127.0.0.1"));
    Result r;
    const auto realPing = win->pingHost;
    win->pingHost = [&](qint32 size, qint32 ttl) {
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
    r.cpuMs = cpuMs(after) - cpuMs(before);
    delete win;
    return r;
}

Result runPing(int delayMs, int seconds)
{
    Result r;
    QTemporaryDir dir;
    const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("ping.txt")));
    const QByteArray interval = QByteArray::number(delayMs / 1000.0, 'f', 3);
    const QByteArray deadline = QByteArray::number(seconds);
    const char* argv[] = {"ping",      "-q",   "-n", "-i", interval.constData(), "-w", deadline.constData(),
                          "127.0.0.1", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    QElapsedTimer wall;
    wall.start();
    if (posix_spawnp(&pid, "ping", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        std::fprintf(stderr, "ping could not be started\n");
        return r;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.wallMs = double(wall.elapsed());
    r.cpuMs = cpuMs(ru);
    QFile f(QString::fromLocal8Bit(out));
    if (f.open(QIODevice::ReadOnly)) {
        const QRegularExpression sent(QStringLiteral("(\\d+) packets transmitted"));
        const auto m = sent.match(QString::fromLocal8Bit(f.readAll()));
        if (m.hasMatch())
            r.echoes = m.captured(1).toLong();
    }
    return r;
}

void print(const char* who, int delay, const Result& r)
{
    const double perEcho = r.echoes ? r.cpuMs * 1000.0 / r.echoes : 0;
    std::printf(
        "%-8s delay %4d ms: %6ld echoes in %6.1f s, CPU %8.1f ms = %5.2f %% of one core, %7.1f us per echo\n",
        who, delay, r.echoes, r.wallMs / 1000.0, r.cpuMs, r.wallMs > 0 ? 100.0 * r.cpuMs / r.wallMs : 0.0,
        perEcho);
}

double medianPerEcho(std::vector<Result> runs)
{
    std::vector<double> perEcho;
    for (const Result& r : runs)
        if (r.echoes > 0)
            perEcho.push_back(r.cpuMs * 1000.0 / r.echoes);
    if (perEcho.empty())
        return 0;
    std::sort(perEcho.begin(), perEcho.end());
    const std::size_t n = perEcho.size();
    return n % 2 ? perEcho[n / 2] : (perEcho[n / 2 - 1] + perEcho[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    qputenv("NORVANE_PROGRAM_DIR", QFile::encodeName(folder.path()));
    qputenv("NORVANE_SITE_HOST", "127.0.0.1:1"); // nothing listens: the address query fails at once

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of each run."),
                                     QStringLiteral("s"), QStringLiteral("30"));
    QCommandLineOption delaysOption(QStringLiteral("delays"), QStringLiteral("Delays to measure, in ms."),
                                    QStringLiteral("list"), QStringLiteral("100,10"));
    QCommandLineOption roundsOption(
        QStringLiteral("rounds"),
        QStringLiteral("Runs of each tool per delay, taken in turn; the median is kept."),
        QStringLiteral("n"), QStringLiteral("1"));
    parser.addOption(secondsOption);
    parser.addOption(delaysOption);
    parser.addOption(roundsOption);
    parser.process(app);
    const int seconds = qMax(1, parser.value(secondsOption).toInt());
    const int rounds = qMax(1, parser.value(roundsOption).toInt());

    for (const QString& d : parser.value(delaysOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int delay = d.toInt();
        // In turn, so that both tools meet the same load on a busy machine.
        std::vector<Result> ours, peer;
        for (int i = 0; i < rounds; ++i) {
            ours.push_back(runMonitor(delay, seconds));
            peer.push_back(runPing(delay, seconds));
            print("Norvane", delay, ours.back());
            print("ping", delay, peer.back());
            std::fflush(stdout);
        }
        const double mine = medianPerEcho(ours);
        const double theirs = medianPerEcho(peer);
        if (mine > 0 && theirs > 0)
            std::printf("delay %d ms, median CPU per echo: Norvane %.1f us, ping %.1f us, %.2f x ping's\n",
                        delay, mine, theirs, mine / theirs);
        std::fflush(stdout);
    }
    return 0;
}
