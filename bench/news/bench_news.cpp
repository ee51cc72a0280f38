// Time from the start of "ombrel.exe" to the first paint of the news page, and the memory
// of its processes with the page shown, side by side with `chromium --headless` loading the
// same page from the same nginx on loopback in the same run.
//
// The page reports to this program twice, each by one request to a small listener here:
// when its script first runs ("parsed": the page has arrived) and when the browser records
// its first contentful paint ("painted"). Both browsers get the same page and the same
// listener, so the figures compare like with like.
#include "support/NginxPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace
{

// Answers the page's reports and notes when each came, from the start of the current run.
class Reports : public QObject
{
public:
    // Listens on the loopback address on a free port; each connection is answered whenever data
    // arrives on it.
    Reports()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every connection pending at this signal.
            while (QTcpSocket* s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Points at the clock of the coming run and forgets the reports of the last one; the caller
    // starts the clock.
    void restart(const QElapsedTimer* clock)
    {
        m_clock = clock;
        m_at.clear();
    }
    // Milliseconds from the clock's start to the report, or -1 when the report has not come.
    double at(const QByteArray& what) const
    {
        const auto it = m_at.find(what);
        return it == m_at.end() ? -1 : it->second;
    }

private:
    void answer(QTcpSocket* s)
    {
        // The request line, such as "GET /painted HTTP/1.1"; only the first report of each kind in
        // a run is timed, and nothing is timed before restart has given a clock.
        const QByteArray line = s->readAll().split('\n').value(0);
        for (const QByteArray& what : {QByteArrayLiteral("parsed"), QByteArrayLiteral("painted")})
            if (line.contains("/" + what) && m_clock && !m_at.count(what))
                m_at[what] = m_clock->nsecsElapsed() / 1e6;
        // An empty answer with an open origin header, after which the socket closes, so the page's
        // request finishes at once.
        s->write("HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    const QElapsedTimer* m_clock = nullptr;
    std::map<QByteArray, double> m_at;
};

QByteArray newsPage(quint16 reportPort)
{
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(reportPort);
    // The script sits in the head so it runs as soon as the page arrives; buffered: true delivers
    // a paint recorded before the observer was set up.
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>News</title><script>\n"
           "fetch('" +
           base +
           "/parsed', {mode: 'no-cors'});\n"
           "new PerformanceObserver(function (list) {\n"
           "  for (const e of list.getEntries())\n"
           "    if (e.name === 'first-contentful-paint') fetch('" +
           base +
           "/painted', {mode: 'no-cors'});\n"
           "}).observe({type: 'paint', buffered: true});\n"
           "</script></head><body style=\"margin:0;background:#ffd000;font:14px sans-serif\">\n"
           "<h3>Les nouvelles de Norvane</h3><p>Version 0.11 : le moniteur, le test de débit, la liste "
           "des connexions et les nouvelles.</p></body></html>\n";
}

// Every process of the tree under `root`, root included.
std::vector<qint64> processTree(qint64 root)
{
    std::multimap<qint64, qint64> children;
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(e));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        // The name in parentheses may hold spaces or parentheses, so fields are taken after the
        // last ")": "42 (a b) S 7 ..." gives "S", "7", so f[1] is the parent. Entries that are not
        // processes have no stat file and are skipped.
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 1)
            children.emplace(f[1].toLongLong(), e.toLongLong());
    }
    std::vector<qint64> tree{root};
    // Breadth first by index, since push_back may move the vector's elements; each child appears
    // once because each has one parent.
    for (size_t i = 0; i < tree.size(); ++i) {
        auto [b, end] = children.equal_range(tree[i]);
        for (auto it = b; it != end; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

// Resident and proportional set sizes of a process tree, in MiB.
std::pair<double, double> memoryOf(qint64 root)
{
    double rss = 0, pss = 0;
    for (qint64 pid : processTree(root)) {
        QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> w = line.simplified().split(' ');
            // smaps_rollup gives kB, so dividing by 1024 turns each into MiB; processes whose file
            // cannot be opened count as nothing.
            if (w.size() >= 2 && w[0] == "Rss:")
                rss += w[1].toDouble() / 1024;
            else if (w.size() >= 2 && w[0] == "Pss:")
                pss += w[1].toDouble() / 1024;
        }
    }
    return {rss, pss};
}

struct Run {
    // -1 marks a report that never came; the memory is measured only when the page painted.
    double parsed = -1, painted = -1, rss = 0, pss = 0;
};

Run runOnce(Reports& reports, const QString& program, const QStringList& arguments,
            const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    // Cleared before the program starts, so no report of the last run can land in this one.
    reports.restart(&clock);
    clock.start();
    p.start(program, arguments);
    QEventLoop loop;
    QTimer poll;
    // The 1 ms poll only decides when to stop: after the paint, after 30 s, or once the program
    // has exited. The report times themselves are taken as the requests are answered.
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (reports.at("painted") >= 0 || clock.elapsed() > 30000 || p.state() == QProcess::NotRunning)
            loop.quit();
    });
    poll.start();
    loop.exec();
    Run r{reports.at("parsed"), reports.at("painted")};
    if (r.painted >= 0)
        std::tie(r.rss, r.pss) = memoryOf(p.processId());
    p.terminate();
    // Ten seconds after the terminate request, every process left in the tree is killed, since the
    // program may have started children.
    if (!p.waitForFinished(10000)) {
        for (qint64 pid : processTree(p.processId()))
            ::kill(pid_t(pid), SIGKILL);
        p.waitForFinished();
    }
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // -1 for no values; {5, 3, 4, 6} gives (4 + 5) / 2 = 4.5.
    return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void report(const char* name, const std::vector<Run>& runs)
{
    std::vector<double> parsed, painted, rss, pss;
    for (const Run& r : runs) {
        // Runs without a paint are left out of every figure; the count shows how many remain.
        if (r.painted < 0)
            continue;
        parsed.push_back(r.parsed);
        painted.push_back(r.painted);
        rss.push_back(r.rss);
        pss.push_back(r.pss);
    }
    std::printf(
        "%-22s page arrived %7.1f ms   first paint %7.1f ms (best %7.1f)   RSS %6.1f MiB   PSS %6.1f MiB"
        "   [%zu/%zu runs painted]\n",
        name, median(parsed), median(painted),
        painted.empty() ? -1.0 : *std::min_element(painted.begin(), painted.end()), median(rss), median(pss),
        painted.size(), runs.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument is the run count, at least 1 (a non-number gives 1), and 10 by default.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    // The program folder comes from the environment, or else a sibling of this program's folder is
    // used.
    const QString programDir = qEnvironmentVariable(
        "NORVANE_PROGRAM_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../Norvane"));
    const QString ombrel = programDir + QStringLiteral("/ombrel.exe");
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (!QFile::exists(ombrel) || chromium.isEmpty()) {
        std::fprintf(stderr, "needs %s and chromium\n", qPrintable(ombrel));
        return 1;
    }

    Reports reports;
    testsupport::NginxPeer nginx;
    // The page is served as the folder's index, at the URL ending in /news/b11/.
    QDir().mkpath(nginx.rootFolder() + QStringLiteral("/news/b11"));
    QFile page(nginx.rootFolder() + QStringLiteral("/news/b11/index.html"));
    if (!page.open(QIODevice::WriteOnly) || page.write(newsPage(reports.port())) < 0 || !nginx.start()) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(nginx.log()));
        return 1;
    }
    page.close();
    const QString host = QStringLiteral("127.0.0.1:%1").arg(nginx.port());

    // Each browser keeps its own profile and cache folders for the whole run, as a user's would.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcessEnvironment ombrelEnv = env;
    ombrelEnv.insert(QStringLiteral("NORVANE_SITE_HOST"), host);
    // offscreen is forced when there is no display, and also used when no platform was chosen;
    // with a display and a chosen platform, that platform stays.
    if (!env.contains(QStringLiteral("DISPLAY")) || !ombrelEnv.contains(QStringLiteral("QT_QPA_PLATFORM")))
        ombrelEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QStringList chromiumArgs{QStringLiteral("--headless"),
                             QStringLiteral("--user-data-dir=") + home.filePath(QStringLiteral("chromium"))};
    if (geteuid() == 0)
        chromiumArgs << QStringLiteral("--no-sandbox"); // it refuses root otherwise, as the viewer does
    chromiumArgs << QStringLiteral("http://%1/news/b11/").arg(host);

    std::printf("news page at http://%s/news/b11/, %d runs each, alternating, after one warm-up run each; "
                "ombrel on platform %s\n",
                qPrintable(host), runs, qPrintable(ombrelEnv.value(QStringLiteral("QT_QPA_PLATFORM"))));
    // One discarded warm-up run each, so first-run costs such as profile creation stay out of the
    // figures.
    runOnce(reports, ombrel, {}, ombrelEnv);
    runOnce(reports, chromium, chromiumArgs, env);
    std::vector<Run> viewer, reference;
    // Alternating spreads any drift of the machine over both browsers alike.
    for (int i = 0; i < runs; ++i) {
        viewer.push_back(runOnce(reports, ombrel, {}, ombrelEnv));
        reference.push_back(runOnce(reports, chromium, chromiumArgs, env));
    }
    report("ombrel.exe", viewer);
    report("chromium --headless", reference);
    // The ratio of the painted medians: 300 ms against 250 ms gives 1.20, under the printed
    // target.
    const double ratio = median([&] {
                             std::vector<double> v;
                             for (const Run& r : viewer)
                                 if (r.painted >= 0)
                                     v.push_back(r.painted);
                             return v;
                         }()) /
                         median([&] {
                             std::vector<double> v;
                             for (const Run& r : reference)
                                 if (r.painted >= 0)
                                     v.push_back(r.painted);
                             return v;
                         }());
    std::printf("first paint, ombrel / chromium: %.2f (target: under 1.5)\n", ratio);
    // The target is only printed; the exit status does not depend on it.
    return 0;
}
