/*
 * Sets up nginx as a LoopbackPeer. Its config has a single server, runs nginx in the foreground
 * without a master process, and puts the pid, the logs and every temp path in the peer's temporary
 * folder. useTls() makes a self-signed certificate with openssl and switches the server to https.
 * useTls() and addServerConfig() only change what configText() produces, so they take effect only
 * when called before start().
 */
#include "support/NginxPeer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace testsupport
{

NginxPeer::NginxPeer(const QString& rootFolder)
    : LoopbackPeer(QStringLiteral("/usr/sbin/nginx")), m_root(rootFolder)
{
    // An empty root makes the peer serve its own www folder, created here so that nginx finds it.
    if (m_root.isEmpty()) {
        m_root = m_work.filePath(QStringLiteral("www"));
        QDir().mkpath(m_root);
    }
}

bool NginxPeer::useTls(bool offerHttp2)
{
    // An EC key: made at once, where an RSA one can take seconds on a busy machine.
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   m_work.filePath(QStringLiteral("tls.key")), QStringLiteral("-out"), certificateFile()});
    // A failure is appended to nginx's error log file so that log() shows it, and TLS stays off.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        QFile log(logFile());
        if (log.open(QIODevice::Append))
            log.write("openssl: " + openssl.readAll() + openssl.errorString().toLocal8Bit() + '\n');
        return false;
    }
    m_tls = true;
    m_http2 = offerHttp2;
    return true;
}

QString NginxPeer::certificateFile() const
{
    return m_work.filePath(QStringLiteral("tls.crt"));
}

QString NginxPeer::url(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port())
        .arg(path);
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
    // -p makes the temporary folder nginx's prefix, -c names the written config, and -e sends
    // start-up errors to the same file the config uses as its error log.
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
               "    listen 127.0.0.1:%2%5;\n"
               "%6"
               "    server_name localhost;\n"
               "    root %3;\n"
               "%4"
               "  }\n"
               "}\n")
        .arg(w)
        .arg(port)
        .arg(m_root, m_extra,
             m_tls ? (m_http2 ? QStringLiteral(" ssl http2") : QStringLiteral(" ssl")) : QString(),
             m_tls ? QStringLiteral("    ssl_certificate %1/tls.crt;\n"
                                    "    ssl_certificate_key %1/tls.key;\n")
                         .arg(w)
                   : QString());
}

} // namespace testsupport
