// Time to live through a router namespace: TTL 1 expires at the router ("N ms", as the
// monitor counts it), more reaches the host behind it.
#include "EchoPaths.h"
#include "Norvane/mPing.h"
#include "TestNetwork.h"

#include <memory>
#include <QRegularExpression>
#include <QtTest>

// Test case over a chain of three namespaces (client, router, host): initTestCase builds the
// network once, every row pings from the client, and cleanupTestCase tears the network down.
class TestEchoRouter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void ttl_data();
    void ttl();

private:
    // Owns the namespaces; it stays null when namespaces cannot be created, which is why cleanup
    // checks it before leaving.
    std::unique_ptr<TestNetwork> m_net;
    // Set to the reason the network could not be built, and left empty when every step of
    // initTestCase succeeded.
    QString m_unavailable;
    // Namespace name returned by TestNetwork::add, entered by each row through ENTER_NAMESPACE.
    QString m_client;
};

void TestEchoRouter::initTestCase()
{
    // A non-empty reason means namespaces cannot be made here, so nothing is built and m_net stays
    // null.
    m_unavailable = TestNetwork::unavailableReason();
    if (!m_unavailable.isEmpty())
        return;
    m_net = std::make_unique<TestNetwork>();
    m_client = m_net->add(QStringLiteral("client"));
    const QString router = m_net->add(QStringLiteral("router"));
    const QString host = m_net->add(QStringLiteral("host"));
    const auto via = [](const QString& gateway) {
        return QStringList{u"route"_qs, u"add"_qs, u"default"_qs, u"via"_qs, gateway};
    };
    // Two /30 links, client .1 to router .2 and router .5 to host .6; both ends route through the
    // router so replies find their way back, and forwarding lets the router pass echoes on. The
    // chain short-circuits, so lastError holds the first step that failed. The widest
    // ping_group_range lets any group open ping sockets in the client.
    if (m_client.isEmpty() || router.isEmpty() || host.isEmpty() ||
        !m_net->link(m_client, u"10.203.62.1/30"_qs, router, u"10.203.62.2/30"_qs) ||
        !m_net->link(router, u"10.203.62.5/30"_qs, host, u"10.203.62.6/30"_qs) ||
        !m_net->ip(m_client, via(u"10.203.62.2"_qs)) || !m_net->ip(host, via(u"10.203.62.5"_qs)) ||
        !m_net->sysctl(router, u"net.ipv4.ip_forward=1"_qs) ||
        // Every expiry gets its message, however quickly the tests run.
        !m_net->sysctl(router, u"net.ipv4.icmp_ratelimit=0"_qs) ||
        !m_net->sysctl(m_client, u"net.ipv4.ping_group_range=0 2147483647"_qs))
        m_unavailable = m_net->lastError();
}

void TestEchoRouter::cleanup()
{
    // Runs after every row: leaves the namespace the row entered and clears the forced echo path,
    // so no row carries its state into the next.
    if (m_net)
        m_net->leave();
    forceEchoPath({});
}

void TestEchoRouter::cleanupTestCase()
{
    m_net.reset();
}

void TestEchoRouter::ttl_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<uint>("status");
    QTest::addColumn<uint>("from");
    // Addresses in the held form that EchoReply::from is compared with: the router's side facing
    // the client, and the host behind it.
    const uint router = heldAddress(10, 203, 62, 2);
    const uint host = heldAddress(10, 203, 62, 6);
    // TTL 1 is used up at the first hop, so the answer comes from the router, not from the host.
    QTest::newRow("ping socket, TTL 1") << u"ping"_qs << 1 << uint(platform::EchoTtlExpiredTransit) << router;
    QTest::newRow("raw socket, TTL 1") << u"raw"_qs << 1 << uint(platform::EchoTtlExpiredTransit) << router;
    QTest::newRow("helper, TTL 1") << u"helper"_qs << 1 << uint(platform::EchoTtlExpiredTransit) << router;
    QTest::newRow("ping socket, TTL 2") << u"ping"_qs << 2 << uint(platform::EchoSuccess) << host;
    // PingHost and the icmpEcho call below both turn TTL 0 into 128, which is plenty to reach the
    // host.
    QTest::newRow("raw socket, TTL 0 sent as 128") << u"raw"_qs << 0 << uint(platform::EchoSuccess) << host;
    QTest::newRow("helper, TTL 50") << u"helper"_qs << 50 << uint(platform::EchoSuccess) << host;
}

void TestEchoRouter::ttl()
{
    QFETCH(QString, path);
    QFETCH(int, ttl);
    QFETCH(uint, status);
    QFETCH(uint, from);
    ENTER_NAMESPACE(m_client);
    SKIP_IF(echoPathUnavailable(path));
    forceEchoPath(path);

    mPing::SetPingTarget(u"10.203.62.6"_qs);
    const QString text = mPing::PingHost(32, ttl);
    // An expiry and a success both read "N ms", so only the form is checked here; status and
    // sender are checked through icmpEcho.
    QVERIFY2(QRegularExpression(u"^\\d+ ms$"_qs).match(text).hasMatch(), qPrintable(text));

    // Applies PingHost's rule by hand: a TTL of 0 or less is sent as 128.
    const auto r = platform::icmpEcho(heldAddress(10, 203, 62, 6), QByteArray(32, 'A'), ttl <= 0 ? 128 : ttl,
                                      2000, echoPath(path));
    QCOMPARE(r.status, std::uint32_t(status));
    QCOMPARE(r.from, std::uint32_t(from));
}

QTEST_GUILESS_MAIN(TestEchoRouter)
#include "tst_echo_router.moc"
