// The built "Norvane.exe" from a temporary program folder, on a display of the test's own
// (Xvfb, no window manager), clicked and typed at as a user would: its files, the web site's
// log on loopback and the screen are all the test sees.
#include "platform/ProfileString.h"
#include "support/EchoAllowed.h"
#include "support/NginxPeer.h"
#include "support/TempProgramFolder.h"
#include "support/XDisplay.h"

#include <memory>
#include <optional>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{

const QSize kMainSize(488, 415);
const QSize kParamsSize(349, 380);
const QSize kInfoSize(367, 145);
const QSize kPageSize(367, 145);
const QSize kTallPageSize(367, 170);

// The centre of a control's place, from its window's top-left.
QPoint at(QPoint topLeft, const QRect& place)
{
    return topLeft + place.center();
}

struct Params {
    qint32 tMin = 0, tMax = 0, nbPing = 0, delay = 0;
};

QByteArray paramsRecord(const Params& p)
{
    QByteArray b(74, ' ');
    qToLittleEndian<qint32>(p.tMin, b.data());
    qToLittleEndian<qint32>(p.tMax, b.data() + 4);
    qToLittleEndian<qint32>(p.nbPing, b.data() + 8);
    qToLittleEndian<qint32>(p.delay, b.data() + 12);
    qToLittleEndian<qint32>(0, b.data() + 16);
    qToLittleEndian<qint32>(0, b.data() + 20);
    return b;
}

std::optional<Params> readParams(const QByteArray& b)
{
    if (b.size() < 74)
        return std::nullopt;
    return Params{qFromLittleEndian<qint32>(b.constData()), qFromLittleEndian<qint32>(b.constData() + 4),
                  qFromLittleEndian<qint32>(b.constData() + 8),
                  qFromLittleEndian<qint32>(b.constData() + 12)};
}

bool isBlack(const QImage& screen, QPoint p)
{
    return (screen.pixel(p) & 0xffffff) == 0;
}

// A ping drawn on the graph: its pen is red, pale red or yellow over white and blue lines.
bool graphHasPings(const QImage& graph)
{
    for (int y = 0; y < graph.height(); ++y)
        for (int x = 0; x < graph.width(); ++x) {
            const QColor c = graph.pixelColor(x, y);
            if (c.red() == 255 && c.blue() <= 128 && c.green() != 255)
                return true;
        }
    return false;
}

} // namespace

class TestMonitorScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstUseThroughTheWizard();
    void mainWindowCommands();
    void cleanup() { stop(); }

private:
    bool start(testsupport::TempProgramFolder& folder);
    void stop();
    QString ini(const QString& section, const QString& key) const;
    void setIni(const QString& section, const QString& key, const QString& value) const;
    QImage waitForPage(QSize size, const QImage& before);
    bool waitForMainWindow();
    bool graphMoves(int ms);
    bool waitForBand(QPoint p, bool shown);
    void picture(const QString& name);

    std::unique_ptr<testsupport::NginxPeer> m_nginx;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QProcess> m_monitor;
    std::unique_ptr<testsupport::XDisplay> m_screen;
    // Why this process cannot send an echo here; empty when it can.
    QString m_noEcho;
    QString m_ini;
    QPoint m_main;
};

void TestMonitorScreen::initTestCase()
{
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    m_nginx->addServerConfig(
        u"location = /ip_check.php { default_type text/plain; return 200 \"$remote_addr\"; }"_s);
    NORVANE_START_PEER(*m_nginx);
    if (!testsupport::XDisplay::isInstalled())
        QSKIP("Xvfb and the X tools are not installed (scripts/install-deps.sh installs them)");
    // The copied helper carries no capability: the monitor's echoes need a ping socket or
    // root's raw socket.
    m_noEcho = testsupport::echoUnavailableReason();
}

// Starts the copied monitor on a screen of its own and connects to that screen.
bool TestMonitorScreen::start(testsupport::TempProgramFolder& folder)
{
    m_ini = folder.filePath(u"config.ini"_s);
    // Companions that start and end at once, so a timer that starts one shows no message.
    if (!folder.writeStandInCompanions())
        return false;
    if (!folder.copyProgram(u"Norvane.exe"_s) || !folder.copyProgram(u"icmp-helper"_s))
        return false;

    m_runtime = std::make_unique<QTemporaryDir>();
    m_screen = std::make_unique<testsupport::XDisplay>();
    if (!m_screen->start(false))
        return false;
    QProcessEnvironment env = m_screen->environment();
    env.insert(u"NORVANE_SITE_HOST"_s, u"127.0.0.1:%1"_s.arg(m_nginx->port()));
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime->path());
    env.insert(u"LC_ALL"_s, u"fr_FR.UTF-8"_s);
    env.remove(u"NORVANE_PROGRAM_DIR"_s); // it finds its folder by its own place
    m_monitor = std::make_unique<QProcess>();
    m_monitor->setProcessEnvironment(env);
    m_monitor->setProcessChannelMode(QProcess::ForwardedChannels);
    m_monitor->start(folder.filePath(u"Norvane.exe"_s), {});
    if (!m_monitor->waitForStarted())
        return false;
    m_main = m_screen->centredTopLeft(kMainSize);
    return true;
}

void TestMonitorScreen::stop()
{
    if (m_monitor && m_monitor->state() != QProcess::NotRunning) {
        m_monitor->kill();
        m_monitor->waitForFinished();
    }
    m_monitor.reset();
    m_screen.reset();
    m_runtime.reset();
}

QString TestMonitorScreen::ini(const QString& section, const QString& key) const
{
    QString v;
    platform::getPrivateProfileString(section, key, u"<absent>"_s, v, 400, m_ini);
    return v;
}

void TestMonitorScreen::setIni(const QString& section, const QString& key, const QString& value) const
{
    platform::writePrivateProfileString(section, key, value, m_ini);
}

void TestMonitorScreen::picture(const QString& name)
{
    const QString out = qEnvironmentVariable("NORVANE_TEST_OUTPUT");
    if (out.isEmpty() || !m_screen)
        return;
    QDir().mkpath(out);
    m_screen->screen().save(out + u"/monitor-screen-"_s + name + u".png"_s);
}

// A wizard page, alone on the screen: the screen shows a window of that size at its centre,
// with nothing around it, and its content has changed since `before` and holds still.
QImage TestMonitorScreen::waitForPage(QSize size, const QImage& before)
{
    const QRect r(m_screen->centredTopLeft(size), size);
    QElapsedTimer t;
    t.start();
    QImage last;
    while (t.elapsed() < 10000) {
        const QImage now = m_screen->screen();
        if (now.isNull())
            return {};
        const QImage part = now.copy(r);
        if (!isBlack(now, r.topLeft() + QPoint(1, 1)) && !isBlack(now, r.bottomRight() - QPoint(1, 1)) &&
            isBlack(now, r.topLeft() - QPoint(0, 1)) && isBlack(now, r.bottomLeft() + QPoint(0, 1)) &&
            (before.isNull() || part != before.copy(r)) && part == last)
            return now;
        last = part;
        QTest::qWait(100);
    }
    return {};
}

// The main window is up once its load has asked the web site for the public address and
// its graph shows pings; where no echo can be sent, once it covers its place.
bool TestMonitorScreen::waitForMainWindow()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        if (m_nginx->accessLog().contains(u"GET /ip_check.php"_s)) {
            const QImage now = m_screen->screen();
            if (now.isNull())
                return false;
            const QRect place(m_main, kMainSize);
            if (m_noEcho.isEmpty() ? graphHasPings(now.copy(QRect(m_main + QPoint(118, 74), QSize(350, 161))))
                                   : !isBlack(now, place.topLeft() + QPoint(1, 1)) &&
                                         !isBlack(now, place.bottomRight() - QPoint(1, 1)))
                return true;
        }
        QTest::qWait(100);
    }
    return false;
}

// Whether the title band of a window shows at `p`: the skins' blue.
bool TestMonitorScreen::waitForBand(QPoint p, bool shown)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        const QColor c = m_screen->pixel(p);
        if (!c.isValid())
            return false;
        if ((c.red() < 40 && c.green() < 130 && c.blue() > 130) == shown)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Whether the graph changes within `ms` (several ping delays).
bool TestMonitorScreen::graphMoves(int ms)
{
    const QRect graph(m_main + QPoint(118, 74), QSize(350, 161));
    const QImage before = m_screen->screen().copy(graph);
    QTest::qWait(ms);
    return m_screen->screen().copy(graph) != before;
}

void TestMonitorScreen::firstUseThroughTheWizard()
{
    testsupport::TempProgramFolder folder(false);
    QVERIFY(folder.isValid());
    QVERIFY(start(folder));
    QCOMPARE(ini(u"General"_s, u"Startup"_s), u"0"_s); // as shipped

    const QPoint page = m_screen->centredTopLeft(kPageSize);
    const QPoint tallPage = m_screen->centredTopLeft(kTallPageSize);

    // Welcome.
    QImage shown = waitForPage(kPageSize, {});
    QVERIFY2(!shown.isNull(), "the welcome page did not show");
    picture(u"welcome"_s);
    m_screen->click(at(page, QRect(141, 111, 85, 26)));

    // Operating system: typed into the list's text.
    shown = waitForPage(kTallPageSize, shown);
    QVERIFY2(!shown.isNull(), "the operating-system page did not show");
    m_screen->click(at(tallPage, QRect(12, 106, 180, 21)));
    m_screen->type(u"Windows XP"_s);
    m_screen->click(at(tallPage, QRect(141, 136, 85, 26)));
    QTRY_COMPARE_WITH_TIMEOUT(ini(u"General"_s, u"OS"_s), u"Windows XP"_s, 10000);

    // Address: the box has the focus; Enter leads on.
    shown = waitForPage(kPageSize, shown);
    QVERIFY2(!shown.isNull(), "the address page did not show");
    m_screen->type(u"127.0.0.1"_s);
    picture(u"address"_s);
    m_screen->pressKey(u"Return"_s);
    QTRY_COMPARE_WITH_TIMEOUT(ini(u"Ping"_s, u"Adresse"_s), u"127.0.0.1"_s, 10000);

    // Connection type: the list has the focus; a mistyped letter is taken back.
    shown = waitForPage(kPageSize, shown);
    QVERIFY2(!shown.isNull(), "the connection page did not show");
    m_screen->type(u"ADSL 2048 KX"_s);
    m_screen->pressKey(u"BackSpace"_s);
    m_screen->pressKey(u"Return"_s);
    QTRY_COMPARE_WITH_TIMEOUT(ini(u"Download"_s, u"Connexion"_s), u"ADSL 2048 K"_s, 10000);

    // Fixed address: "Non".
    shown = waitForPage(kTallPageSize, shown);
    QVERIFY2(!shown.isNull(), "the fixed-address page did not show");
    m_screen->click(tallPage + QPoint(12 + 8, 78 + 10));
    m_screen->click(at(tallPage, QRect(141, 136, 85, 26)));
    QTRY_COMPARE_WITH_TIMEOUT(ini(u"General"_s, u"IPfix"_s), u"0"_s, 10000);

    // End.
    shown = waitForPage(kPageSize, shown);
    QVERIFY2(!shown.isNull(), "the last page did not show");
    QCOMPARE(ini(u"General"_s, u"Startup"_s), u"0"_s); // only the last page marks it done
    m_screen->click(at(page, QRect(141, 111, 85, 26)));
    QTRY_COMPARE_WITH_TIMEOUT(ini(u"General"_s, u"Startup"_s), u"1"_s, 10000);

    // The start-up steps again, then the main window pinging the address entered.
    if (!m_noEcho.isEmpty())
        qInfo("The main window's pings are not checked: %s", qPrintable(m_noEcho));
    QVERIFY2(waitForMainWindow(), "the main window did not show pings");
    picture(u"main"_s);
    QVERIFY(!folder.readFile(u"pc.dat"_s).size()); // written at quit

    m_screen->click(at(m_main, QRect(16, 310, 85, 54)));
    QVERIFY(m_monitor->waitForFinished(10000));
    QCOMPARE(m_monitor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_monitor->exitCode(), 0);

    QCOMPARE(ini(u"General"_s, u"Startup"_s), u"1"_s);
    QCOMPARE(ini(u"General"_s, u"OS"_s), u"Windows XP"_s);
    QCOMPARE(ini(u"General"_s, u"IPfix"_s), u"0"_s);
    QCOMPARE(ini(u"Ping"_s, u"Adresse"_s), u"127.0.0.1"_s);
    QCOMPARE(ini(u"Download"_s, u"Connexion"_s), u"ADSL 2048 K"_s);
    QVERIFY(folder.readFile(u"config.ini"_s).contains("\r\nVisibilit\xE9=90\r\n")); // Windows-1252, CR LF
    const auto params = readParams(folder.readFile(u"pc.dat"_s));
    QVERIFY(params);
    QCOMPARE(params->tMin, 0);
    QCOMPARE(params->tMax, 240);
    QCOMPARE(params->nbPing, 200);
    QCOMPARE(params->delay, 100);
    stop();
}

void TestMonitorScreen::mainWindowCommands()
{
    // The graph's moves are what shows its commands at work: they need echoes.
    if (!m_noEcho.isEmpty())
        QSKIP(qPrintable(m_noEcho));
    testsupport::TempProgramFolder folder(false);
    QVERIFY(folder.isValid());
    m_ini = folder.filePath(u"config.ini"_s);
    setIni(u"General"_s, u"Startup"_s, u"1"_s);
    setIni(u"General"_s, u"OS"_s, u"Windows XP"_s);
    setIni(u"General"_s, u"IPfix"_s, u"1"_s);
    setIni(u"Ping"_s, u"Adresse"_s, u"127.0.0.1"_s);
    setIni(u"News"_s, u"Startup"_s, u"0"_s);
    setIni(u"Download"_s, u"Startup"_s, u"1"_s);
    setIni(u"Download"_s, u"DLmax"_s, u"12,50"_s);
    // Many pings across the graph: it fills slowly, so each new echo shows.
    folder.writeFile(u"pc.dat"_s, paramsRecord({0, 240, 500, 100}));
    QVERIFY(start(folder));
    QVERIFY2(waitForMainWindow(), "the main window did not show pings");

    const QPoint params = m_main + QPoint(kMainSize.width() / 2, kMainSize.height() / 2) -
                          QPoint(kParamsSize.width() / 2, kParamsSize.height() / 2) - QPoint(1, 0);
    const QPoint info = m_screen->centredTopLeft(kInfoSize);
    // Points on the title bands, where the main window beneath is light.
    const QPoint paramsBand = params + QPoint(340, 8);
    const QPoint infoBand = info + QPoint(355, 8);
    const auto openOptions = [&] {
        m_screen->click(at(m_main, QRect(342, 41, 72, 20)));
        return waitForBand(paramsBand, true);
    };

    // Options: one step up for t Max, two for the delay, the fixed address unticked.
    QVERIFY2(openOptions(), "the options dialog did not show");
    picture(u"options"_s);
    m_screen->click(params + QPoint(296 + 8, 272 + 3));
    m_screen->click(params + QPoint(120 + 8, 272 + 3));
    m_screen->click(params + QPoint(120 + 8, 272 + 3));
    m_screen->click(params + QPoint(16 + 8, 120 + 10));
    m_screen->click(at(params, QRect(16, 340, 65, 25)));
    QVERIFY2(waitForBand(paramsBand, false), "the options dialog did not close");
    QTRY_VERIFY_WITH_TIMEOUT(readParams(folder.readFile(u"pc.dat"_s)).value_or(Params{}).tMax == 250, 10000);
    const Params saved = *readParams(folder.readFile(u"pc.dat"_s));
    QCOMPARE(saved.tMin, 0);
    QCOMPARE(saved.nbPing, 500);
    QCOMPARE(saved.delay, 120);
    QTRY_COMPARE_WITH_TIMEOUT(ini(u"General"_s, u"IPfix"_s), u"0"_s, 10000);
    QCOMPARE(ini(u"Download"_s, u"Connexion"_s), u"ADSL 512 K"_s);
    QCOMPARE(ini(u"General"_s, u"Transparence"_s), u"0"_s);
    QCOMPARE(ini(u"News"_s, u"Startup"_s), u"0"_s);
    for (const QString& section : {u"Download"_s, u"Palloxs"_s, u"Update"_s})
        QCOMPARE(ini(section, u"Help"_s), u"1"_s);

    // The graph starts again with the new scale; Stop holds it, Playping runs it again.
    QTRY_VERIFY_WITH_TIMEOUT(graphMoves(800), 10000);
    m_screen->click(at(m_main, QRect(200, 245, 44, 20)));
    QTRY_VERIFY_WITH_TIMEOUT(!graphMoves(800), 10000);
    QVERIFY(!graphMoves(800));
    m_screen->click(at(m_main, QRect(128, 245, 65, 20)));
    QTRY_VERIFY_WITH_TIMEOUT(graphMoves(800), 10000);

    // Raz shows its notice; its close button closes it.
    m_screen->click(at(m_main, QRect(16, 256, 85, 56)));
    QVERIFY2(waitForBand(infoBand, true), "no notice after Raz");
    picture(u"raz"_s);
    m_screen->click(at(info, QRect(141, 104, 85, 26)));
    QVERIFY2(waitForBand(infoBand, false), "the notice did not close");

    // The statistics reset from the options: its confirmation shows while the graph runs, and
    // Valider writes the download statistics' keys.
    QVERIFY2(openOptions(), "the options dialog did not show again");
    m_screen->click(at(params, QRect(200, 166, 137, 33)));
    QVERIFY2(waitForBand(infoBand, true), "no confirmation after the statistics button");
    picture(u"stats"_s);
    m_screen->click(at(info, QRect(20, 108, 85, 26)));
    QTRY_COMPARE_WITH_TIMEOUT(ini(u"Download"_s, u"Startup"_s), u"0"_s, 10000);
    QVERIFY(ini(u"Download"_s, u"DLmax"_s).trimmed().isEmpty());
    m_screen->click(at(info, QRect(262, 108, 85, 26)));
    QVERIFY2(waitForBand(infoBand, false), "the confirmation did not close");

    // Quit: the process ends and "pc.dat" holds the user's values.
    m_screen->click(at(m_main, QRect(16, 310, 85, 54)));
    QVERIFY(m_monitor->waitForFinished(10000));
    QCOMPARE(m_monitor->exitCode(), 0);
    const Params last = *readParams(folder.readFile(u"pc.dat"_s));
    QCOMPARE(last.tMax, 250);
    QCOMPARE(last.delay, 120);
    QCOMPARE(last.nbPing, 500);
    stop();
}

QTEST_GUILESS_MAIN(TestMonitorScreen)
#include "tst_monitor_screen.moc"
