#include "EchoPaths.h"

#include "platform/IcmpHelper.h"

#include <netinet/in.h>
#include <QFileInfo>
#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

platform::EchoPath echoPath(const QString& name)
{
    if (name == u"ping")
        return platform::EchoPath::PingSocket;
    if (name == u"raw")
        return platform::EchoPath::RawSocket;
    if (name == u"helper")
        return platform::EchoPath::Helper;
    return platform::EchoPath::Automatic;
}

static QString socketUnavailable(int type, const char* what)
{
    const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd < 0)
        return QString::fromLatin1(what);
    ::close(fd);
    return {};
}

QString echoPathUnavailable(const QString& name)
{
    if (name == u"ping")
        return socketUnavailable(SOCK_DGRAM, "net.ipv4.ping_group_range does not allow ping sockets here");
    if (name == u"raw")
        return socketUnavailable(SOCK_RAW, "no raw socket: this process lacks CAP_NET_RAW");
    if (name == u"helper") {
        if (!QFileInfo(platform::IcmpHelper::helperPath()).isExecutable())
            return QStringLiteral("the ICMP helper is not built: ") + platform::IcmpHelper::helperPath();
        // Run as root it sends without the file capability; otherwise it needs it.
        if (geteuid() != 0)
            return QStringLiteral("the helper's capability cannot be checked without root");
    }
    return {};
}

void addEchoPathRows()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("ping socket") << QStringLiteral("ping");
    QTest::newRow("raw socket") << QStringLiteral("raw");
    QTest::newRow("helper") << QStringLiteral("helper");
}

void forceEchoPath(const QString& name)
{
    if (name.isEmpty())
        qunsetenv("NORVANE_ICMP_PATH");
    else
        qputenv("NORVANE_ICMP_PATH", name.toLatin1());
}

std::uint32_t heldAddress(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return a | b << 8 | c << 16 | d << 24;
}
