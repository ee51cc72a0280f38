#include "support/TinyproxyPeer.h"

namespace testsupport
{

TinyproxyPeer::TinyproxyPeer() : LoopbackPeer(QStringLiteral("/usr/bin/tinyproxy")) {}

QString TinyproxyPeer::logFile() const
{
    return m_work.filePath(QStringLiteral("tinyproxy.log"));
}

QStringList TinyproxyPeer::arguments(const QString& configFile) const
{
    // -d keeps tinyproxy in the foreground, so the child process is the proxy itself.
    return {QStringLiteral("-d"), QStringLiteral("-c"), configFile};
}

QString TinyproxyPeer::configText(quint16 port) const
{
    return QStringLiteral("Port %1\n"
                          "Listen 127.0.0.1\n"
                          "Timeout 30\n"
                          "Allow 127.0.0.1\n"
                          "MaxClients 16\n"
                          "LogFile \"%2\"\n"
                          "LogLevel Info\n"
                          "%3")
        .arg(port)
        .arg(logFile(), m_extra);
}

} // namespace testsupport
