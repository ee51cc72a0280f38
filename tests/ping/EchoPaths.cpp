/*
 * Helpers that let the echo tests pick, check and force a way of sending ICMP echoes. echoPath
 * maps a test's path name to a platform::EchoPath value. echoPathUnavailable checks whether that
 * path can work in the current process: it probes sockets through testsupport, or runs the helper
 * and reads its first line. addEchoPathRows supplies the same names as QTest data rows, and
 * forceEchoPath passes a name to the code under test through NORVANE_ICMP_PATH.
 */
#include "EchoPaths.h"

#include "platform/IcmpHelper.h"
#include "support/EchoAllowed.h"

#include <netinet/in.h>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

platform::EchoPath echoPath(const QString& name)
{
    // Any other name, including the empty one, maps to Automatic.
    if (name == u"ping")
        return platform::EchoPath::PingSocket;
    if (name == u"raw")
        return platform::EchoPath::RawSocket;
    if (name == u"helper")
        return platform::EchoPath::Helper;
    return platform::EchoPath::Automatic;
}

// Asks the helper itself: it says "ready" when it may send, "denied <errno>" when not.
static QString helperUnavailable()
{
    const QString helper = platform::IcmpHelper::helperPath();
    if (!QFileInfo(helper).isExecutable())
        return QStringLiteral("the ICMP helper is not built: ") + helper;
    QProcess p;
    p.start(helper, {});
    QByteArray first;
    // Reads until a whole first line has arrived, or until 5 s pass with no output; later lines
    // are not needed.
    while (!first.contains('\n') && p.waitForReadyRead(5000))
        first += p.readAllStandardOutput();
    // The helper is killed whatever it said. Waiting afterwards reaps it, so no process outlives
    // the check.
    p.kill();
    p.waitForFinished();
    if (first.startsWith("ready"))
        return {};
    return QStringLiteral("the ICMP helper may not send here (%1: no cap_net_raw, and no root)")
        .arg(QString::fromLatin1(first.trimmed()));
}

QString echoPathUnavailable(const QString& name)
{
    // Each branch returns an empty string when its way can send.
    if (name == u"ping")
        return testsupport::icmpSocketUnavailable(SOCK_DGRAM);
    if (name == u"raw")
        return testsupport::icmpSocketUnavailable(SOCK_RAW);
    if (name == u"helper")
        return helperUnavailable();
    // The automatic choice: any of the three.
    QStringList why;
    // Any other name, not only the empty one, ends up here. The names are tried in this order, and
    // the first one with an empty reason makes the automatic choice usable. If all three fail, all
    // three reasons are joined.
    for (const QString& path : {QStringLiteral("ping"), QStringLiteral("raw"), QStringLiteral("helper")}) {
        const QString reason = echoPathUnavailable(path);
        if (reason.isEmpty())
            return {};
        why << reason;
    }
    return QStringLiteral("no echo can be sent here: ") + why.join(QStringLiteral("; "));
}

void addEchoPathRows()
{
    QTest::addColumn<QString>("path");
    // The row titles are only labels; the "path" value is the name that echoPath and forceEchoPath
    // take.
    QTest::newRow("ping socket") << QStringLiteral("ping");
    QTest::newRow("raw socket") << QStringLiteral("raw");
    QTest::newRow("helper") << QStringLiteral("helper");
}

void forceEchoPath(const QString& name)
{
    // Unsetting, rather than setting an empty value, lets the code under test choose
    // automatically.
    if (name.isEmpty())
        qunsetenv("NORVANE_ICMP_PATH");
    else
        qputenv("NORVANE_ICMP_PATH", name.toLatin1());
}

std::uint32_t heldAddress(unsigned a, unsigned b, unsigned c, unsigned d)
{
    // The first octet goes into the lowest byte. For example, heldAddress(10, 203, 61, 2) = 10 +
    // 203·2⁸ + 61·2¹⁶ + 2·2²⁴ = 0x023DCB0A.
    return a | b << 8 | c << 16 | d << 24;
}
