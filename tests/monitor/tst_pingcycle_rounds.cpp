#include "MonitorTestKit.h"
#include "Norvane/FrmIP.h"
#include "Norvane/frmMain.h"
#include "Norvane/frmParams.h"
#include "Norvane/mPing.h"
#include "ui/Events.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

#include <memory>
#include <QApplication>
#include <QPointer>
#include <QtTest>
#include <unistd.h>

// Long runs of the ping cycle, as a monitor left open for days sees them: the window is
// activated again and again, notices and the options dialog open and close, and neither the
// stack nor the memory may grow with it.
class TstPingCycleRounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void activationsRestartTheRunningCycle();
    void windowsClosedWhilePingingAreReleased();

private:
    void showWindowAndSaveAddress(const QString& address);

    std::unique_ptr<monitortest::Surroundings> m_env;
    std::unique_ptr<frmMain> m_win;
};

namespace
{

QtMessageHandler g_defaultHandler = nullptr;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" MB");
}

} // namespace

void TstPingCycleRounds::initTestCase()
{
    // Each modal show says so on this platform; a thousand of them would hide the figures.
    g_defaultHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.contains(QLatin1String("does not support raise()")))
                g_defaultHandler(type, context, message);
        });
}

void TstPingCycleRounds::init()
{
    m_env = std::make_unique<monitortest::Surroundings>();
    QVERIFY(m_env->folder.isValid());
}

void TstPingCycleRounds::cleanup()
{
    m_win.reset();
    ui::doEvents();
    m_env.reset();
}

// The window is shown and active before the address is saved, so that its first activation
// starts nothing and the test starts the cycle itself.
void TstPingCycleRounds::showWindowAndSaveAddress(const QString& address)
{
    m_win = std::make_unique<frmMain>();
    m_win->load();
    m_win->show();
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
    QCoreApplication::processEvents();
    m_env->setIni(QStringLiteral("Ping"), QStringLiteral("Adresse"), address);
}

void TstPingCycleRounds::activationsRestartTheRunningCycle()
{
    constexpr int kActivations = 5000;
    constexpr int kWarmUp = 500;   // memory is compared from here on
    constexpr int kChecked = 1234; // the saved address changes before this activation
    showWindowAndSaveAddress(QStringLiteral("127.0.0.1"));
    if (QTest::currentTestFailed())
        return;
    // Only starts ping here: each activation answers with exactly one echo.
    m_win->cConfig->Delay = 60000;

    ui::Form other;
    other.setClientSize(100, 60);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    int echoes = 0;
    int firstDepth = -1;
    quintptr firstStack = 0;
    qint64 stackSpread = 0;
    int depthSeen = -1;
    qint64 rssWarm = -1;
    qint64 rssEnd = -1;
    QStringList seenAtChecked;
    m_win->pingHost = [&](qint32, qint32) {
        volatile char here = 0;
        const auto stack = reinterpret_cast<quintptr>(&here);
        ++echoes;
        if (echoes == 1) {
            firstDepth = ui::nestingDepth();
            firstStack = stack;
        }
        depthSeen = std::max(depthSeen, ui::nestingDepth());
        stackSpread = std::max<qint64>(stackSpread, qAbs(qint64(firstStack) - qint64(stack)));
        // A cycle nested in the last one: stop before the stack runs out.
        if (depthSeen != firstDepth || stackSpread > 1024)
            m_win->stopPing();
        if (echoes == kChecked + 1)
            seenAtChecked = {m_win->vpingmin->caption(), m_win->vpingmax->caption(), m_win->txtIP->text(),
                             QString::number(mPing::TargetIP, 16)};
        if (echoes == kWarmUp + 1)
            rssWarm = residentBytes();
        if (echoes == kActivations + 1) {
            rssEnd = residentBytes();
            m_win->stopPing(); // the flag the restarted cycle shares
        }
        return QStringLiteral("%1 ms").arg(10 + echoes % 50);
    };

    // Inside the cycle's wait: once the last activation has been answered, the focus goes to
    // the other window and comes back, which activates the main window again.
    int asked = 0;
    QTimer driver;
    driver.setInterval(0);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (echoes != asked + 1 || asked >= kActivations || m_win->bStop)
            return;
        QWidget* active = QApplication::activeWindow();
        if (active == m_win.get()) {
            other.activateWindow();
        } else if (active == &other) {
            ++asked;
            if (asked == kChecked) {
                m_env->setIni(QStringLiteral("Ping"), QStringLiteral("Adresse"), QStringLiteral("127.0.0.2"));
                m_win->txtIP->setText(QStringLiteral("typed, not entered"));
            }
            m_win->activateWindow();
        }
    });
    driver.start();

    // The first start, as the activation handler runs it; it returns when the cycle stops.
    m_win->Form_Activate();
    driver.stop();

    QVERIFY2(depthSeen == firstDepth,
             qPrintable(QStringLiteral("event loops at the first echo: %1, later: %2 (after %3 echoes)")
                            .arg(firstDepth)
                            .arg(depthSeen)
                            .arg(echoes)));
    QVERIFY2(stackSpread <= 1024, qPrintable(QStringLiteral("stack moved by %1 bytes").arg(stackSpread)));
    QCOMPARE(asked, kActivations);
    QCOMPARE(echoes, kActivations + 1); // nothing after the stop
    QVERIFY(!m_win->bRunning);
    QVERIFY(m_win->bStop);
    // A restart shows what a fresh cycle shows: minimum and maximum reset, the saved address
    // in the box and resolved again.
    QCOMPARE(seenAtChecked, (QStringList{QStringLiteral("999"), QStringLiteral("0"),
                                         QStringLiteral("127.0.0.2"), QStringLiteral("200007f")}));
    QVERIFY(rssWarm > 0 && rssEnd > 0);
    qInfo("resident memory after %d activations: %s, after %d: %s", kWarmUp, qPrintable(megabytes(rssWarm)),
          kActivations, qPrintable(megabytes(rssEnd)));
    QVERIFY2(rssEnd - rssWarm < 2 * 1024 * 1024,
             qPrintable(QStringLiteral("grew by %1").arg(megabytes(rssEnd - rssWarm))));
}

void TstPingCycleRounds::windowsClosedWhilePingingAreReleased()
{
    constexpr int kWarmUp = 50;
    constexpr int kRounds = 1000;
    showWindowAndSaveAddress(QStringLiteral("127.0.0.1"));
    if (QTest::currentTestFailed())
        return;
    m_win->cConfig->Delay = 20;
    int echoes = 0;
    m_win->pingHost = [&](qint32, qint32) {
        ++echoes;
        return QStringLiteral("7 ms");
    };

    // One round: the copy-address notice opens and is closed with its button, then the options
    // dialog opens and is cancelled. Each round first checks that the windows of the round
    // before last are gone.
    int rounds = 0;
    QPointer<FrmIP> notices[2];
    QPointer<frmParams> dialogs[2];
    QString leak;
    qint64 rssWarm = -1;
    qint64 rssEnd = -1;
    QTimer driver;
    driver.setInterval(0);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (m_win->bStop || !m_win->bRunning)
            return;
        const int slot = rounds % 2;
        if (notices[slot] || dialogs[slot]) {
            leak = QStringLiteral("the windows closed in round %1 still exist in round %2")
                       .arg(rounds - 2)
                       .arg(rounds);
            m_win->stopPing();
            return;
        }
        if (rounds == kWarmUp)
            rssWarm = residentBytes();
        if (rounds == kWarmUp + kRounds) {
            rssEnd = residentBytes();
            m_win->stopPing();
            return;
        }
        ++rounds;
        m_win->copyPublicAddress();
        notices[slot] = ui::form<FrmIP>();
        QVERIFY(notices[slot]->isVisible());
        QTest::mouseClick(notices[slot]->Image2, Qt::LeftButton);
        QVERIFY(!ui::isLoaded<FrmIP>());

        QTimer::singleShot(0, this, [&] {
            QVERIFY(ui::isLoaded<frmParams>());
            dialogs[slot] = ui::form<frmParams>();
            QTest::mouseClick(dialogs[slot]->cmdCancel, Qt::LeftButton);
        });
        m_win->openOptions();
        QVERIFY(!ui::isLoaded<frmParams>());
    });
    driver.start();

    m_win->Form_Activate();
    driver.stop();

    QVERIFY2(leak.isEmpty(), qPrintable(leak));
    QCOMPARE(rounds, kWarmUp + kRounds);
    QVERIFY(echoes > 1);
    QVERIFY(!m_win->bRunning);
    QVERIFY(rssWarm > 0 && rssEnd > 0);
    qInfo("resident memory after %d rounds: %s, after %d more: %s", kWarmUp, qPrintable(megabytes(rssWarm)),
          kRounds, qPrintable(megabytes(rssEnd)));
    QVERIFY2(rssEnd - rssWarm < 2 * 1024 * 1024,
             qPrintable(QStringLiteral("grew by %1").arg(megabytes(rssEnd - rssWarm))));
}

QTEST_MAIN(TstPingCycleRounds)
#include "tst_pingcycle_rounds.moc"
