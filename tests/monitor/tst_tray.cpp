// The main window in a real notification area: an X server of the test's own with a window
// manager that minimises and a tray that embeds the icon. The pointer is moved and clicked
// with the X server's test extension, as a user's would be.
#include "MonitorTestKit.h"
#include "Norvane/frmMain.h"
#include "Norvane/frmParams.h"
#include "support/TrayDesktop.h"
#include "ui/Bubble.h"
#include "ui/CommandButton.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"
#include "ui/TextBox.h"
#include "ui/TrayIcon.h"

#include <memory>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QToolTip>
#include <QtTest>
#include <QWindow>

using monitortest::ScriptedEchoes;

namespace
{
testsupport::TrayDesktop* g_desktop = nullptr;
QString g_skip;
} // namespace

class TstTray : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void iconSitsInTheTray();
    void minimiseParksTheDelayAndAClickBringsItBack();
    void restoreWhileShownChangesNothing_data();
    void restoreWhileShownChangesNothing();
    void rightClickWhileShownOpensTheMenuAtThePointer();
    void toolTipLines_data();
    void toolTipLines();
    void graphShownAtTheRestoreIsTheGraphDrawnEveryEcho();
    void quitFromTheMenuWhileParkedSavesTheUsersDelay();
    void optionsFromTheMenuWhileParkedSetTheParkedDelay_data();
    void optionsFromTheMenuWhileParkedSetTheParkedDelay();
    void trayGoingAwayBringsTheWindowBack(); // last: it stops the tray

private:
    void loadWindow(qint32 delay);
    void minimise();
    QPoint iconCentre();

    std::unique_ptr<monitortest::Surroundings> m_env;
    std::unique_ptr<frmMain> m_win;
};

void TstTray::init()
{
    if (!g_skip.isEmpty())
        QSKIP(qPrintable(g_skip));
    m_env = std::make_unique<monitortest::Surroundings>();
    QVERIFY(m_env->folder.isValid());
}

void TstTray::cleanup()
{
    m_win.reset();
    m_env.reset();
}

void TstTray::loadWindow(qint32 delay)
{
    m_win = std::make_unique<frmMain>();
    m_win->load();
    m_win->cConfig->Delay = delay;
    m_win->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    QTRY_VERIFY(g_desktop->trayIconWindow() != 0);
}

// As the window manager's minimise does it: a request that the manager carries out.
void TstTray::minimise()
{
    g_desktop->run(QStringLiteral("xdotool"),
                   {QStringLiteral("windowminimize"), QString::number(m_win->windowHandle()->winId())});
    QTRY_VERIFY(m_win->isParkedInTray());
}

QPoint TstTray::iconCentre()
{
    return g_desktop->screenRect(g_desktop->trayIconWindow()).center();
}

void TstTray::iconSitsInTheTray()
{
    loadWindow(100);
    QVERIFY(ui::TrayIcon::areaAvailable());
    QVERIFY(m_win->csTray1->isVisible());
    const QRect icon = g_desktop->screenRect(g_desktop->trayIconWindow());
    QVERIFY(icon.width() > 0 && icon.width() <= 24);
    QCOMPARE(m_win->windowIcon().availableSizes().size(), 4);
    // The icon leaves with the window.
    m_win.reset();
    QTRY_COMPARE(g_desktop->trayIconWindow(), quint64(0));
}

void TstTray::minimiseParksTheDelayAndAClickBringsItBack()
{
    loadWindow(250);
    const quint64 id = m_win->windowHandle()->winId();
    QList<qint32> delays; // the delay each pass of the cycle waits after its echo
    bool clicked = false;
    ScriptedEchoes echoes;
    for (int i = 0; i < 400; ++i)
        echoes.results << QStringLiteral("12 ms");
    echoes.beforeEach = [&](int call) {
        if (call > 0)
            delays << m_win->cConfig->Delay;
        if (call == 0)
            QMetaObject::invokeMethod(
                this, [&] { minimise(); }, Qt::QueuedConnection);
        if (call == 5 && !clicked) {
            QVERIFY(m_win->isParkedInTray());
            clicked = true;
            g_desktop->click(iconCentre(), 1);
        }
        if (call > 5 && m_win->isVisible())
            m_win->bStop = true;
    };
    echoes.attach(*m_win);
    m_win->bStop = true;
    m_win->resumePing();

    // Minimised: hidden, no taskbar entry, the user's delay parked, echoes 10 ms apart.
    QVERIFY(clicked);
    QVERIFY(delays.size() >= 5);
    for (int i = 1; i < 5; ++i)
        QCOMPARE(delays[i], 10);
    QCOMPARE(m_win->DelaySave->caption(), QStringLiteral("250"));
    // The click brought it back: shown, normal, on the screen and in the taskbar's list.
    QVERIFY(m_win->isVisible());
    QVERIFY(!m_win->isMinimized());
    QCOMPARE(m_win->cConfig->Delay, 250);
    QTRY_VERIFY(g_desktop->isViewable(id));
    QTRY_VERIFY(g_desktop->clientList().contains(id));
    QVERIFY(m_win->csTray1->isVisible());
}

void TstTray::restoreWhileShownChangesNothing_data()
{
    QTest::addColumn<bool>("menuEntry");
    QTest::newRow("click 1") << false;
    QTest::newRow("entry Norvane") << true;
}

void TstTray::restoreWhileShownChangesNothing()
{
    QFETCH(bool, menuEntry);
    loadWindow(250);
    m_win->DelaySave->setCaption(QStringLiteral("40"));
    const QRect place = m_win->geometry();
    if (menuEntry)
        m_win->tray.mnuPar[0]->trigger();
    else
        m_win->tray.TrayClick(1);
    QVERIFY(m_win->isVisible());
    QVERIFY(!m_win->isMinimized());
    QCOMPARE(m_win->geometry(), place);
    QCOMPARE(m_win->cConfig->Delay, 250);
}

void TstTray::rightClickWhileShownOpensTheMenuAtThePointer()
{
    loadWindow(100);
    const QPoint at = iconCentre();
    QRect menuPlace;
    bool active = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (m_win->tray.mnuParams->isVisible() && menuPlace.isNull()) {
            menuPlace = m_win->tray.mnuParams->geometry();
            active = m_win->isActiveWindow();
            m_win->tray.mnuParams->close();
        }
    });
    poll.start(20);
    g_desktop->click(at, 3);
    QTRY_VERIFY(!menuPlace.isNull());
    // At the pointer, kept on the screen: the pointer is at one of its top corners.
    QVERIFY2(qAbs(menuPlace.top() - at.y()) <= 1,
             qPrintable(QStringLiteral("%1 %2").arg(menuPlace.top()).arg(at.y())));
    QVERIFY(menuPlace.left() <= at.x() && menuPlace.right() + 1 >= at.x());
    QVERIFY(active);
    QStringList captions;
    for (QAction* a : m_win->tray.mnuParams->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    const QString expected = QStringLiteral("&Norvane|&Pallox|&Test Download|&IP > Presse Papier|-|&Options|"
                                            "&Update|&A propos|-|&Quitter");
    QCOMPARE(captions.join(QLatin1Char('|')), expected);
}

void TstTray::toolTipLines_data()
{
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("ping");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no test saved yet") << ""
                                       << " Ko/s" << false << "23"
                                       << "Norvane\r\n* Ping = 23 ms\r\n* Descendant = Test Non effectué ";
    QTest::newRow("paused") << "12,50"
                            << " Ko/s" << true << "23"
                            << "Norvane\r\n* Ping = En Pause\r\n* Descendant = 12,50 Ko/s";
    QTest::newRow("before the first echo") << "980"
                                           << " Bytes/s" << false << ""
                                           << "Norvane\r\n* Ping =  ms\r\n* Descendant = 980 Bytes/s";
}

void TstTray::toolTipLines()
{
    QFETCH(QString, average);
    QFETCH(QString, unit);
    QFETCH(bool, paused);
    QFETCH(QString, ping);
    QFETCH(QString, expected);
    m_env->setIni(QStringLiteral("Download"), QStringLiteral("DLmoy"), average);
    m_env->setIni(QStringLiteral("Download"), QStringLiteral("Unit1"), unit);
    loadWindow(100);
    m_win->bStop = paused;
    m_win->vping2->setCaption(ping);
    g_desktop->moveTo(QPoint(300, 400));
    QTest::qWait(100);
    g_desktop->moveTo(iconCentre());
    QTRY_VERIFY(ui::currentTipWindow() != nullptr);
    QCOMPARE(m_win->csTray1->toolTip(), expected);
    auto* tip = qobject_cast<QLabel*>(ui::currentTipWindow());
    QVERIFY(tip);
    QCOMPARE(tip->text(), expected);
    // The icon's tip is painted over three lines, sized to them.
    QVERIFY(ui::bubbleState() == ui::BubbleState::TakenOver);
    QTRY_COMPARE(tip->size(), ui::CalcBubbleSize(expected, ui::bubbleFont()));
    QCOMPARE(ui::AttachBubble(), false);
    g_desktop->moveTo(QPoint(300, 400));
}

// Two windows get the same echoes: one parked in the tray all along, one never hidden. At the
// restore, the parked one shows the very graph the other drew echo after echo.
void TstTray::graphShownAtTheRestoreIsTheGraphDrawnEveryEcho()
{
    QStringList results;
    for (int i = 0; i < 520; ++i)
        results << (i % 37 == 5   ? QStringLiteral("Timeout")
                    : i % 53 == 0 ? QStringLiteral("0 ms")
                                  : QStringLiteral("%1 ms").arg((i * 7919) % 300));
    frmMain drawn;
    drawn.load();
    drawn.cConfig->Delay = 0;
    ScriptedEchoes reference;
    reference.results = results;
    reference.attach(drawn);
    drawn.bStop = true;
    drawn.resumePing();
    QCOMPARE(reference.calls, results.size());

    loadWindow(0);
    minimise();
    QCOMPARE(m_win->cConfig->Delay, 10);
    m_win->cConfig->Delay = 0; // the same pixels at any delay; this keeps the test short
    ScriptedEchoes parked;
    parked.results = results;
    parked.beforeEach = [&](int) { QVERIFY(m_win->isParkedInTray()); };
    parked.attach(*m_win);
    m_win->bStop = true;
    m_win->resumePing();
    m_win->tray.TrayClick(1);
    QVERIFY(m_win->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    QCOMPARE(m_win->pctGraph->image(), drawn.pctGraph->image());
    QCOMPARE(m_win->pctTmp->image(), drawn.pctTmp->image());
    // And on the screen.
    QCOMPARE(m_win->pctGraph->grab().toImage(), drawn.pctGraph->grab().toImage());
}

void TstTray::quitFromTheMenuWhileParkedSavesTheUsersDelay()
{
    loadWindow(250);
    minimise();
    QCOMPARE(m_win->cConfig->Delay, 10);
    m_win->tray.mnuPar[9]->trigger();
    QVERIFY(!m_win->isFormLoaded());
    const QByteArray pc = m_env->folder.readFile(QStringLiteral("pc.dat"));
    QVERIFY(pc.size() >= 16);
    QCOMPARE(pc.mid(12, 4), QByteArray("\xfa\x00\x00\x00", 4));
}

void TstTray::optionsFromTheMenuWhileParkedSetTheParkedDelay_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("parked"); // DelaySave afterwards, then the delay at the restore
    QTest::newRow("confirmed") << true << QStringLiteral("300") << QStringLiteral("300");
    QTest::newRow("cancelled") << false << QStringLiteral("300") << QStringLiteral("250");
}

void TstTray::optionsFromTheMenuWhileParkedSetTheParkedDelay()
{
    QFETCH(bool, confirm);
    QFETCH(QString, typed);
    QFETCH(QString, parked);
    // The options dialog works on the program's own main window, so this one is it.
    frmMain* win = ui::form<frmMain>();
    win->cConfig->Delay = 250;
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    QTRY_VERIFY(g_desktop->trayIconWindow() != 0);
    g_desktop->run(QStringLiteral("xdotool"),
                   {QStringLiteral("windowminimize"), QString::number(win->windowHandle()->winId())});
    QTRY_VERIFY(win->isParkedInTray());
    QCOMPARE(win->cConfig->Delay, 10);

    QString shown;
    bool answered = false;
    // The dialog is modal: it is answered from inside its own loop, once it shows.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (answered || !ui::isLoaded<frmParams>() || !ui::form<frmParams>()->isVisible())
            return;
        answered = true;
        frmParams* p = ui::form<frmParams>();
        shown = p->TxtDelay->text();
        p->TxtDelay->setText(typed);
        (confirm ? p->cmdOK : p->cmdCancel)->click();
    });
    answer.start(10);
    win->tray.mnuPar[5]->trigger();
    QTRY_VERIFY(answered);
    QTRY_VERIFY(!ui::isLoaded<frmParams>() || !ui::form<frmParams>()->isVisible());
    // The dialog showed the user's delay, not the short one of the tray.
    QCOMPARE(shown, QStringLiteral("250"));
    QVERIFY(win->isParkedInTray());
    QCOMPARE(win->DelaySave->caption(), parked);
    QCOMPARE(win->cConfig->Delay, 10); // the cycle keeps its short delay in the tray
    win->tray.mnuPar[0]->trigger();
    QTRY_VERIFY(win->isVisible());
    QCOMPARE(win->cConfig->Delay, parked.toInt());
    ui::unloadForm<frmParams>();
    ui::unloadForm<frmMain>();
    QTRY_COMPARE(g_desktop->trayIconWindow(), quint64(0));
}

void TstTray::trayGoingAwayBringsTheWindowBack()
{
    loadWindow(250);
    minimise();
    g_desktop->stopTray();
    QTRY_VERIFY_WITH_TIMEOUT(m_win->isVisible(), 10000);
    QVERIFY(!m_win->isMinimized());
    QCOMPARE(m_win->cConfig->Delay, 250);
    // With no notification area, minimising keeps the window minimised with its taskbar entry.
    QTRY_VERIFY(!ui::TrayIcon::areaAvailable());
    m_win->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(m_win->isMinimized());
    QTest::qWait(200);
    QVERIFY(m_win->isVisible());
    QCOMPARE(m_win->cConfig->Delay, 250);
    QVERIFY(g_desktop->clientList().contains(m_win->windowHandle()->winId()));
}

int main(int argc, char** argv)
{
    testsupport::TrayDesktop desktop;
    if (desktop.start()) {
        qputenv("DISPLAY", desktop.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        g_skip = QStringLiteral("no tray desktop: ") + desktop.reason();
    }
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // the icon goes to the X11 tray, not a session bus
    g_desktop = &desktop;
    QApplication app(argc, argv);
    TstTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tray.moc"
