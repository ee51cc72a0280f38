// A test host that never answers: the echo ends with "Timeout" at its time-out, without
// spinning while it waits.
#include "EchoPaths.h"
#include "Norvane/mPing.h"
#include "SilentHostTest.h"

#include <memory>
#include <QElapsedTimer>
#include <QtTest>
#include <sys/resource.h>

namespace
{

// Processor time used by this process, user plus system, in milliseconds; seconds and microseconds
// are summed apart, e.g. 1 s 600000 µs user and 0 s 500000 µs system give 1000 + 1100 = 2100.
qint64 cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

} // namespace

// SilentHostTest supplies the namespaces and the responder (m_client, m_net, m_host, m_responder)
// that these rows use.
class TestEchoTimeout : public SilentHostTest
{
    Q_OBJECT

private slots:
    void noAnswer_data();
    void noAnswer();
    void negativeTimeout();
};

void TestEchoTimeout::noAnswer_data()
{
    addEchoPathRows();
}

void TestEchoTimeout::noAnswer()
{
    QFETCH(QString, path);
    ENTER_NAMESPACE(m_client);
    SKIP_IF(echoPathUnavailable(path));
    // In "silent" mode the responder logs each request but never answers it.
    QVERIFY2(m_responder.start(*m_net, m_host, QStringLiteral("silent")), qPrintable(m_responder.error()));
    forceEchoPath(path);

    mPing::SetPingTarget(QStringLiteral("10.203.61.2"));
    // Both clocks start just before PingHost, so only the echo's own wait is measured.
    const qint64 cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(mPing::PingHost(32, 50), u"Timeout"_qs);
    const qint64 elapsed = timer.elapsed();
    // PingHost waits 2000 ms for an answer; up to one more second is allowed for a late wake-up.
    QVERIFY2(elapsed >= 2000 && elapsed < 3000, qPrintable(QString::number(elapsed)));
    // Two seconds of waiting must cost next to no processor time: the wait sleeps.
    QVERIFY2(cpuMs() - cpuBefore < 200, qPrintable(QString::number(cpuMs() - cpuBefore)));
    // Exactly one request logged: the echo is not sent again while waiting.
    QCOMPARE(m_responder.requests(), QStringList{requestLine(50, 32)});
}

void TestEchoTimeout::negativeTimeout()
{
    ENTER_NAMESPACE(m_client);
    QVERIFY2(m_responder.start(*m_net, m_host, QStringLiteral("silent")), qPrintable(m_responder.error()));
    platform::EchoReply reply;
    QElapsedTimer timer;
    timer.start();
    // A time-out of -300 must still wait about 300 ms, neither returning at once nor waiting
    // without end.
    mPing::SendIcmpEcho(std::int32_t(heldAddress(10, 203, 61, 2)), -300, 50, QByteArray(32, 'A'), reply);
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(reply.status, std::uint32_t(platform::EchoTimedOut));
    // A timed-out reply gives -1 from ReplyTime, not a round trip.
    QCOMPARE(mPing::ReplyTime(reply), -1);
    QVERIFY2(elapsed >= 300 && elapsed < 1500, qPrintable(QString::number(elapsed)));
}

QTEST_GUILESS_MAIN(TestEchoTimeout)
#include "tst_echo_timeout.moc"
