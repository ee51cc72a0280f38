// How the built programs start and end. Closed by the user, each ends as soon as its last
// window has gone, even while a name lookup is still held by the system's resolver (a resolver
// of the test's own namespace that never answers), and a new start right after meets no copy
// still running. Started where no window can be opened (no session at all, a stale display,
// a chosen platform without its server), each says so in one line and ends with 1, and the
// run command says so before it builds anything. Started normally, none of them prints anything on the
// terminal.
#include "ping/TestNetwork.h"
#include "platform/ProfileString.h"
#include "support/BuildFolders.h"
#include "support/FreePort.h"
#include "support/TempProgramFolder.h"
#include "support/XDisplay.h"

#include <memory>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <QUdpSocket>
#include <signal.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

// Well under the half-minute the silent resolver holds a lookup for, and far over what ending
// takes (a few milliseconds), even on a loaded machine or a sanitizer build's leak check.
constexpr int kEndBoundMs = 10000;

const QSize kMainSize(488, 415);
const QSize kKestrimSize(434, 316);

// A program's environment with no display of any kind.
QProcessEnvironment withoutSession()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

} // namespace

class TstProgramLife : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void endsAtOnceAfterItsLastWindow_data();
    void endsAtOnceAfterItsLastWindow();
    void withoutGraphicalSession_data();
    void withoutGraphicalSession();
    void runCommandWithoutGraphicalSession();
    void quietOnTheTerminal_data();
    void quietOnTheTerminal();

private:
    QProcess* start(const QString& program, bool inResolverNamespace, const QString& hostVariable,
                    const QString& host);
    quint64 waitForWindow(QProcess* p, QSize size);
    void click(quint64 window, QPoint at);

    QString m_unavailable;
    std::unique_ptr<TestNetwork> m_net;
    QString m_ns;
    QString m_etcFolder;
    std::unique_ptr<QUdpSocket> m_silentResolver;
    std::unique_ptr<testsupport::XDisplay> m_display;
    std::unique_ptr<testsupport::TempProgramFolder> m_folder;
    QTemporaryDir m_runtime;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

void TstProgramLife::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    m_unavailable = TestNetwork::unavailableReason();
    if (!m_unavailable.isEmpty())
        return;
    m_net = std::make_unique<TestNetwork>();
    m_ns = m_net->add(u"resolver"_s);
    QVERIFY2(!m_ns.isEmpty(), qPrintable(m_net->lastError()));
    // "ip netns exec" puts the files of /etc/netns/<name>/ over those of /etc: in there, names
    // are asked of a resolver on the namespace's own loopback, which takes them and never
    // answers.
    m_etcFolder = u"/etc/netns/"_s + m_ns;
    QVERIFY(QDir().mkpath(m_etcFolder));
    QFile conf(m_etcFolder + u"/resolv.conf"_s);
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
    conf.close();
    QVERIFY2(m_net->enter(m_ns), qPrintable(m_net->lastError()));
    m_silentResolver = std::make_unique<QUdpSocket>();
    const bool bound = m_silentResolver->bind(QHostAddress::LocalHost, 53);
    m_net->leave();
    QVERIFY2(bound, qPrintable(m_silentResolver->errorString()));
}

void TstProgramLife::cleanupTestCase()
{
    m_silentResolver.reset();
    if (!m_etcFolder.isEmpty())
        QDir(m_etcFolder).removeRecursively();
    m_net.reset();
}

void TstProgramLife::cleanup()
{
    for (auto& p : m_programs)
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
    m_programs.clear();
    m_display.reset();
    m_folder.reset();
}

QProcess* TstProgramLife::start(const QString& program, bool inResolverNamespace, const QString& hostVariable,
                                const QString& host)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = m_display->environment();
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    env.insert(hostVariable, host);
    env.remove(u"NORVANE_PROGRAM_DIR"_s); // copied programs find their folder by their place
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    const QString path = m_folder->filePath(program);
    if (inResolverNamespace)
        p->start(TestNetwork::ipTool(), m_net->inside(m_ns, {path}));
    else
        p->start(path, {});
    if (!p->waitForStarted())
        return nullptr;
    m_programs.push_back(std::move(p));
    return m_programs.back().get();
}

quint64 TstProgramLife::waitForWindow(QProcess* p, QSize size)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && p->state() == QProcess::Running) {
        const QByteArray ids = m_display->run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                                                             QString::number(p->processId()), u"."_s});
        for (const QByteArray& id : ids.split('\n')) {
            const quint64 window = id.trimmed().toULongLong();
            if (!window)
                continue; // xwininfo with no window would wait for one to be clicked
            const QString info =
                QString::fromLatin1(m_display->run(u"xwininfo"_s, {u"-id"_s, QString::number(window)}));
            if (info.contains(u"Width: %1\n"_s.arg(size.width())) &&
                info.contains(u"Height: %1\n"_s.arg(size.height())))
                return window;
        }
        QTest::qWait(100);
    }
    return 0;
}

void TstProgramLife::click(quint64 window, QPoint at)
{
    m_display->click(m_display->windowCorner(window) + at);
}

void TstProgramLife::endsAtOnceAfterItsLastWindow_data()
{
    QTest::addColumn<QString>("program");
    QTest::addRow("kestrim, closed from its title bar during a test") << u"kestrim.exe"_s;
    QTest::addRow("the monitor, by its Quit button") << u"Norvane.exe"_s;
}

void TstProgramLife::endsAtOnceAfterItsLastWindow()
{
    QFETCH(QString, program);
    if (!m_unavailable.isEmpty())
        QSKIP(qPrintable(u"no test namespaces: "_s + m_unavailable));
    if (!testsupport::XDisplay::isInstalled())
        QSKIP("Xvfb, openbox and the X tools are not installed (scripts/install-deps.sh installs them)");
    m_display = std::make_unique<testsupport::XDisplay>();
    QVERIFY(m_display->start(true));
    m_folder = std::make_unique<testsupport::TempProgramFolder>(false);
    QVERIFY(m_folder->isValid());
    QVERIFY(m_folder->copyProgram(program));
    const QString ini = m_folder->filePath(u"config.ini"_s);
    const bool monitor = program == u"Norvane.exe"_s;
    const QString hostVariable = monitor ? u"NORVANE_SITE_HOST"_s : u"NORVANE_DL_HOST"_s;
    const QSize size = monitor ? kMainSize : kKestrimSize;
    if (monitor) {
        QVERIFY(m_folder->writeStandInCompanions());
        platform::writePrivateProfileString(u"General"_s, u"Startup"_s, u"1"_s, ini);
        platform::writePrivateProfileString(u"General"_s, u"IPfix"_s, u"1"_s, ini);
        platform::writePrivateProfileString(u"News"_s, u"Startup"_s, u"0"_s, ini);
        platform::writePrivateProfileString(u"Ping"_s, u"Adresse"_s, QString(), ini);
    } else {
        QVERIFY(m_folder->writeFile(u"Norvane.exe"_s, "x"));
        platform::writePrivateProfileString(u"Download"_s, u"Help"_s, u"0"_s, ini);
    }

    // The site or file server by a name that only the silent resolver is asked for.
    QProcess* first = start(program, true, hostVariable, u"norvane-test.example"_s);
    QVERIFY(first);
    // The monitor's main window comes once its public-address query has given up waiting;
    // the lookup beneath it goes on.
    const quint64 window = waitForWindow(first, size);
    QVERIFY2(window, "no window");
    if (!monitor) {
        click(window, QPoint(24 + 42, 246 + 27)); // Lancer
    }
    // The lookup is under way: the resolver has been asked.
    QTRY_VERIFY_WITH_TIMEOUT(m_silentResolver->hasPendingDatagrams(), 15000);

    QElapsedTimer clock;
    if (monitor) {
        click(window, QPoint(16 + 42, 310 + 27)); // Quit
        clock.start();
    } else {
        QVERIFY(m_display->xdotool({u"windowactivate"_s, u"--sync"_s, QString::number(window)}));
        QVERIFY(m_display->xdotool({u"key"_s, u"alt+F4"_s})); // the window manager's close
        clock.start();
    }
    const bool ended = first->waitForFinished(kEndBoundMs);
    const qint64 took = clock.elapsed();
    // A start right after: no copy still running stands in its way.
    QProcess* second = start(program, false, hostVariable, testsupport::closedLoopbackHost());
    QVERIFY(second);
    QVERIFY2(ended, qPrintable(u"still running %1 ms after its last window closed"_s.arg(took)));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QVERIFY2(waitForWindow(second, size), "the new start did not open its window");
    QCOMPARE(second->state(), QProcess::Running);
    while (m_silentResolver->hasPendingDatagrams())
        m_silentResolver->receiveDatagram();
}

void TstProgramLife::withoutGraphicalSession_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    // An X display number that no server of this machine holds.
    int stale = 917;
    while (QFileInfo::exists(u"/tmp/.X11-unix/X%1"_s.arg(stale)) ||
           QFileInfo::exists(u"/tmp/.X%1-lock"_s.arg(stale)))
        ++stale;
    const struct {
        const char* row;
        QString variable;
        QString value;
    } sessions[] = {
        {"no session", QString(), QString()},
        {"stale DISPLAY", u"DISPLAY"_s, u":%1"_s.arg(stale)},
        {"X platform chosen without display", u"QT_QPA_PLATFORM"_s, u"xcb"_s},
        {"WAYLAND_DISPLAY naming no socket", u"WAYLAND_DISPLAY"_s, u"norvane-no-such-wayland-socket"_s},
    };
    const struct {
        const char* row;
        QString program;
        QString name;
    } programs[] = {
        {"monitor", u"Norvane.exe"_s, u"Norvane"_s},   {"kestrim", u"kestrim.exe"_s, u"kestrim"_s},
        {"pallox", u"pallox.exe"_s, u"pallox"_s},      {"updater", u"Update.exe"_s, u"Update"_s},
        {"news viewer", u"ombrel.exe"_s, u"ombrel"_s},
    };
    for (const auto& p : programs)
        for (const auto& s : sessions)
            QTest::addRow("%s, %s", p.row, s.row) << p.program << p.name << s.variable << s.value;
}

void TstProgramLife::withoutGraphicalSession()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    testsupport::TempProgramFolder folder(false);
    QVERIFY(folder.isValid());
    QVERIFY(folder.copyProgram(program));
    QProcess p;
    QProcessEnvironment env = withoutSession();
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    env.remove(u"NORVANE_PROGRAM_DIR"_s);
    if (!variable.isEmpty())
        env.insert(variable, value);
    p.setProcessEnvironment(env);
    p.start(folder.filePath(program), {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             name + u" a besoin d'une session graphique (DISPLAY ou WAYLAND_DISPLAY).\n"_s);
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

void TstProgramLife::runCommandWithoutGraphicalSession()
{
    const QString source = testsupport::sourceFolder();
    QVERIFY(QFile::exists(source + u"/scripts/run.sh"_s));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString buildDir = work.filePath(u"build"_s);
    QProcess p;
    QProcessEnvironment env = withoutSession();
    env.insert(u"NORVANE_BUILD_DIR"_s, buildDir);
    p.setProcessEnvironment(env);
    // In a session of its own: a run that went on to build is ended whole.
    p.start(u"setsid"_s, {u"bash"_s, source + u"/scripts/run.sh"_s});
    QVERIFY(p.waitForStarted());
    const bool finished = p.waitForFinished(60000);
    if (!finished)
        ::kill(-pid_t(p.processId()), SIGKILL);
    QVERIFY(finished);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             u"Norvane a besoin d'une session graphique (DISPLAY ou WAYLAND_DISPLAY).\n"_s);
    QVERIFY(p.readAllStandardOutput().isEmpty()); // nothing installed, nothing built
    QVERIFY(!QFileInfo::exists(buildDir));
}

void TstProgramLife::quietOnTheTerminal_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("monitor") << u"Norvane.exe"_s;
    QTest::newRow("kestrim") << u"kestrim.exe"_s;
    QTest::newRow("pallox") << u"pallox.exe"_s;
    QTest::newRow("updater") << u"Update.exe"_s;
    QTest::newRow("news viewer") << u"ombrel.exe"_s;
}

void TstProgramLife::quietOnTheTerminal()
{
    QFETCH(QString, program);
    if (!testsupport::XDisplay::isInstalled())
        QSKIP("Xvfb and the X tools are not installed (scripts/install-deps.sh installs them)");
    m_display = std::make_unique<testsupport::XDisplay>();
    QVERIFY(m_display->start(false));
    m_folder = std::make_unique<testsupport::TempProgramFolder>(false);
    QVERIFY(m_folder->isValid());
    QVERIFY(m_folder->copyProgram(program));
    const QString closed = testsupport::closedLoopbackHost();
    // The updater's server on loopback, where nobody answers.
    QVERIFY(m_folder->writeFile(
        u"update.cfg"_s,
        u"ADR http://%1/update.inf\r\nLOC \\version.txt\r\nTIT Norvane\r\n"_s.arg(closed).toLatin1()));

    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = m_display->environment();
    // Neither a runtime folder nor logging rules of the user's: what a bare session gives.
    env.remove(u"XDG_RUNTIME_DIR"_s);
    env.insert(u"TMPDIR"_s, m_runtime.path()); // the one-copy claims' place when there is none
    env.remove(u"QT_LOGGING_RULES"_s);
    env.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s);
    env.remove(u"NORVANE_PROGRAM_DIR"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    for (const char* host : {"NORVANE_SITE_HOST", "NORVANE_DL_HOST"})
        env.insert(QString::fromLatin1(host), closed);
    p->setProcessEnvironment(env);
    p->start(m_folder->filePath(program), {});
    QVERIFY(p->waitForStarted());
    m_programs.push_back(std::move(p));
    QProcess* started = m_programs.back().get();
    // Its first window is up: whatever the toolkit and the browser engine say as they start
    // has been said.
    QTRY_VERIFY_WITH_TIMEOUT(!m_display
                                  ->run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                                                       QString::number(started->processId()), u"."_s})
                                  .trimmed()
                                  .isEmpty(),
                             30000);
    QTest::qWait(500); // and the events that follow the first show
    QCOMPARE(QString::fromLocal8Bit(started->readAllStandardError()), QString());
    QCOMPARE(QString::fromLocal8Bit(started->readAllStandardOutput()), QString());
}

QTEST_GUILESS_MAIN(TstProgramLife)
#include "tst_program_life.moc"
