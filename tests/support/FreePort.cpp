/*
 * Asks the system for an unused loopback port by listening on port 0, then releases it.
 */
#include "support/FreePort.h"

#include <QHostAddress>
#include <QTcpServer>

namespace testsupport
{

quint16 freeLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace testsupport
