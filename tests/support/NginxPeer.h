#pragma once
#include "support/LoopbackPeer.h"

namespace testsupport
{

// nginx serving `rootFolder` (its own empty temporary folder when none is given) on a free
// 127.0.0.1 port. Extra `location` blocks or server directives are added before start().
class NginxPeer : public LoopbackPeer
{
public:
    explicit NginxPeer(const QString& rootFolder = {});

    void addServerConfig(const QString& text) { m_extra += text + u'\n'; }
    // Before start(): serve https instead of http (HTTP/2 offered beside HTTP/1.1 unless
    // told not to), with a self-signed certificate for 127.0.0.1 made here by openssl.
    // False (and log() says why) when it cannot be made.
    bool useTls(bool offerHttp2 = true);
    // The certificate that a client must trust to reach this peer over https.
    QString certificateFile() const;
    QString rootFolder() const { return m_root; }
    // "http://127.0.0.1:<port><path>" ("https://" with TLS); path begins with '/'.
    QString url(const QString& path) const;
    QString accessLog() const;

protected:
    QString configText(quint16 port) const override;
    QStringList arguments(const QString& configFile) const override;
    QString logFile() const override;

private:
    QString m_root;
    QString m_extra;
    bool m_tls = false;
    bool m_http2 = false;
};

} // namespace testsupport
