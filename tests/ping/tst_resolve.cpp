// Turning the typed address into the address to ping.
#include "Norvane/mPing.h"
#include "platform/HostLookup.h"
#include "TestNetwork.h"

#include <memory>
#include <QtTest>

namespace
{

// The module's address value: network-order bytes, first number in the lowest byte.
std::int32_t address(unsigned a, unsigned b, unsigned c, unsigned d)
{
    // E.g. address(192, 168, 1, 1) is 0xC0 | 0xA8<<8 | 0x01<<16 | 0x01<<24 = 0x0101A8C0; a last
    // number of 128 or more sets the sign bit.
    return static_cast<std::int32_t>(a | b << 8 | c << 16 | d << 24);
}

} // namespace

// parseAddress needs no network; resolveAddress and setPingTarget skip unless the isolated
// namespace was entered.
class TestResolve : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void parseAddress_data();
    void parseAddress();
    void resolveAddress_data();
    void resolveAddress();
    void setPingTarget();

private:
    std::unique_ptr<TestNetwork> m_net;
    // Empty once this process runs in the isolated namespace; otherwise it holds the reason,
    // quoted in the skip messages.
    QString m_isolation;
};

void TestResolve::initTestCase()
{
    // Names that do not resolve must not reach any name server: the lookups run in a
    // namespace of our own with nothing but loopback.
    m_isolation = TestNetwork::unavailableReason();
    if (!m_isolation.isEmpty())
        return;
    m_net = std::make_unique<TestNetwork>();
    const QString ns = m_net->add(QStringLiteral("resolve"));
    // Entered once for the whole test case, so every lookup afterwards runs inside the namespace.
    if (ns.isEmpty() || !m_net->enter(ns))
        m_isolation = m_net->lastError();
}

void TestResolve::cleanupTestCase()
{
    m_net.reset();
}

void TestResolve::parseAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("dotted") << u"192.168.1.1"_qs << address(192, 168, 1, 1);
    // 2130706433 is 0x7F000001: first byte 127, last byte 1.
    QTest::newRow("one number") << u"2130706433"_qs << address(127, 0, 0, 1);
    // The last number fills every byte it stands for: in 127.1, the 1 covers the lower three
    // bytes.
    QTest::newRow("two numbers") << u"127.1"_qs << address(127, 0, 0, 1);
    // 16777215 is 0xFFFFFF, the largest tail that fits in three bytes.
    QTest::newRow("two numbers, 24-bit tail") << u"1.16777215"_qs << address(1, 255, 255, 255);
    // 258 is 0x0102, filling the last two bytes as 1 and 2.
    QTest::newRow("three numbers") << u"10.1.258"_qs << address(10, 1, 1, 2);
    // A 0x prefix reads hex and a leading 0 reads octal, so 010 is 8.
    QTest::newRow("hex and octal") << u"0x7F.0.0.010"_qs << address(127, 0, 0, 8);
    QTest::newRow("blank ends it") << u"1.2.3.4 and more"_qs << address(1, 2, 3, 4);
    // All ones gives -1, the same value as a failure, so the two cannot be told apart.
    QTest::newRow("all ones") << u"255.255.255.255"_qs << qint32(-1);
    QTest::newRow("zero") << u"0.0.0.0"_qs << qint32(0);
    QTest::newRow("empty") << QString() << qint32(-1);
    QTest::newRow("leading blank") << u" 1.2.3.4"_qs << qint32(-1);
    QTest::newRow("number above 255") << u"256.1.1.1"_qs << qint32(-1);
    // After three numbers the tail fills two bytes, so 65535 is its largest value.
    QTest::newRow("tail too big") << u"1.2.65536"_qs << qint32(-1);
    QTest::newRow("above 32 bits") << u"4294967296"_qs << qint32(-1);
    QTest::newRow("five numbers") << u"1.2.3.4.5"_qs << qint32(-1);
    QTest::newRow("trailing dot") << u"1.2.3."_qs << qint32(-1);
    QTest::newRow("bad octal digit") << u"1.2.3.08"_qs << qint32(-1);
    QTest::newRow("letters after") << u"1.2.3.4x"_qs << qint32(-1);
    QTest::newRow("host name") << u"localhost"_qs << qint32(-1);
    QTest::newRow("accented digit look-alike") << u"1.2.3.\u0664"_qs << qint32(-1);
}

void TestResolve::parseAddress()
{
    QFETCH(QString, text);
    QFETCH(qint32, expected);
    QCOMPARE(mPing::ParseIPAddress(text), expected);
}

void TestResolve::resolveAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("dotted, converted directly") << u"192.168.1.1"_qs << address(192, 168, 1, 1);
    QTest::newRow("short form") << u"127.1"_qs << address(127, 0, 0, 1);
    // Up to 15 characters are parsed directly, and parsing stops at the blank.
    QTest::newRow("15 characters with a blank tail") << u"127.0.0.1 00000"_qs << address(127, 0, 0, 1);
    // 16 characters or more always take the lookup, which knows no such name.
    QTest::newRow("16 characters") << u"127.0.0.1 000000"_qs << qint32(0);
    // A last number of 128 or more reads as negative: the lookup decides.
    QTest::newRow("sign bit, dotted") << u"10.0.0.200"_qs << address(10, 0, 0, 200);
    QTest::newRow("sign bit, with a tail") << u"10.0.0.200 x"_qs << qint32(0);
    QTest::newRow("no sign bit, with a tail") << u"10.0.0.100 x"_qs << address(10, 0, 0, 100);
    // The zero address gives 0, the same value as a failed lookup.
    QTest::newRow("zero address") << u"0.0.0.0"_qs << qint32(0);
    QTest::newRow("all ones") << u"255.255.255.255"_qs << qint32(-1);
    // The hosts file still answers inside the isolated namespace.
    QTest::newRow("name in the hosts file") << u"localhost"_qs << address(127, 0, 0, 1);
    QTest::newRow("unknown name") << u"nowhere.invalid"_qs << qint32(0);
    QTest::newRow("empty") << QString() << qint32(0);
    QTest::newRow("not an address") << u"256.1.1.1"_qs << qint32(0);
}

void TestResolve::resolveAddress()
{
    if (!m_isolation.isEmpty())
        QSKIP(qPrintable(QStringLiteral("host lookups would leave the machine: ") + m_isolation));
    QFETCH(QString, host);
    QFETCH(qint32, expected);
    QCOMPARE(mPing::ResolveAddress(host), expected);
}

void TestResolve::setPingTarget()
{
    if (!m_isolation.isEmpty())
        QSKIP(qPrintable(QStringLiteral("host lookups would leave the machine: ") + m_isolation));
    QCOMPARE(mPing::SetPingTarget(u"127.0.0.1"_qs), address(127, 0, 0, 1));
    // SetPingTarget also stores its result in TargetIP, which PingHost then pings.
    QCOMPARE(mPing::TargetIP, address(127, 0, 0, 1));
    // A failed lookup leaves 0, not the previous target.
    QCOMPARE(mPing::SetPingTarget(u"nowhere.invalid"_qs), 0);
    QCOMPARE(mPing::TargetIP, 0);
}

QTEST_GUILESS_MAIN(TestResolve)
#include "tst_resolve.moc"
