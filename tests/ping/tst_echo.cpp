// Real echoes: to 127.0.0.1, and to a test host in a namespace of our own whose kernel
// does not answer, where icmp_responder answers after a known delay or with
// "destination host unreachable". Each way out (ping socket, raw socket, helper) is forced
// in turn.
#include "EchoPaths.h"
#include "Norvane/mPing.h"
#include "SilentHostTest.h"

#include <memory>
#include <QRegularExpression>
#include <QtTest>

namespace
{

const QString kHost = QStringLiteral("10.203.61.2");

int milliseconds(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+) ms$"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TestEcho : public SilentHostTest
{
    Q_OBJECT

private slots:
    void loopback_data();
    void loopback();
    void delayedReply_data();
    void delayedReply();
    void unreachable_data();
    void unreachable();
    void lateAnswers_data();
    void lateAnswers();
    void sentRequest_data();
    void sentRequest();
    void notSent_data();
    void notSent();
    void unresolvedTargetSendsNothing();
};

void TestEcho::loopback_data()
{
    QTest::addColumn<bool>("inNamespace");
    QTest::addColumn<QString>("path");
    QTest::newRow("machine, automatic") << false << QString();
    QTest::newRow("machine, ping socket") << false << u"ping"_qs;
    QTest::newRow("machine, raw socket") << false << u"raw"_qs;
    QTest::newRow("machine, helper") << false << u"helper"_qs;
    QTest::newRow("namespace, ping socket") << true << u"ping"_qs;
}

void TestEcho::loopback()
{
    QFETCH(bool, inNamespace);
    QFETCH(QString, path);
    if (inNamespace)
        ENTER_NAMESPACE(m_client);
    SKIP_IF(echoPathUnavailable(path));
    forceEchoPath(path);

    QCOMPARE(mPing::SetPingTarget(u"127.0.0.1"_qs), std::int32_t(heldAddress(127, 0, 0, 1)));
    const QString text = mPing::PingHost(32, 50);
    QVERIFY2(milliseconds(text) >= 0, qPrintable(text));

    const auto r =
        platform::icmpEcho(heldAddress(127, 0, 0, 1), QByteArray(32, 'A'), 50, 2000, echoPath(path));
    QCOMPARE(r.status, std::uint32_t(platform::EchoSuccess));
    QCOMPARE(r.from, heldAddress(127, 0, 0, 1));
    QVERIFY(r.roundTripMs < 2000);
}

void TestEcho::delayedReply_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("ping socket, 30 ms") << u"ping"_qs << 30;
    QTest::newRow("ping socket, at once") << u"ping"_qs << 0;
    QTest::newRow("raw socket, 80 ms") << u"raw"_qs << 80;
    QTest::newRow("helper, 45 ms") << u"helper"_qs << 45;
}

void TestEcho::delayedReply()
{
    QFETCH(QString, path);
    QFETCH(int, delayMs);
    ENTER_NAMESPACE(m_client);
    SKIP_IF(echoPathUnavailable(path));
    QVERIFY2(m_responder.start(*m_net, m_host, QStringLiteral("reply"), delayMs),
             qPrintable(m_responder.error()));
    forceEchoPath(path);

    // The answer cannot come before the delay; a busy machine may wake us late now and
    // then, so the best of a few passes must be within 1 ms of it.
    mPing::SetPingTarget(kHost);
    const int passes = 5;
    int best = INT_MAX;
    for (int pass = 0; pass < passes; ++pass) {
        const QString text = mPing::PingHost(32, 50);
        const int rtt = milliseconds(text);
        QVERIFY2(rtt >= delayMs, qPrintable(text));
        best = qMin(best, rtt);
    }
    QVERIFY2(best <= delayMs + 1, qPrintable(QString::number(best)));
    QCOMPARE(m_responder.requests(), QStringList(passes, requestLine(50, 32)));
}

void TestEcho::unreachable_data()
{
    addEchoPathRows();
}

void TestEcho::unreachable()
{
    QFETCH(QString, path);
    ENTER_NAMESPACE(m_client);
    SKIP_IF(echoPathUnavailable(path));
    QVERIFY2(m_responder.start(*m_net, m_host, QStringLiteral("unreachable"), 5),
             qPrintable(m_responder.error()));
    forceEchoPath(path);

    mPing::SetPingTarget(kHost);
    QCOMPARE(mPing::PingHost(32, 50), u"Err"_qs);

    const auto r =
        platform::icmpEcho(heldAddress(10, 203, 61, 2), QByteArray(32, 'A'), 50, 2000, echoPath(path));
    QCOMPARE(r.status, std::uint32_t(platform::EchoHostUnreachable));
    QCOMPARE(r.from, heldAddress(10, 203, 61, 2));
    QVERIFY(r.roundTripMs >= 5 && r.roundTripMs < 2000);
}

// The socket stays open from one echo to the next: what arrives for an echo that has
// already timed out must neither fail the next echo nor be taken for its answer.
void TestEcho::lateAnswers_data()
{
    addEchoPathRows();
}

void TestEcho::lateAnswers()
{
    QFETCH(QString, path);
    ENTER_NAMESPACE(m_client);
    SKIP_IF(echoPathUnavailable(path));
    const std::uint32_t host = heldAddress(10, 203, 61, 2);
    const QByteArray data(32, 'A');

    // An error that comes while no echo waits leaves the socket an error to report.
    QVERIFY2(m_responder.start(*m_net, m_host, QStringLiteral("unreachable"), 300),
             qPrintable(m_responder.error()));
    QCOMPARE(platform::icmpEcho(host, data, 50, 100, echoPath(path)).status,
             std::uint32_t(platform::EchoTimedOut));
    QTest::qWait(450);
    m_responder.stop();

    QVERIFY2(m_responder.start(*m_net, m_host, QStringLiteral("reply"), 300),
             qPrintable(m_responder.error()));
    QCOMPARE(platform::icmpEcho(host, data, 50, 100, echoPath(path)).status,
             std::uint32_t(platform::EchoTimedOut));
    // The first echo's reply comes 200 ms into this one.
    const auto r = platform::icmpEcho(host, data, 50, 2000, echoPath(path));
    QCOMPARE(r.status, std::uint32_t(platform::EchoSuccess));
    QVERIFY2(r.roundTripMs >= 300 && r.roundTripMs < 2000, qPrintable(QString::number(r.roundTripMs)));
}

void TestEcho::sentRequest_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("requests");
    const QString ms = QStringLiteral("ms");
    QTest::newRow("32 bytes, TTL 50") << 32 << 50 << ms << QStringList{requestLine(50, 32)};
    QTest::newRow("TTL 0 sent as 128") << 32 << 0 << ms << QStringList{requestLine(128, 32)};
    QTest::newRow("TTL -5 sent as 128") << 32 << -5 << ms << QStringList{requestLine(128, 32)};
    QTest::newRow("TTL 1") << 32 << 1 << ms << QStringList{requestLine(1, 32)};
    QTest::newRow("TTL above 255 kept at 255") << 32 << 300 << ms << QStringList{requestLine(255, 32)};
    QTest::newRow("no data") << 0 << 50 << ms << QStringList{requestLine(50, 0)};
    QTest::newRow("negative size, no data") << -4 << 50 << ms << QStringList{requestLine(50, 0)};
    QTest::newRow("largest the reply area holds") << 9993 << 50 << ms << QStringList{requestLine(50, 9993)};
    QTest::newRow("one byte more: nothing sent") << 9994 << 50 << u"SZErr"_qs << QStringList{};
}

void TestEcho::sentRequest()
{
    QFETCH(int, size);
    QFETCH(int, ttl);
    QFETCH(QString, result);
    QFETCH(QStringList, requests);
    ENTER_NAMESPACE(m_client);
    // The echo goes out the way mPing chooses.
    SKIP_IF(echoPathUnavailable(QString()));
    QVERIFY2(m_responder.start(*m_net, m_host, QStringLiteral("reply")), qPrintable(m_responder.error()));

    mPing::SetPingTarget(kHost);
    const QString text = mPing::PingHost(size, ttl);
    if (result == u"ms")
        QVERIFY2(milliseconds(text) >= 0, qPrintable(text));
    else
        QCOMPARE(text, result);
    // The responder logs before it answers: once we have the answer, the log is complete.
    QCOMPARE(m_responder.requests(), requests);
}

void TestEcho::notSent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");
    QTest::addColumn<uint>("status");
    // The client namespace has no route beyond its own link: nothing leaves it.
    QTest::newRow("no route, ping socket")
        << u"ping"_qs << u"10.99.0.1"_qs << uint(platform::EchoNetUnreachable);
    QTest::newRow("no route, raw socket")
        << u"raw"_qs << u"10.99.0.1"_qs << uint(platform::EchoNetUnreachable);
    QTest::newRow("no route, helper")
        << u"helper"_qs << u"10.99.0.1"_qs << uint(platform::EchoNetUnreachable);
}

void TestEcho::notSent()
{
    // An echo that could not be sent is an error, never a success of "0 ms".
    QFETCH(QString, path);
    QFETCH(QString, target);
    QFETCH(uint, status);
    ENTER_NAMESPACE(m_client);
    SKIP_IF(echoPathUnavailable(path));
    forceEchoPath(path);

    const std::int32_t address = mPing::SetPingTarget(target);
    QCOMPARE(mPing::PingHost(32, 50), u"Err"_qs);
    const auto r = platform::icmpEcho(std::uint32_t(address), QByteArray(32, 'A'), 50, 2000, echoPath(path));
    QCOMPARE(r.status, std::uint32_t(status));
}

void TestEcho::unresolvedTargetSendsNothing()
{
    // 0.0.0.0 would reach this very namespace: nothing may be sent to it.
    ENTER_NAMESPACE(m_client);
    QCOMPARE(mPing::SetPingTarget(u"nowhere.invalid"_qs), 0);
    QCOMPARE(mPing::PingHost(32, 50), u"Err"_qs);
}

QTEST_GUILESS_MAIN(TestEcho)
#include "tst_echo.moc"
