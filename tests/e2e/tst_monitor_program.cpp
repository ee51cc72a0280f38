// The built "Norvane.exe" started for real from a temporary program folder: past the wizard,
// its three start-up steps run on their own timers and open the main window, whose load asks
// the web site (nginx on loopback) for the public address. A monitor whose echoes cannot leave
// says why once on the terminal.
#include "platform/IcmpHelper.h"
#include "support/FreePort.h"
#include "support/NginxPeer.h"
#include "support/TempProgramFolder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestMonitorProgram : public QObject
{
    Q_OBJECT
private slots:
    void startsThroughTheThreeStepsToTheMainWindow();
    void saysOnceWhyNoEchoCanLeave_data();
    void saysOnceWhyNoEchoCanLeave();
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

void TestMonitorProgram::saysOnceWhyNoEchoCanLeave_data()
{
    QTest::addColumn<QByteArray>("helper");
    QTest::addColumn<QString>("expected");
    // The helper as the system leaves it without its capability: it refuses at start.
    QTest::newRow("helper without its capability")
        << QByteArray("#!/bin/sh\necho 'denied 1'\n")
        << QStringLiteral("Aucun écho ICMP ne peut partir : %1/icmp-helper n'a pas la capacité cap_net_raw "
                          "(bash %1/grant-icmp.sh la lui donne).\n");
    QTest::newRow("helper missing")
        << QByteArray()
        << QStringLiteral("Aucun écho ICMP ne peut partir : %1/icmp-helper ne démarre pas.\n");
}

void TestMonitorProgram::saysOnceWhyNoEchoCanLeave()
{
    QFETCH(QByteArray, helper);
    QFETCH(QString, expected);
    testsupport::TempProgramFolder folder(false);
    QVERIFY(folder.isValid());
    QVERIFY(folder.copyProgram(QStringLiteral("Norvane.exe")));
    // Past the wizard, pinging loopback at once with the shortest delay.
    folder.writeFile(QStringLiteral("config.ini"),
                     "[General]\r\nStartup=1\r\nIPfix=1\r\n[Ping]\r\nAdresse=127.0.0.1\r\n"
                     "[News]\r\nStartup=0\r\n");
    QVERIFY(folder.writeStandInCompanions());
    if (!helper.isEmpty()) {
        QVERIFY(folder.writeFile(QStringLiteral("icmp-helper"), helper));
        QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("icmp-helper")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QProcess monitor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("NORVANE_SITE_HOST"), testsupport::closedLoopbackHost());
    // Every echo through the helper, as where ping sockets and raw sockets are refused.
    env.insert(QStringLiteral("NORVANE_ICMP_PATH"), QStringLiteral("helper"));
    env.remove(QStringLiteral("NORVANE_ICMP_HELPER"));
    env.remove(QStringLiteral("NORVANE_PROGRAM_DIR"));
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    monitor.setProcessEnvironment(env);
    monitor.start(folder.filePath(QStringLiteral("Norvane.exe")), {});
    QVERIFY2(monitor.waitForStarted(), qPrintable(monitor.errorString()));

    QString said;
    QTRY_VERIFY_WITH_TIMEOUT(!(said += QString::fromLocal8Bit(monitor.readAllStandardError())).isEmpty(),
                             20000);
    // The helper is tried again every few seconds while the cycle goes on: still one line.
    QTest::qWait(platform::IcmpHelper::kRetryMs + 2000);
    said += QString::fromLocal8Bit(monitor.readAllStandardError());
    QCOMPARE(monitor.state(), QProcess::Running);
    monitor.kill();
    monitor.waitForFinished();
    // The toolkit's own notices of the offscreen platform aside.
    const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("ICMP"));
    QCOMPARE(lines, QStringList{expected.arg(QFileInfo(folder.path()).canonicalFilePath()).chopped(1)});
}

QTEST_GUILESS_MAIN(TestMonitorProgram)
#include "tst_monitor_program.moc"
