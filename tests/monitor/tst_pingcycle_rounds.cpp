#include "MonitorTestKit.h"
#include "Norvane/frmAbout.h"
#include "Norvane/Frminforaz.h"
#include "Norvane/FrmIP.h"
#include "Norvane/frmMain.h"
#include "Norvane/frmParams.h"
#include "Norvane/FrmUpload.h"
#include "Norvane/mPing.h"
#include "ui/Events.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Render.h"
#include "ui/TextBox.h"

#include <malloc.h>
#include <memory>
#include <QApplication>
#include <QPointer>
#include <QtTest>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime says how much it has handed out and not had back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// The sanitizer's allocator keeps freed blocks back for a while: resident memory then grows
// with what was freed, and only the bytes in use tell what is kept.
constexpr bool kResidentTellsGrowth = false;
#else
constexpr bool kResidentTellsGrowth = true;
#endif

// Long runs of the ping cycle, as a monitor left open for days sees them: the window is
// activated again and again, notices, the about box and the options dialog open and close,
// and neither the stack nor the memory may grow with it.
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

// What the process holds: resident pages (all of them, and those of its own memory, without
// the library files' pages that code run for the first time brings in), bytes the allocator
// has handed out and not got back, widgets and windows alive.
struct Usage {
    qint64 rss = -1;
    qint64 anonymous = -1;
    qint64 heap = -1;
    qsizetype widgets = -1;
    qsizetype windows = -1;
};

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 anonymousResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" MB");
}

Usage usage()
{
    // Free pages the allocator still keeps are given back first: a passing peak (more windows
    // waiting for release while the machine is busy) is no growth.
    malloc_trim(0);
    Usage u;
    u.rss = residentBytes();
    u.anonymous = anonymousResidentBytes();
#ifdef __SANITIZE_ADDRESS__
    u.heap = qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 allocator = mallinfo2();
    u.heap = qint64(allocator.uordblks + allocator.hblkhd);
#endif
    u.widgets = QApplication::allWidgets().size();
    u.windows = QGuiApplication::allWindows().size();
    return u;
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
    constexpr int kWarmUp = 100;
    constexpr int kRounds = 900;
    constexpr qint64 kGrowth = 512 * 1024;
    showWindowAndSaveAddress(QStringLiteral("127.0.0.1"));
    if (QTest::currentTestFailed())
        return;
    m_win->cConfig->Delay = 20;
    int echoes = 0;
    m_win->pingHost = [&](qint32 size, qint32 ttl) {
        ++echoes;
        return mPing::PingHost(size, ttl);
    };

    // One round opens each window the main window opens with a click, draws it as the screen
    // would and closes it with its own button: the reset, upload and address notices, the
    // about box, then the options dialog (modal, cancelled). Each round first checks that the
    // windows of the round before last are gone.
    int rounds = 0;
    QPointer<ui::Form> opened[2][5];
    QString leak;
    Usage warm;
    Usage end;
    QTimer driver;
    driver.setInterval(0);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (m_win->bStop || !m_win->bRunning)
            return;
        const int slot = rounds % 2;
        for (const QPointer<ui::Form>& f : opened[slot]) {
            if (f) {
                leak = QStringLiteral("%1 closed in round %2 still exists in round %3")
                           .arg(QString::fromLatin1(f->metaObject()->className()))
                           .arg(rounds - 2)
                           .arg(rounds);
                m_win->stopPing();
                return;
            }
        }
        if (rounds == kWarmUp)
            warm = usage();
        if (rounds == kWarmUp + kRounds) {
            end = usage();
            m_win->stopPing();
            return;
        }
        ++rounds;
        const auto seen = [&](int index, ui::Form* window) {
            opened[slot][index] = window;
            QVERIFY(window->isVisible());
            QVERIFY(!ui::renderWindow(window).isNull());
        };
        m_win->resetMinMax();
        auto* reset = ui::form<Frminforaz>();
        seen(0, reset);
        QTest::mouseClick(reset->Image2, Qt::LeftButton);
        QVERIFY(!ui::isLoaded<Frminforaz>());

        m_win->showUploadNotice();
        auto* upload = ui::form<FrmUpload>();
        seen(1, upload);
        QTest::mouseClick(upload->Image1, Qt::LeftButton);
        QVERIFY(!ui::isLoaded<FrmUpload>());

        m_win->copyPublicAddress();
        auto* address = ui::form<FrmIP>();
        seen(2, address);
        QTest::mouseClick(address->Image2, Qt::LeftButton);
        QVERIFY(!ui::isLoaded<FrmIP>());

        m_win->openAbout();
        auto* about = ui::form<frmAbout>();
        seen(3, about);
        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
        QVERIFY(!ui::isLoaded<frmAbout>());

        QTimer::singleShot(0, this, [&, slot] {
            QVERIFY(ui::isLoaded<frmParams>());
            auto* options = ui::form<frmParams>();
            seen(4, options);
            QTest::mouseClick(options->cmdCancel, Qt::LeftButton);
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
    QVERIFY(warm.rss > 0 && end.rss > 0 && warm.anonymous > 0 && end.anonymous > 0);
    qInfo("after %d rounds: resident %s (own %s), heap in use %s", kWarmUp, qPrintable(megabytes(warm.rss)),
          qPrintable(megabytes(warm.anonymous)), qPrintable(megabytes(warm.heap)));
    qInfo("after %d rounds: resident %s (own %s), heap in use %s", kWarmUp + kRounds,
          qPrintable(megabytes(end.rss)), qPrintable(megabytes(end.anonymous)),
          qPrintable(megabytes(end.heap)));
    QCOMPARE(end.widgets, warm.widgets);
    QCOMPARE(end.windows, warm.windows);
    QVERIFY2(end.heap - warm.heap < kGrowth,
             qPrintable(QStringLiteral("heap in use grew by %1").arg(megabytes(end.heap - warm.heap))));
    if (!kResidentTellsGrowth)
        return;
    QVERIFY2(end.anonymous - warm.anonymous < kGrowth,
             qPrintable(QStringLiteral("resident memory of its own grew by %1")
                            .arg(megabytes(end.anonymous - warm.anonymous))));
    QVERIFY2(end.rss - warm.rss < 2 * 1024 * 1024,
             qPrintable(QStringLiteral("resident memory grew by %1").arg(megabytes(end.rss - warm.rss))));
}

QTEST_MAIN(TstPingCycleRounds)
#include "tst_pingcycle_rounds.moc"
