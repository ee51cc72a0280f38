// The built "Norvane.exe" started for real from a temporary program folder: past the wizard,
// its three start-up steps run on their own timers and open the main window, whose load asks
// the web site (nginx on loopback) for the public address.
#include "support/NginxPeer.h"
#include "support/TempProgramFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestMonitorProgram : public QObject
{
    Q_OBJECT
private slots:
    void startsThroughTheThreeStepsToTheMainWindow();
};

void TestMonitorProgram::startsThroughTheThreeStepsToTheMainWindow()
{
    testsupport::NginxPeer nginx;
    nginx.addServerConfig(
        QStringLiteral("location = /ip_check.php { default_type text/plain; return 200 \"$remote_addr\"; }"));
    NORVANE_START_PEER(nginx);

    testsupport::TempProgramFolder folder(false);
    QVERIFY(folder.isValid());
    QVERIFY(folder.copyProgram(QStringLiteral("Norvane.exe")));
    // Past the wizard; no address to ping, no news viewer, no periodic refresh.
    folder.writeFile(QStringLiteral("config.ini"),
                     "[General]\r\nStartup=1\r\nIPfix=1\r\n[Ping]\r\nAdresse=\r\n[News]\r\nStartup=0\r\n");
    for (const char* name :
         {"kestrim.exe", "pallox.exe", "Update.exe", "update.cfg", "update.lng", "ombrel.exe"})
        folder.writeFile(QString::fromLatin1(name), "x");

    QProcess monitor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("NORVANE_SITE_HOST"), QStringLiteral("127.0.0.1:%1").arg(nginx.port()));
    env.remove(QStringLiteral("NORVANE_PROGRAM_DIR")); // it finds its folder by its own place
    // A runtime folder of its own: a monitor the user runs meanwhile must not count as
    // "already running" for this one.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    monitor.setProcessEnvironment(env);
    monitor.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    monitor.start(folder.filePath(QStringLiteral("Norvane.exe")), {});
    QVERIFY2(monitor.waitForStarted(), qPrintable(monitor.errorString()));

    QTRY_VERIFY_WITH_TIMEOUT(nginx.accessLog().contains(QStringLiteral("GET /ip_check.php")), 20000);
    // Three steps one second apart: the main window loads about three seconds after the start.
    QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(monitor.state(), QProcess::Running);

    monitor.terminate();
    if (!monitor.waitForFinished(5000)) {
        monitor.kill();
        monitor.waitForFinished();
    }
}

QTEST_GUILESS_MAIN(TestMonitorProgram)
#include "tst_monitor_program.moc"
