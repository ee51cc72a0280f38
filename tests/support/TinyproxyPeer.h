#pragma once
#include "support/LoopbackPeer.h"

namespace testsupport
{

// tinyproxy on a free 127.0.0.1 port, serving only 127.0.0.1 clients. Extra config lines
// are added before start(); log() holds its log, which names every request it relayed.
class TinyproxyPeer : public LoopbackPeer
{
public:
    TinyproxyPeer();

    void addConfig(const QString& line) { m_extra += line + u'\n'; }

protected:
    QString configText(quint16 port) const override;
    QStringList arguments(const QString& configFile) const override;
    QString logFile() const override;

private:
    QString m_extra;
};

} // namespace testsupport
