// The built "Norvane.exe" on a desktop of its own with a window manager and a tray: minimised,
// it leaves the screen and the taskbar's list; a click on its icon brings it back; the icon's
// menu quits it, keeping the user's delay.
#include "platform/ProfileString.h"
#include "support/FreePort.h"
#include "support/TempProgramFolder.h"
#include "support/TrayDesktop.h"

#include <memory>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstMonitorTray : public QObject
{
    Q_OBJECT
private slots:
    void minimiseClickBackAndQuitFromTheMenu();
};

void TstMonitorTray::minimiseClickBackAndQuitFromTheMenu()
{
    testsupport::TrayDesktop desktop;
    if (!desktop.start())
        QSKIP(qPrintable(u"no tray desktop: "_s + desktop.reason()));

    testsupport::TempProgramFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.writeStandInCompanions());
    QVERIFY(folder.copyProgram(u"Norvane.exe"_s));
    QVERIFY(folder.copyProgram(u"icmp-helper"_s));
    const QString ini = folder.filePath(u"config.ini"_s);
    platform::writePrivateProfileString(u"General"_s, u"Startup"_s, u"1"_s, ini);
    platform::writePrivateProfileString(u"General"_s, u"IPfix"_s, u"1"_s, ini);
    platform::writePrivateProfileString(u"News"_s, u"Startup"_s, u"0"_s, ini);
    platform::writePrivateProfileString(u"Ping"_s, u"Adresse"_s, u"127.0.0.1"_s, ini);
    // The user's parameters: 0 to 240 ms, 200 pings, 250 ms between echoes.
    QByteArray pc(74, ' ');
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<qint32>(QList<qint32>{0, 240, 200, 250, 0, 0}[i], pc.data() + 4 * i);
    folder.writeFile(u"pc.dat"_s, pc);

    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, desktop.display());
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"NORVANE_SITE_HOST"_s, testsupport::closedLoopbackHost());
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    env.remove(u"NORVANE_PROGRAM_DIR"_s);
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    monitor.setProcessChannelMode(QProcess::ForwardedChannels);
    monitor.start(folder.filePath(u"Norvane.exe"_s), {});
    QVERIFY(monitor.waitForStarted());
    auto guard = qScopeGuard([&] {
        if (monitor.state() != QProcess::NotRunning) {
            monitor.kill();
            monitor.waitForFinished();
        }
    });

    // The main window, once the start-up window has shown it.
    quint64 main = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (quint64 id : desktop.clientList())
                if (desktop.screenRect(id).size() == QSize(488, 415))
                    main = id;
            return main != 0;
        }(),
        20000);
    QTRY_VERIFY(desktop.trayIconWindow() != 0);
    const QPoint icon = desktop.screenRect(desktop.trayIconWindow()).center();

    desktop.run(u"xdotool"_s, {u"windowminimize"_s, QString::number(main)});
    QTRY_VERIFY(!desktop.isViewable(main));
    QTRY_VERIFY(!desktop.clientList().contains(main));

    desktop.click(icon, 1);
    QTRY_VERIFY(desktop.isViewable(main));
    QTRY_VERIFY(desktop.clientList().contains(main));

    // Into the tray again, then "&Quitter" from the icon's menu, by its access key.
    desktop.run(u"xdotool"_s, {u"windowminimize"_s, QString::number(main)});
    QTRY_VERIFY(!desktop.isViewable(main));
    desktop.click(icon, 3);
    QTest::qWait(500); // the menu is not a window the window manager lists
    desktop.key(u"q"_s);
    QVERIFY(monitor.waitForFinished(10000));
    const QByteArray saved = folder.readFile(u"pc.dat"_s);
    QVERIFY(saved.size() >= 16);
    QCOMPARE(qFromLittleEndian<qint32>(saved.constData() + 12), 250);
}

QTEST_GUILESS_MAIN(TstMonitorTray)
#include "tst_monitor_tray.moc"
