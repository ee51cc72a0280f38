/*
 * Sets up one client and one silent host for all the echo tests, and after each test restores the
 * thread's state so the next test starts clean.
 */
#include "SilentHostTest.h"

#include "EchoPaths.h"

void SilentHostTest::initTestCase()
{
    m_unavailable = TestNetwork::unavailableReason();
    // The failure is recorded rather than reported, so that ENTER_NAMESPACE skips each test with
    // this reason.
    if (!m_unavailable.isEmpty())
        return;
    m_net = std::make_unique<TestNetwork>();
    if (!m_net->clientAndSilentHost(m_client, m_host))
        m_unavailable = m_net->lastError();
}

void SilentHostTest::cleanup()
{
    // The responder is stopped first, then the thread returns home, and only then is the forced
    // path cleared.
    m_responder.stop();
    if (m_net)
        m_net->leave();
    forceEchoPath({});
}

void SilentHostTest::cleanupTestCase()
{
    m_net.reset();
}
