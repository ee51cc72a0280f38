#include "MonitorTestKit.h"
#include "Norvane/frmMain.h"
#include "Norvane/mPing.h"
#include "platform/Clock.h"
#include "ui/Events.h"
#include "ui/Image.h"
#include "ui/TextBox.h"

#include <memory>
#include <QElapsedTimer>
#include <QtTest>

using monitortest::ScriptedEchoes;

// The wait between echoes: window events run inside it, the stop flag ends it at once,
// and a start inside it restarts the running cycle, which keeps the shared flag.
class TstPingWait : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopClickDuringTheWaitEndsAtOnce();
    void eventsRunDuringTheWait();
    void enterDuringTheWaitRestartsTheCycle();
    void resumeOnlyWhenStopped();
    void tickCountPassingItsLimits_data();
    void tickCountPassingItsLimits();

private:
    void clickAt(const QPoint& clientPoint);

    std::unique_ptr<monitortest::Surroundings> m_env;
    std::unique_ptr<frmMain> m_win;
    ScriptedEchoes m_echoes;
};

void TstPingWait::init()
{
    m_env = std::make_unique<monitortest::Surroundings>();
    QVERIFY(m_env->folder.isValid());
    m_win = std::make_unique<frmMain>();
    m_win->load();
    QVERIFY(m_win->cConfig);
    m_echoes = ScriptedEchoes();
    m_echoes.results = QStringList(1000, QStringLiteral("5 ms"));
    m_echoes.attach(*m_win);
}

void TstPingWait::cleanup()
{
    m_win.reset();
    m_env.reset();
}

// A click on whatever control lies at that place of the window.
void TstPingWait::clickAt(const QPoint& clientPoint)
{
    QWidget* target = m_win->childAt(clientPoint);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(m_win.get(), clientPoint));
}

void TstPingWait::stopClickDuringTheWaitEndsAtOnce()
{
    m_win->cConfig->Delay = 60000;
    QTimer::singleShot(50, this, [this] { clickAt(QPoint(222, 255)); }); // Stopping
    QElapsedTimer clock;
    clock.start();
    m_win->bStop = true;
    m_win->resumePing();
    QVERIFY2(clock.elapsed() < 10000, "the stop waited for the deadline");
    QCOMPARE(m_echoes.calls, 1);
    QVERIFY(m_win->bStop);
    QVERIFY(!m_win->bRunning);
}

void TstPingWait::eventsRunDuringTheWait()
{
    m_win->cConfig->Delay = 200;
    m_echoes.results = QStringList(2, QStringLiteral("5 ms"));
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start(10);
    bool runningSeen = false;
    QTimer::singleShot(50, this, [&] { runningSeen = m_win->bRunning; });
    m_win->bStop = true;
    m_win->resumePing();
    QCOMPARE(m_echoes.calls, 2);
    QVERIFY(runningSeen);
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

void TstPingWait::enterDuringTheWaitRestartsTheCycle()
{
    m_win->cConfig->Delay = 60000;
    m_win->txtIP->setText(QStringLiteral("127.0.0.1"));
    QList<bool> runningAtEcho;
    QList<int> loopsAtEcho;
    m_echoes.beforeEach = [&](int) {
        runningAtEcho.append(m_win->bRunning);
        loopsAtEcho.append(ui::nestingDepth());
    };
    int callsAtStop = -1;
    QTimer::singleShot(30, this, [this] { QTest::keyClick(m_win.get(), Qt::Key_Return); });
    QTimer::singleShot(150, this, [&] {
        callsAtStop = m_echoes.calls;
        clickAt(QPoint(222, 255)); // Stopping
    });
    QElapsedTimer clock;
    clock.start();
    m_win->bStop = true;
    m_win->resumePing();
    QVERIFY(clock.elapsed() < 10000);
    // One echo before Enter, one as the cycle starts again, none after the stop; the second
    // is sent from where the first was, not from a cycle nested in the wait.
    QCOMPARE(callsAtStop, 2);
    QCOMPARE(m_echoes.calls, 2);
    QCOMPARE(runningAtEcho, QList<bool>({true, true}));
    QCOMPARE(loopsAtEcho.size(), 2);
    QCOMPARE(loopsAtEcho.at(1), loopsAtEcho.at(0));
    QVERIFY(!m_win->bRunning);
    QVERIFY(m_win->bStop);
}

void TstPingWait::resumeOnlyWhenStopped()
{
    // Before anything stopped a cycle, and while one runs, Resume does nothing.
    m_win->cConfig->Delay = 0;
    m_win->bStop = false;
    clickAt(QPoint(160, 255)); // Playping
    QCOMPARE(m_echoes.calls, 0);

    m_win->cConfig->Delay = 60000;
    int callsAfterInnerResume = -1;
    QTimer::singleShot(30, this, [&] {
        clickAt(QPoint(160, 255));
        callsAfterInnerResume = m_echoes.calls;
        m_win->stopPing();
    });
    m_win->bStop = true;
    m_win->resumePing();
    QCOMPARE(callsAfterInnerResume, 1);
    QCOMPARE(m_echoes.calls, 1);

    // Stopped, Resume pings the target resolved last, without reading the box.
    mPing::SetPingTarget(QStringLiteral("127.0.0.1"));
    m_win->txtIP->setText(QStringLiteral("192.0.2.1"));
    const QString saved = m_env->ini(QStringLiteral("Ping"), QStringLiteral("Adresse"));
    m_echoes.results = {QStringLiteral("1 ms")};
    m_echoes.calls = 0;
    m_win->cConfig->Delay = 0;
    clickAt(QPoint(160, 255));
    QCOMPARE(m_echoes.calls, 1);
    QCOMPARE(mPing::TargetIP, std::int32_t(0x0100007f));
    QCOMPARE(m_env->ini(QStringLiteral("Ping"), QStringLiteral("Adresse")), saved);
}

void TstPingWait::tickCountPassingItsLimits_data()
{
    QTest::addColumn<quint32>("start");
    QTest::newRow("sign bit") << quint32(0x7fffffe0u);
    QTest::newRow("wrap") << quint32(0xffffffe0u);
}

void TstPingWait::tickCountPassingItsLimits()
{
    // A tick count that starts just below the limit; each wait moves it on to its deadline.
    QFETCH(quint32, start);
    platform::ManualClock clock(0.0, start);
    m_win->cConfig->Delay = 60;
    m_echoes.results = QStringList(4, QStringLiteral("5 ms"));
    m_win->bStop = true;
    m_win->resumePing();
    // Three full waits, across the limit: neither cut short nor stalled.
    QCOMPARE(m_echoes.calls, 4);
    QCOMPARE(clock.tick() - start, 3u * 60u);
}

QTEST_MAIN(TstPingWait)
#include "tst_pingwait.moc"
