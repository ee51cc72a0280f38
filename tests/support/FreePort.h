#pragma once
#include <QString>
#include <QtGlobal>

namespace testsupport
{

// A TCP port on 127.0.0.1 that was free a moment ago (the system picks it). Peers that
// fail to bind it start again on another one.
quint16 freeLoopbackPort();

// "127.0.0.1:<port>" where nothing listens: a request to it fails at once.
inline QString closedLoopbackHost()
{
    return QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort());
}

} // namespace testsupport
