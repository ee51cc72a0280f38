// The ICMP helper program: its pipe protocol, its refusal without the capability, the
// capability given by grant-icmp.sh (and dropped once its socket is open), and the
// monitor's side when the helper may or may not send.
#include "EchoPaths.h"
#include "Norvane/mPing.h"
#include "platform/IcmpHelper.h"
#include "TestNetwork.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QString kSuccess = QStringLiteral("^0 \\d+ 127\\.0\\.0\\.1$");
const QString kRefused = QStringLiteral("^11050 0 0\\.0\\.0\\.0$");

QString setpriv()
{
    return QStandardPaths::findExecutable(QStringLiteral("setpriv"));
}

// Runs as the unprivileged user "nobody".
QStringList asNobody(const QString& program)
{
    return {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), program};
}

QByteArray readLine(QProcess& p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(5000))
            return "<no line>";
    return p.readLine().trimmed();
}

QString folderFile(const QString& name)
{
    return QDir(qEnvironmentVariable("NORVANE_PROGRAM_DIR")).filePath(name);
}

} // namespace

class TestIcmpHelper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void protocol_data();
    void protocol();
    void privilege_data();
    void privilege();

private:
    // A copy of the helper in a folder that "nobody" can read, with the capability when asked.
    QString helperCopy(bool grant);
    QTemporaryDir m_dir;
};

void TestIcmpHelper::init()
{
    if (geteuid() != 0)
        QSKIP("the helper's privileges are checked as root only");
    if (!QFileInfo(platform::IcmpHelper::helperPath()).isExecutable())
        QSKIP("the ICMP helper is not built");
}

void TestIcmpHelper::cleanup()
{
    platform::IcmpHelper::instance().stop();
    qunsetenv("NORVANE_ICMP_HELPER");
    qunsetenv("NORVANE_ICMP_PATH");
}

void TestIcmpHelper::protocol_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("answer");
    QTest::newRow("echo") << QByteArray("127.0.0.1 50 1000 41414141") << kSuccess;
    QTest::newRow("no data") << QByteArray("127.0.0.1 1 1000 ") << kSuccess;
    QTest::newRow("largest data") << "127.0.0.1 50 1000 " + QByteArray(65507, 'A').toHex() << kSuccess;
    QTest::newRow("data too large") << "127.0.0.1 50 1000 " + QByteArray(65508, 'A').toHex() << kRefused;
    QTest::newRow("host name") << QByteArray("localhost 50 1000 41") << kRefused;
    QTest::newRow("short address form") << QByteArray("127.1 50 1000 41") << kRefused;
    QTest::newRow("TTL 0") << QByteArray("127.0.0.1 0 1000 41") << kRefused;
    QTest::newRow("TTL 256") << QByteArray("127.0.0.1 256 1000 41") << kRefused;
    QTest::newRow("negative TTL") << QByteArray("127.0.0.1 -1 1000 41") << kRefused;
    QTest::newRow("time-out above 32767") << QByteArray("127.0.0.1 50 32768 41") << kRefused;
    QTest::newRow("odd hex") << QByteArray("127.0.0.1 50 1000 414") << kRefused;
    QTest::newRow("not hex") << QByteArray("127.0.0.1 50 1000 zz") << kRefused;
    QTest::newRow("missing field") << QByteArray("127.0.0.1 50 1000") << kRefused;
    QTest::newRow("empty line") << QByteArray() << kRefused;
}

void TestIcmpHelper::protocol()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, answer);
    QProcess p;
    p.start(platform::IcmpHelper::helperPath(), {});
    QVERIFY(p.waitForStarted());
    QCOMPARE(readLine(p), QByteArray("ready"));
    p.write(request + '\n');
    const QByteArray line = readLine(p);
    QVERIFY2(QRegularExpression(answer).match(QString::fromLatin1(line)).hasMatch(), line.constData());
    // It goes on serving after any request, and ends when the monitor closes the pipe.
    p.write("127.0.0.1 50 1000 41\n");
    QVERIFY(QRegularExpression(kSuccess).match(QString::fromLatin1(readLine(p))).hasMatch());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

QString TestIcmpHelper::helperCopy(bool grant)
{
    const QString folder = m_dir.path() + (grant ? QStringLiteral("/granted") : QStringLiteral("/plain"));
    QDir().mkpath(folder);
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther);
    const QString helper = folder + QStringLiteral("/icmp-helper");
    if (!QFile::exists(helper) && !QFile::copy(platform::IcmpHelper::helperPath(), helper))
        return {};
    if (grant) {
        const QString script = folder + QStringLiteral("/grant-icmp.sh");
        QFile::remove(script);
        if (!QFile::copy(folderFile(QStringLiteral("grant-icmp.sh")), script) ||
            QProcess::execute(QStringLiteral("/bin/sh"), {script}) != 0)
            return {};
    }
    return helper;
}

void TestIcmpHelper::privilege_data()
{
    QTest::addColumn<bool>("grant");
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QString>("pingText");
    QTest::newRow("without the capability") << false << QByteArray("denied 1") << u"Err"_qs;
    QTest::newRow("with the capability") << true << QByteArray("ready") << u"^\\d+ ms$"_qs;
}

void TestIcmpHelper::privilege()
{
    QFETCH(bool, grant);
    QFETCH(QByteArray, greeting);
    QFETCH(QString, pingText);
    if (setpriv().isEmpty())
        QSKIP("setpriv (util-linux) is missing: cannot run the helper unprivileged");
    const QString helper = helperCopy(grant);
    QVERIFY2(!helper.isEmpty(),
             "cannot copy or grant the helper (setcap needs libcap2-bin and extended attributes)");

    QProcess p;
    p.start(setpriv(), asNobody(helper));
    QVERIFY(p.waitForStarted());
    QCOMPARE(readLine(p), greeting);
    if (grant) {
        // Once its socket is open the helper holds no capability at all.
        QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
        QVERIFY(status.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(status.readAll());
        QVERIFY2(text.contains(u"CapEff:\t0000000000000000"_qs), qPrintable(text));
        QVERIFY(text.contains(u"CapPrm:\t0000000000000000"_qs));
    } else {
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 1);
    }
    p.kill();
    p.waitForFinished();

    // The monitor's side, as an unprivileged user starts it.
    const QString wrapper = QFileInfo(helper).path() + QStringLiteral("/as-nobody.sh");
    QFile w(wrapper);
    QVERIFY(w.open(QIODevice::WriteOnly));
    const QString runs = QFileInfo(helper).path() + QStringLiteral("/runs.log");
    QFile::remove(runs);
    w.write("#!/bin/sh\necho run >> " + QFile::encodeName(runs) + "\nexec " + QFile::encodeName(setpriv()) +
            ' ' + QFile::encodeName(asNobody(helper).join(u' ')) + '\n');
    w.close();
    w.setPermissions(w.permissions() | QFile::ExeOwner);
    qputenv("NORVANE_ICMP_HELPER", QFile::encodeName(wrapper));
    QCOMPARE(platform::IcmpHelper::helperPath(), wrapper);
    const auto r = platform::icmpEcho(heldAddress(127, 0, 0, 1), QByteArray(32, 'A'), 50, 1000,
                                      platform::EchoPath::Helper);
    QCOMPARE(r.status, std::uint32_t(grant ? platform::EchoSuccess : platform::EchoGeneralFailure));
    qputenv("NORVANE_ICMP_PATH", "helper");
    mPing::SetPingTarget(u"127.0.0.1"_qs);
    const QString text = mPing::PingHost(32, 50);
    QVERIFY2(QRegularExpression(pingText).match(text).hasMatch(), qPrintable(text));
    // One helper serves every echo; one that may not send is not started again at each echo.
    QCOMPARE(mPing::PingHost(32, 50).endsWith(u" ms"_qs), grant);
    qunsetenv("NORVANE_ICMP_PATH");
    QFile log(runs);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("run\n"));
}

QTEST_GUILESS_MAIN(TestIcmpHelper)
#include "tst_icmphelper.moc"
