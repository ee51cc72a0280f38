/*
 * Drives platform::InetTransfer against loopback listeners: a port nothing listens on, a server
 * that accepts and never replies, and commands sent without any transfer. OpenURL returns only
 * once the request has ended, and each failing case then expects ok false, empty text and
 * StillExecuting false. One test fires a timer in the middle of a call to show that the thread's
 * event loop keeps running during the wait.
 */
#include "platform/InetTransfer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

// The public-address transfer: failures end within the bound, with ok = false and no text,
// and the thread's other events keep running while a request waits.
class TstInetTransfer : public QObject {
    Q_OBJECT

private slots:
    void refusedPortFailsAtOnce();
    void silentServerEndsAtTimeout();
    void eventsRunWhileWaiting();
    void closeWithoutTransferIsHarmless();
};

// Binds an ephemeral loopback port and returns its number after the listener is destroyed, so a
// connection to it is expected to be refused.
static quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

void TstInetTransfer::refusedPortFailsAtOnce()
{
    platform::InetTransfer inet;
    bool ok = true;
    const QString text = inet.OpenURL(QStringLiteral("http://127.0.0.1:%1/ip_check.php").arg(closedPort()), &ok);
    QVERIFY(!ok);
    QVERIFY(text.isEmpty());
    QVERIFY(!inet.StillExecuting());
}

void TstInetTransfer::silentServerEndsAtTimeout()
{
    // Accepts the connection and never answers.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    platform::InetTransfer inet;
    inet.setRequestTimeout(300);
    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    const QString text = inet.OpenURL(QStringLiteral("http://127.0.0.1:%1/ip_check.php").arg(server.serverPort()), &ok);
    QVERIFY(!ok);
    QVERIFY(text.isEmpty());
    // A 250 ms floor against the 300 ms timeout shows the call waited for the timeout rather than
    // failing early. It leaves some room for timer resolution.
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(!inet.StillExecuting());
}

void TstInetTransfer::eventsRunWhileWaiting()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    platform::InetTransfer inet;
    inet.setRequestTimeout(400);
    bool busySeen = false;
    // The 50 ms timer falls well inside the 400 ms timeout, so it can only run if OpenURL
    // processes events while it waits. It records whether the transfer still reported itself busy
    // at that moment.
    QTimer::singleShot(50, this, [&] { busySeen = inet.StillExecuting(); });
    inet.OpenURL(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    QVERIFY(busySeen);
}

void TstInetTransfer::closeWithoutTransferIsHarmless()
{
    platform::InetTransfer inet;
    // Neither CLOSE nor an unknown command on an object that never opened a URL may leave it busy.
    inet.Execute(QString(), QStringLiteral("CLOSE"));
    inet.Execute(QString(), QStringLiteral("UNKNOWN"));
    QVERIFY(!inet.StillExecuting());
}

QTEST_GUILESS_MAIN(TstInetTransfer)
#include "tst_inettransfer.moc"
