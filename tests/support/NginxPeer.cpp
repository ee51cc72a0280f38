#include "support/NginxPeer.h"

#include <QDir>
#include <QFile>

namespace testsupport
{

NginxPeer::NginxPeer(const QString& rootFolder)
    : LoopbackPeer(QStringLiteral("/usr/sbin/nginx")), m_root(rootFolder)
{
    if (m_root.isEmpty()) {
        m_root = m_work.filePath(QStringLiteral("www"));
        QDir().mkpath(m_root);
    }
}

QString NginxPeer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

QString NginxPeer::accessLog() const
{
    QFile f(m_work.filePath(QStringLiteral("access.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

QString NginxPeer::logFile() const
{
    return m_work.filePath(QStringLiteral("error.log"));
}

QStringList NginxPeer::arguments(const QString& configFile) const
{
    return {QStringLiteral("-p"), m_work.path(),        QStringLiteral("-c"),
            configFile,           QStringLiteral("-e"), logFile()};
}

QString NginxPeer::configText(quint16 port) const
{
    const QString w = m_work.path();
    return QStringLiteral(
               "daemon off;\n"
               "master_process off;\n"
               "worker_processes 1;\n"
               "error_log %1/error.log info;\n"
               "pid %1/nginx.pid;\n"
               "events { worker_connections 64; }\n"
               "http {\n"
               "  access_log %1/access.log;\n"
               "  client_body_temp_path %1/body;\n"
               "  proxy_temp_path %1/proxy;\n"
               "  fastcgi_temp_path %1/fastcgi;\n"
               "  uwsgi_temp_path %1/uwsgi;\n"
               "  scgi_temp_path %1/scgi;\n"
               "  types { text/html html htm; text/plain txt; application/octet-stream bin exe dat; }\n"
               "  default_type application/octet-stream;\n"
               "  server {\n"
               "    listen 127.0.0.1:%2;\n"
               "    server_name localhost;\n"
               "    root %3;\n"
               "%4"
               "  }\n"
               "}\n")
        .arg(w)
        .arg(port)
        .arg(m_root, m_extra);
}

} // namespace testsupport
