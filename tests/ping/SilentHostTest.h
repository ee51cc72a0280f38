#pragma once
#include "Responder.h"
#include "TestNetwork.h"

#include <memory>
#include <QObject>
#include <QString>

// Base of the echo tests against the silent test host (TestNetwork::clientAndSilentHost):
// makes the namespaces once, and after each test stops the responder and the helper,
// comes back home and lets the way out be chosen again.
class SilentHostTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<TestNetwork> m_net;
    QString m_unavailable;
    QString m_client;
    QString m_host;
    Responder m_responder;

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
};
