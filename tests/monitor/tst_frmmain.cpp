/*
 * Tests the main window after load, covering its captions and parameters, the public-address query
 * against a local web server, the timers enabled from INI settings, activation with or without a
 * saved address, and keys typed into the address box or onto the graph. Each test gets fresh
 * surroundings and a fresh ScriptedEchoes in init. Echo results reach the cycle through the
 * window's pingHost hook, except in the one test that pings this machine for real. cleanup
 * destroys the window before the surroundings, as Surroundings requires.
 */
#include "MonitorTestKit.h"
#include "Norvane/frmMain.h"
#include "Norvane/mPing.h"
#include "ping/EchoPaths.h"
#include "support/NginxPeer.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

#include <memory>
#include <QLineEdit>
#include <QtTest>

using monitortest::EnvSetting;
using monitortest::ScriptedEchoes;

// The main window's load, activation, keys and public address.
class TstFrmMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAndLoad();
    void publicAddress_data();
    void publicAddress();
    void refreshTimerQueriesAgain();
    void loadTimers_data();
    void loadTimers();
    void activationWithSavedAddressPingsIt();
    void activationWithoutAddressRunsNothing();
    void enterWithEmptyBoxSavesTheEmptyText();
    void letterWhileGraphHasFocusIsAppendedAndStops();
    void letterInTheBoxStopsAndEditsOnce();
    void controlKeyAppendedToTheBoxShows_data();
    void controlKeyAppendedToTheBoxShows();
    void erasingATypedDotKeepsTheAppendedKey();

private:
    void loadWindow();

    // Created in init and released in cleanup after m_win.
    std::unique_ptr<monitortest::Surroundings> m_env;
    std::unique_ptr<frmMain> m_win;
    // Reset in init so call counts and results don't carry over between tests; attach binds it to
    // the current window.
    ScriptedEchoes m_echoes;
};

void TstFrmMain::init()
{
    m_env = std::make_unique<monitortest::Surroundings>();
    QVERIFY(m_env->folder.isValid());
    m_echoes = ScriptedEchoes();
}

void TstFrmMain::cleanup()
{
    // The window goes first: the surroundings need the test's main window gone before they end.
    m_win.reset();
    m_env.reset();
}

void TstFrmMain::loadWindow()
{
    // A new window for each call; load() does the startup work the tests check right after it,
    // such as reading parameters, querying the public address and setting the timers.
    m_win = std::make_unique<frmMain>();
    m_win->load();
}

void TstFrmMain::windowAndLoad()
{
    loadWindow();
    QCOMPARE(m_win->caption(), QStringLiteral("Norvane"));
    QCOMPARE(m_win->size(), QSize(488, 415));
    QCOMPARE(m_win->Version->caption(), QStringLiteral("Beta 11 build 0"));
    QCOMPARE(m_win->txtIP->text(), QStringLiteral("Entrez une adresse (IP ou DNS)"));
    QCOMPARE(m_win->txtIP->toolTip(),
             QStringLiteral("Le ping peut être effectué sur une DNS ou directement sur une adresse IP"));
    QVERIFY(!m_win->bIPFocus);
    // Right after load, the box doesn't have the focus and no cycle is running.
    QVERIFY(!m_win->bRunning);
    // The parameters come from "pc.dat", or the defaults without it.
    QVERIFY(m_win->cConfig);
    QCOMPARE(m_win->cConfig->tMax, 240);
    QCOMPARE(m_win->lblPing->caption(), QStringLiteral("(200)"));
    QCOMPARE(m_win->lblMs[0]->caption(), QStringLiteral("t Max (240 ms)"));
    QCOMPARE(m_win->lblMs[1]->caption(), QStringLiteral("t Min (0 ms)"));
    QCOMPARE(m_win->graph.PointCount, 0);
    // The saved window picture is for a look, not for comparing.
    m_win->show();
    // The list is cleared and then filled with 260 results. Whenever i % 37 == 5 (i = 5, 42, 79,
    // ...) the result is a timeout; otherwise it lies between 20 and 79 ms, so i = 1 gives 20 + 7
    // = 27 ms.
    m_echoes.results = {};
    for (int i = 0; i < 260; ++i)
        m_echoes.results << (i % 37 == 5 ? QStringLiteral("Timeout")
                                         : QStringLiteral("%1 ms").arg(20 + (i * 7) % 60));
    m_echoes.attach(*m_win);
    // With no delay, and with the script setting bStop after its last result, resumePing returns
    // once all 260 echoes are drawn.
    m_win->cConfig->Delay = 0;
    m_win->bStop = true;
    m_win->resumePing();
    // The picture is saved only when the variable names a folder, which is created if it is
    // missing.
    const QString out = qEnvironmentVariable("NORVANE_TEST_OUTPUT");
    if (!out.isEmpty()) {
        QDir().mkpath(out);
        m_win->grab().save(out + QStringLiteral("/frmMain.png"));
    }
}

void TstFrmMain::publicAddress_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shown");
    // $remote_addr is the server's variable for the client address, here the loopback.
    QTest::newRow("the peer's address")
        << QStringLiteral("default_type text/plain; return 200 \"$remote_addr\";")
        << QStringLiteral("127.0.0.1");
    // The blanks around the address are kept in the caption, not trimmed.
    QTest::newRow("as received, blanks kept")
        << QStringLiteral("default_type text/plain; return 200 \" 198.51.100.7 \";")
        << QStringLiteral(" 198.51.100.7 ");
    // An empty location adds no page, so the query gets no address and the caption shows the
    // unavailable text.
    QTest::newRow("page missing") << QString() << frmMain::unavailableAddressText();
    QTest::newRow("server error") << QStringLiteral("return 500;") << frmMain::unavailableAddressText();
}

void TstFrmMain::publicAddress()
{
    QFETCH(QString, location);
    QFETCH(QString, shown);
    testsupport::NginxPeer nginx;
    if (!location.isEmpty())
        nginx.addServerConfig(QStringLiteral("location = /ip_check.php { %1 }").arg(location));
    NORVANE_START_PEER(nginx);
    // Set before loadWindow, since the address query runs during load.
    EnvSetting site("NORVANE_SITE_HOST", QStringLiteral("127.0.0.1:%1").arg(nginx.port()));
    loadWindow();
    QCOMPARE(m_win->IP->caption(), shown);
    // The load went on past the query.
    QCOMPARE(m_win->Version->caption(), QStringLiteral("Beta 11 build 0"));
    // Also checks that the page was really requested; QTRY waits for the server's log to catch up.
    if (!location.isEmpty())
        QTRY_VERIFY(nginx.accessLog().contains(QStringLiteral("GET /ip_check.php")));
}

void TstFrmMain::refreshTimerQueriesAgain()
{
    // Unreachable at the load, reachable at the refresh.
    loadWindow();
    QCOMPARE(m_win->IP->caption(), frmMain::unavailableAddressText());
    QVERIFY(m_win->Timer3->isEnabled());
    // 50000 ms between refreshes.
    QCOMPARE(m_win->Timer3->interval(), 50000);
    testsupport::NginxPeer nginx;
    nginx.addServerConfig(
        QStringLiteral("location = /ip_check.php { default_type text/plain; return 200 \"$remote_addr\"; }"));
    NORVANE_START_PEER(nginx);
    EnvSetting site("NORVANE_SITE_HOST", QStringLiteral("127.0.0.1:%1").arg(nginx.port()));
    // Emitting Tick by hand runs the refresh now instead of after the interval; the timer must
    // stay enabled afterwards.
    emit m_win->Timer3->Tick();
    QCOMPARE(m_win->IP->caption(), QStringLiteral("127.0.0.1"));
    QVERIFY(m_win->Timer3->isEnabled());
}

void TstFrmMain::loadTimers_data()
{
    QTest::addColumn<QString>("generalStartup");
    QTest::addColumn<QString>("newsStartup");
    QTest::addColumn<QString>("ipFix");
    QTest::addColumn<bool>("newsTimer");
    QTest::addColumn<bool>("refreshTimer");
    // The news timer is expected on only when both Startup keys are 1. The refresh timer is
    // expected off when IPfix is 1 or 2, and on when the keys are missing or not numbers.
    QTest::newRow("news at start, refresh") << "1"
                                            << "1"
                                            << "0" << true << true;
    QTest::newRow("news off, fixed address") << "1"
                                             << "0"
                                             << "1" << false << false;
    QTest::newRow("wizard not done, fixed 2") << "0"
                                              << "1"
                                              << "2" << false << false;
    QTest::newRow("missing keys") << ""
                                  << ""
                                  << "" << false << true;
    QTest::newRow("not numbers") << "abc"
                                 << "1"
                                 << "x" << false << true;
}

void TstFrmMain::loadTimers()
{
    QFETCH(QString, generalStartup);
    QFETCH(QString, newsStartup);
    QFETCH(QString, ipFix);
    QFETCH(bool, newsTimer);
    QFETCH(bool, refreshTimer);
    m_env->setIni(QStringLiteral("General"), QStringLiteral("Startup"), generalStartup);
    m_env->setIni(QStringLiteral("News"), QStringLiteral("Startup"), newsStartup);
    m_env->setIni(QStringLiteral("General"), QStringLiteral("IPfix"), ipFix);
    loadWindow();
    QCOMPARE(m_win->Timer2->isEnabled(), newsTimer);
    // The interval is 2000 whether or not the timer is enabled.
    QCOMPARE(m_win->Timer2->interval(), 2000);
    QCOMPARE(m_win->Timer3->isEnabled(), refreshTimer);
}

void TstFrmMain::activationWithSavedAddressPingsIt()
{
    // Skipped, with echoPathUnavailable's reason, where echoes cannot be sent from this machine.
    if (const QString why = echoPathUnavailable(QString()); !why.isEmpty())
        QSKIP(qPrintable(why));
    m_env->setIni(QStringLiteral("Ping"), QStringLiteral("Adresse"), QStringLiteral("127.0.0.1"));
    loadWindow();
    // 20 ms between echoes, so the two real echoes arrive quickly.
    m_win->cConfig->Delay = 20;
    // Real echoes to this machine; the cycle is stopped after the second.
    QStringList results;
    // Wraps the real PingHost and stops the cycle after the second result. The lambda captures
    // results by reference, so the cycle must end before this test returns.
    m_win->pingHost = [&](qint32 size, qint32 ttl) {
        results << mPing::PingHost(size, ttl);
        if (results.size() == 2)
            m_win->bStop = true;
        return results.last();
    };
    // Showing the window activates it, and activation with a saved address starts the cycle;
    // resumePing is never called here.
    m_win->show();
    QTRY_COMPARE(results.size(), 2);
    QTRY_VERIFY(!m_win->bRunning);
    QCOMPARE(m_win->txtIP->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(mPing::TargetIP, std::int32_t(0x0100007f));
    const QRegularExpression echo(QStringLiteral("^\\d+ ms$"));
    for (const QString& r : results)
        QVERIFY2(echo.match(r).hasMatch(), qPrintable(r));
    // vping2 shows the last echo without its " ms": "3 ms" chopped by three characters gives "3".
    QCOMPARE(m_win->vping2->caption(), results.last().chopped(3));
}

void TstFrmMain::activationWithoutAddressRunsNothing()
{
    loadWindow();
    // The script is attached only to count calls: with no saved address, activation must never
    // reach pingHost.
    m_echoes.results = {QStringLiteral("1 ms")};
    m_echoes.attach(*m_win);
    m_win->show();
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
    // Lets any work queued by activation run before the count is read.
    QCoreApplication::processEvents();
    QCOMPARE(m_echoes.calls, 0);
    QCOMPARE(m_win->txtIP->text(), QStringLiteral("Entrez une adresse (IP ou DNS)"));
}

void TstFrmMain::enterWithEmptyBoxSavesTheEmptyText()
{
    // A saved address is present, so the empty text must overwrite it.
    m_env->setIni(QStringLiteral("Ping"), QStringLiteral("Adresse"), QStringLiteral("127.0.0.1"));
    loadWindow();
    m_echoes.results = {QStringLiteral("Err")};
    m_echoes.attach(*m_win);
    m_win->txtIP->setText(QString());
    // Return runs one pass with the box's text, which calls pingHost once and saves the empty text
    // under Ping/Adresse.
    QTest::keyClick(m_win.get(), Qt::Key_Return);
    QCOMPARE(m_echoes.calls, 1);
    QCOMPARE(m_env->ini(QStringLiteral("Ping"), QStringLiteral("Adresse")), QString());
    QCOMPARE(m_win->txtIP->text(), QString()); // Enter adds nothing
    // The empty address leaves TargetIP at 0.
    QCOMPARE(mPing::TargetIP, 0);
    // The next activation finds no address and starts nothing.
    m_win->Form_Activate();
    QCOMPARE(m_echoes.calls, 1);
}

void TstFrmMain::letterWhileGraphHasFocusIsAppendedAndStops()
{
    loadWindow();
    m_win->show();
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
    m_win->txtIP->setText(QStringLiteral("exemple"));
    // A delay of a minute keeps the cycle waiting after its first echo, so the timer's click and
    // key land during that wait.
    m_win->cConfig->Delay = 60000;
    m_echoes.results = QStringList(100, QStringLiteral("5 ms"));
    m_echoes.attach(*m_win);
    bool focusLeftBox = false;
    // Fires 30 ms into resumePing, which must run the event loop while it waits; the click moves
    // the focus to the graph and the key goes there.
    QTimer::singleShot(30, this, [&] {
        QTest::mouseClick(m_win->pctGraph, Qt::LeftButton, {}, QPoint(100, 50));
        // Recorded inside the timer, since the test can only check it after resumePing returns.
        focusLeftBox = !m_win->bIPFocus && m_win->pctGraph->hasFocus();
        QTest::keyClick(m_win->pctGraph, Qt::Key_A);
    });
    m_win->bStop = true;
    m_win->resumePing();
    // The letter both stopped the cycle after one echo and was appended to the box's text.
    QVERIFY(focusLeftBox);
    QCOMPARE(m_echoes.calls, 1);
    QVERIFY(m_win->bStop);
    QCOMPARE(m_win->txtIP->text(), QStringLiteral("exemplea"));
}

void TstFrmMain::letterInTheBoxStopsAndEditsOnce()
{
    loadWindow();
    m_win->show();
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
    m_win->txtIP->setText(QStringLiteral("exemple"));
    // Focus arrives as events, hence the QTRY that follows.
    m_win->txtIP->editor()->setFocus();
    QTRY_VERIFY(m_win->bIPFocus);
    // The caret is put at the end so that the typed B lands after "exemple".
    m_win->txtIP->moveCaretToEnd();
    m_win->cConfig->Delay = 60000;
    m_echoes.results = QStringList(100, QStringLiteral("5 ms"));
    m_echoes.attach(*m_win);
    QTimer::singleShot(30, this, [&] { QTest::keyClick(m_win->txtIP->editor(), Qt::Key_B); });
    m_win->bStop = true;
    m_win->resumePing();
    // One echo and a single B: the key stops the cycle and edits the text only once.
    QCOMPARE(m_echoes.calls, 1);
    QCOMPARE(m_win->txtIP->text(), QStringLiteral("exempleb"));
}

void TstFrmMain::controlKeyAppendedToTheBoxShows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QChar>("character");
    // QChar(8) and QChar(27) are the characters that Backspace and Escape carry.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QChar(8);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QChar(27);
}

// Typed while the box lacks the focus, a control key is appended to the address; the box must
// not look as if it held the clean address, since every echo to it now fails.
void TstFrmMain::controlKeyAppendedToTheBoxShows()
{
    QFETCH(int, key);
    QFETCH(QChar, character);
    loadWindow();
    m_win->show();
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
    const QString clean = QStringLiteral("exemple");
    m_win->txtIP->setText(clean);
    // Clicking the graph takes the focus from the box, so the next key goes to the window, which
    // appends it.
    QTest::mouseClick(m_win->pctGraph, Qt::LeftButton, {}, QPoint(100, 50));
    QVERIFY(!m_win->bIPFocus);
    QTest::keyClick(m_win->pctGraph, Qt::Key(key));
    QCOMPARE(m_win->txtIP->text(), clean + character);
    // The text's ink: a centred text merely moved by an unseen character looks the same.
    auto inkWidth = [this] {
        // Grabs the box and returns the width of the bounding rectangle of all pixels darker than
        // grey level 160.
        const QImage box = m_win->txtIP->grab().toImage();
        QRect ink;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                if (qGray(box.pixel(x, y)) < 160)
                    ink |= QRect(x, y, 1, 1);
        return ink.width();
    };
    // Width with the appended character, then with the clean text; at least 4 more pixels means
    // the character is drawn visibly.
    const int marked = inkWidth();

    m_win->txtIP->setText(clean);
    const int plain = inkWidth();
    QVERIFY2(marked >= plain + 4,
             qPrintable(
                 QStringLiteral("%1 pixels of text with the character, %2 without").arg(marked).arg(plain)));
}

// A middle dot typed in the box, then a Backspace appended while the graph has the focus:
// erasing the dot in the box takes the dot, and the box never shows the address with its dot
// as it shows the address with the appended key.
void TstFrmMain::erasingATypedDotKeepsTheAppendedKey()
{
    loadWindow();
    m_win->show();
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
    // The editor must be a QLineEdit so the caret can be placed at an exact position.
    auto* line = qobject_cast<QLineEdit*>(m_win->txtIP->editor());
    QVERIFY(line);
    m_win->txtIP->setText(QString());
    line->setFocus();
    QTRY_VERIFY(m_win->bIPFocus);
    // Typed while the box has the focus: nine address characters and the dot, 10 characters in
    // all.
    QTest::keyClicks(line, QStringLiteral("127.0.0.1\u00b7"));
    QTest::mouseClick(m_win->pctGraph, Qt::LeftButton, {}, QPoint(100, 50));
    QVERIFY(!m_win->bIPFocus);
    QTest::keyClick(m_win->pctGraph, Qt::Key_Backspace);
    // \b is the Backspace character, appended after the dot.
    QCOMPARE(m_win->txtIP->text(), QStringLiteral("127.0.0.1\u00b7\b"));

    line->setFocus();
    QTRY_VERIFY(m_win->bIPFocus);
    line->setCursorPosition(10); // after the dot
    QTest::keyClick(line, Qt::Key_Backspace);
    QCOMPARE(m_win->txtIP->text(), QStringLiteral("127.0.0.1\b"));

    // Seen without the caret: the address and the key's mark, unlike the address and a dot.
    QTest::mouseClick(m_win->pctGraph, Qt::LeftButton, {}, QPoint(100, 50));
    QVERIFY(!m_win->bIPFocus);
    // A picture of the box without the caret: the text with the dot must look different from it,
    // while setting the text it already held must match it pixel for pixel.
    const QImage shown = m_win->txtIP->grab().toImage();
    m_win->txtIP->setText(QStringLiteral("127.0.0.1\u00b7"));
    QVERIFY(m_win->txtIP->grab().toImage() != shown);
    m_win->txtIP->setText(QStringLiteral("127.0.0.1\b"));
    QCOMPARE(m_win->txtIP->grab().toImage(), shown);
}

QTEST_MAIN(TstFrmMain)
#include "tst_frmmain.moc"
