// The ICMP helper program: its pipe protocol, its refusal without the capability, the
// capability given by grant-icmp.sh (and dropped once its socket is open), and the
// monitor's side when the helper may or may not send.
#include "EchoPaths.h"
#include "Norvane/mPing.h"
#include "platform/IcmpHelper.h"
#include "support/BuildFolders.h"
#include "TestNetwork.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Line the helper writes for a successful echo answered by loopback: status 0, a round trip and
// the address that replied.
const QString kSuccess = QStringLiteral("^0 \\d+ 127\\.0\\.0\\.1$");
// The one fixed line the helper writes for any request it refuses, with zero time and zero
// address.
const QString kRefused = QStringLiteral("^11050 0 0\\.0\\.0\\.0$");

// Empty when setpriv is not on the path; privilege skips in that case.
QString setpriv()
{
    return QStandardPaths::findExecutable(QStringLiteral("setpriv"));
}

// Runs as the unprivileged user "nobody".
QStringList asNobody(const QString& program)
{
    // setpriv options that set real and effective user and group to 65534 and drop supplementary
    // groups before running the program.
    return {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), program};
}

// Each wait lasts at most 5 s; on silence it returns "<no line>", so a comparison fails with a
// readable value instead of hanging.
QByteArray readLine(QProcess& p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(5000))
            return "<no line>";
    return p.readLine().trimmed();
}

// Path of a file beside the built programs, such as grant-icmp.sh.
QString folderFile(const QString& name)
{
    return QDir(testsupport::builtProgramFolder()).filePath(name);
}

} // namespace

// Every test runs only as root (init skips otherwise), since granting capabilities and switching
// to "nobody" need it.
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
    void failedDropStops();
    void pace();

private:
    // A copy of the helper in a folder that "nobody" can read, with the capability when asked.
    QString helperCopy(bool grant);
    // Holds the helper copies for the whole test object, so later rows reuse earlier copies.
    QTemporaryDir m_dir;
};

void TestIcmpHelper::init()
{
    // Checked before each test function, not once per test case.
    if (geteuid() != 0)
        QSKIP("the helper's privileges are checked as root only");
    // cleanup unsets NORVANE_ICMP_HELPER, so this checks the built helper rather than an earlier
    // override.
    if (!QFileInfo(platform::IcmpHelper::helperPath()).isExecutable())
        QSKIP("the ICMP helper is not built");
}

void TestIcmpHelper::cleanup()
{
    // Stops the monitor's shared helper and removes the overrides, so the next test starts a new
    // helper from the built path.
    platform::IcmpHelper::instance().stop();
    qunsetenv("NORVANE_ICMP_HELPER");
    qunsetenv("NORVANE_ICMP_PATH");
}

void TestIcmpHelper::protocol_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("answer");
    // Request fields: address, TTL, time-out and the data as hex; "41414141" is four bytes.
    QTest::newRow("echo") << QByteArray("127.0.0.1 50 1000 41414141") << kSuccess;
    QTest::newRow("no data") << QByteArray("127.0.0.1 1 1000 ") << kSuccess;
    // No more data than the monitor's echo call accepts.
    QTest::newRow("largest data") << "127.0.0.1 50 1000 " + QByteArray(9993, 'A').toHex() << kSuccess;
    QTest::newRow("data too large") << "127.0.0.1 50 1000 " + QByteArray(9994, 'A').toHex() << kRefused;
    // The explicit lengths keep the NUL bytes; built from the literal alone, the array would end
    // at the first NUL.
    QTest::newRow("bytes after a NUL in the address")
        << QByteArray("127.0.0.1\0xyz 50 1000 41", 24) << kRefused;
    QTest::newRow("NUL ends the address") << QByteArray("127.0.0.1\0 50 1000 41", 21) << kRefused;
    QTest::newRow("host name") << QByteArray("localhost 50 1000 41") << kRefused;
    // Only the full dotted form is accepted, unlike ParseIPAddress, which reads 127.1 as
    // 127.0.0.1.
    QTest::newRow("short address form") << QByteArray("127.1 50 1000 41") << kRefused;
    // TTL must lie between 1 and 255 and the time-out must not exceed 32767.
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
    // Started directly as root, so here it has what it needs to open its socket.
    p.start(platform::IcmpHelper::helperPath(), {});
    QVERIFY(p.waitForStarted());
    // The helper greets with "ready" before it reads any request.
    QCOMPARE(readLine(p), QByteArray("ready"));
    p.write(request + '\n');
    const QByteArray line = readLine(p);
    // The answer column is a pattern, matched against the whole line.
    QVERIFY2(QRegularExpression(answer).match(QString::fromLatin1(line)).hasMatch(), line.constData());
    // It goes on serving after any request, and ends when the monitor closes the pipe.
    p.write("127.0.0.1 50 1000 41\n");
    QVERIFY(QRegularExpression(kSuccess).match(QString::fromLatin1(readLine(p))).hasMatch());
    // Closing standard input is the only stop signal; the helper must then exit with 0.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

QString TestIcmpHelper::helperCopy(bool grant)
{
    // Granted and plain copies live in separate folders, so the row without the capability never
    // runs the granted file.
    const QString folder = m_dir.path() + (grant ? QStringLiteral("/granted") : QStringLiteral("/plain"));
    QDir().mkpath(folder);
    // A QTemporaryDir is private to its owner by default; others need read and search rights to
    // reach the helper as "nobody".
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther);
    const QString helper = folder + QStringLiteral("/icmp-helper");
    // QFile::copy fails when the target exists, so a copy from an earlier row is kept rather than
    // replaced.
    if (!QFile::exists(helper) && !QFile::copy(platform::IcmpHelper::helperPath(), helper))
        return {};
    if (grant) {
        const QString script = folder + QStringLiteral("/grant-icmp.sh");
        // Removed first because QFile::copy will not overwrite; the script is then run as root and
        // must exit with 0.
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
    // Without the capability the helper writes "denied 1" and exits with 1; with it, it writes
    // "ready".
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
    // Kills the helper whether or not it has already exited.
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
    // A helper that was denied makes the echo end with a general failure.
    QCOMPARE(r.status, std::uint32_t(grant ? platform::EchoSuccess : platform::EchoGeneralFailure));
    // Forces PingHost to send through the helper.
    qputenv("NORVANE_ICMP_PATH", "helper");
    mPing::SetPingTarget(u"127.0.0.1"_qs);
    const QString text = mPing::PingHost(32, 50);
    QVERIFY2(QRegularExpression(pingText).match(text).hasMatch(), qPrintable(text));
    // One helper serves every echo; one that may not send is not started again at each echo.
    QCOMPARE(mPing::PingHost(32, 50).endsWith(u" ms"_qs), grant);
    qunsetenv("NORVANE_ICMP_PATH");
    QFile log(runs);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Exactly one start for the icmpEcho call and both PingHost calls together, in both rows.
    QCOMPARE(log.readAll(), QByteArray("run\n"));
}

void TestIcmpHelper::failedDropStops()
{
    // The system refuses to take the capabilities back (a filter makes capset fail): the
    // helper must not serve with them.
    int out[2];
    // dup2 gives the child's standard output a copy without close-on-exec, while both original
    // ends close at exec; the read below therefore ends once the helper exits.
    QVERIFY(::pipe2(out, O_CLOEXEC) == 0);
    const QByteArray helper = QFile::encodeName(platform::IcmpHelper::helperPath());
    // The child installs a system call filter and then execs the helper; the filter stays in force
    // across exec.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        // Loads the system call number; capset jumps to the rule failing it with EPERM, and every
        // other call is allowed.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_capset, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{sizeof(filter) / sizeof(filter[0]), filter};
        // Exit code 100 tells the parent that filters are not available, which turns into a skip.
        if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(100);
        // Exit code 101 if execv fails, which then fails the status checks below.
        const char* argv[] = {helper.constData(), nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(101);
    }
    ::close(out[1]);
    QByteArray said;
    char buf[256];
    // Reads until end of file; EINTR is retried and any other read error stops the loop.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;)
        if (n > 0)
            said.append(buf, n);
        else if (errno != EINTR)
            break;
    ::close(out[0]);
    int status = 0;
    // Reaps the child; exit 100 is the child's own sign that no filter could be installed.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100)
        QSKIP("no system call filters here");
    // With capset failing, the helper must refuse with "denied 1" and exit with 1 rather than keep
    // its capabilities and serve.
    QCOMPARE(said, QByteArray("denied 1\n"));
    QCOMPARE(WEXITSTATUS(status), 1);
}

void TestIcmpHelper::pace()
{
    // In a network namespace of its own, so that every echo counted there is the helper's.
    SKIP_IF(TestNetwork::unavailableReason());
    // The namespace is removed with net when the test ends; the helper runs inside it through the
    // ip tool.
    TestNetwork net;
    const QString ns = net.add(QStringLiteral("pace"));
    QVERIFY2(!ns.isEmpty(), qPrintable(net.lastError()));
    // Reads OutEchos from /proc/net/snmp inside the namespace; -1 when the name or its value is
    // not found.
    const auto echoesSent = [&] {
        QProcess cat;
        cat.start(TestNetwork::ipTool(),
                  net.inside(ns, {QStringLiteral("cat"), QStringLiteral("/proc/net/snmp")}));
        cat.waitForFinished(10000);
        // "Icmp: InMsgs ... OutEchos ..." then the values under the same names.
        QList<QByteArray> names, values;
        for (const QByteArray& line : cat.readAllStandardOutput().split('\n')) {
            if (!line.startsWith("Icmp: "))
                continue;
            (names.isEmpty() ? names : values) = line.simplified().split(' ');
        }
        const qsizetype at = names.indexOf("OutEchos");
        // Index 0 holds the "Icmp:" label itself, so a real counter is found only at 1 or above.
        return at > 0 && at < values.size() ? values[at].toLongLong() : -1;
    };

    QProcess p;
    p.start(TestNetwork::ipTool(), net.inside(ns, {platform::IcmpHelper::helperPath()}));
    QVERIFY(p.waitForStarted());
    QCOMPARE(readLine(p), QByteArray("ready"));
    const qint64 before = echoesSent();
    QVERIFY(before >= 0);

    // Asked for 200 echoes at once, as fast as a pipe carries them.
    constexpr int count = 200;
    QElapsedTimer clock;
    clock.start();
    QByteArray burst;
    for (int i = 0; i < count; ++i)
        burst += "127.0.0.1 50 1000 41414141\n";
    p.write(burst);
    // All 200 requests are already written; the answers are read in order, one per request.
    for (int i = 0; i < count; ++i)
        QVERIFY(QRegularExpression(kSuccess).match(QString::fromLatin1(readLine(p))).hasMatch());
    const qint64 elapsedMs = clock.elapsed();
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(5000));

    // All went out, and no more than one every 2 ms: 200 echoes span at least 398 ms.
    QCOMPARE(echoesSent() - before, qint64(count));
    // 200 echoes leave 199 gaps; the first needs no wait.
    QVERIFY2(elapsedMs >= (count - 1) * platform::kHelperEchoIntervalMs,
             qPrintable(QStringLiteral("%1 echoes in %2 ms").arg(count).arg(elapsedMs)));
}

QTEST_GUILESS_MAIN(TestIcmpHelper)
#include "tst_icmphelper.moc"
