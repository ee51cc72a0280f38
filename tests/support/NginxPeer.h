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
    QString rootFolder() const { return m_root; }
    // "http://127.0.0.1:<port><path>"; path begins with '/'.
    QString url(const QString& path) const;
    QString accessLog() const;

protected:
    QString configText(quint16 port) const override;
    QStringList arguments(const QString& configFile) const override;
    QString logFile() const override;

private:
    QString m_root;
    QString m_extra;
};

} // namespace testsupport
