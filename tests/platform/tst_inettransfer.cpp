/*
 * Runs platform::InetTransfer against local peers: an nginx peer configured per test for real
 * replies, a QTcpServer that accepts and never answers, and a port with no listener. OpenURL
 * returns the body as text and reports success through its optional bool. One object is reused
 * across requests, with Execute "CLOSE" between them. setRequestTimeout keeps the timeout tests
 * short, and StillExecuting is checked after requests to show nothing is left running.
 */
#include "platform/InetTransfer.h"
#include "support/NginxPeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The public-address transfer: failures end within the bound, with ok = false and no text,
// and the thread's other events keep running while a request waits.
class TstInetTransfer : public QObject
{
    Q_OBJECT

private slots:
    void bodyComesBackExactly();
    void httpErrorIsAFailure();
    void replyIsReadUpToTheBound_data();
    void replyIsReadUpToTheBound();
    void refusedPortFailsAtOnce();
    void silentServerEndsAtTimeout();
    void eventsRunWhileWaiting();
    void programEndDropsTheRequest();
    void closeWithoutTransferIsHarmless();
};

// Asks the system for a free loopback port and returns its number for use after probe is gone,
// when nothing listens there.
static quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

void TstInetTransfer::bodyComesBackExactly()
{
    testsupport::NginxPeer nginx;
    nginx.addServerConfig(
        QStringLiteral("location = /ip_check.php { default_type text/plain; return 200 \"$remote_addr\"; }"));
    nginx.addServerConfig(
        QStringLiteral("location = /spaced { default_type text/plain; return 200 \" 81.2.3.4 \\n\"; }"));
    NORVANE_START_PEER(nginx);
    platform::InetTransfer inet;
    bool ok = false;
    QCOMPARE(inet.OpenURL(nginx.url(QStringLiteral("/ip_check.php")), &ok), QStringLiteral("127.0.0.1"));
    QVERIFY(ok);
    // No trimming: blanks and the line end are kept.
    QCOMPARE(inet.OpenURL(nginx.url(QStringLiteral("/spaced")), &ok), QStringLiteral(" 81.2.3.4 \n"));
    QVERIFY(ok);
    QVERIFY(!inet.StillExecuting());
    // Closes the connection; no URL is needed for this command.
    inet.Execute(QString(), QStringLiteral("CLOSE"));
    // A new connection after the close still works.
    QCOMPARE(inet.OpenURL(nginx.url(QStringLiteral("/ip_check.php")), &ok), QStringLiteral("127.0.0.1"));
}

void TstInetTransfer::httpErrorIsAFailure()
{
    testsupport::NginxPeer nginx;
    NORVANE_START_PEER(nginx);
    platform::InetTransfer inet;
    bool ok = true;
    // This peer has no location configured for the path, so the reply is an HTTP error. The result
    // must be empty and ok false.
    QVERIFY(inet.OpenURL(nginx.url(QStringLiteral("/ip_check.php")), &ok).isEmpty());
    QVERIFY(!ok);
}

void TstInetTransfer::replyIsReadUpToTheBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("shown");
    // The bound is 1024 bytes: 9 and 1024 come back whole, while 1025 and 50 MB are both cut to
    // 1024.
    QTest::newRow("an address") << qint64(9) << qint64(9);
    QTest::newRow("exactly 1 KB") << qint64(1024) << qint64(1024);
    QTest::newRow("one byte more") << qint64(1025) << qint64(1024);
    QTest::newRow("50 MB") << qint64(50) * 1024 * 1024 << qint64(1024);
}

void TstInetTransfer::replyIsReadUpToTheBound()
{
    QFETCH(qint64, size);
    QFETCH(qint64, shown);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Readable text first, then a hole of zeros up to the size.
    QByteArray head;
    // The digits 0 to 9 repeat up to 2048 bytes, so every prefix of the file is known text.
    for (int i = 0; head.size() < 2048; ++i)
        head += QByteArray::number(i % 10);
    QFile reply(root.filePath(QStringLiteral("ip_check.php")));
    QVERIFY(reply.open(QIODevice::WriteOnly));
    // At most the 2048 readable bytes are written. resize then pads with zeros up to the size, so
    // the 50 MB row does not write 50 MB of data.
    QVERIFY(reply.write(head.left(size)) == qMin<qint64>(size, head.size()));
    QVERIFY(reply.resize(size));
    reply.close();
    // The folder and the file are opened to other users so the nginx peer can read and serve them.
    QVERIFY(QFile::setPermissions(root.path(),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(reply.setPermissions(QFile::ReadOwner | QFile::ReadOther));

    testsupport::NginxPeer nginx(root.path());
    nginx.addServerConfig(QStringLiteral("location = /ip_check.php { default_type text/plain; }"));
    NORVANE_START_PEER(nginx);
    platform::InetTransfer inet;
    // 1024 is the bound that the rows' "shown" column is based on.
    QCOMPARE(inet.maxBodySize(), qint64(1024));
    bool ok = false;
    const QString text = inet.OpenURL(nginx.url(QStringLiteral("/ip_check.php")), &ok);
    QVERIFY(ok);
    QCOMPARE(text.size(), shown);
    // The text must be exactly the first bytes of the file, not padding and not a later part.
    QCOMPARE(text.toLatin1(), head.left(shown));
    QVERIFY(!inet.StillExecuting());

    // A long reply was dropped, not carried to its end: the server sent far less of it.
    if (size > 1024 * 1024) {
        // The log line may only appear after the request has ended, hence the retried check.
        QTRY_VERIFY_WITH_TIMEOUT(nginx.accessLog().contains(QStringLiteral("\"GET /ip_check.php")), 20000);
        // After the quote that closes the request line come the status and the number of body
        // bytes sent. fields[1] is that count, and it must be below the file's size.
        const QStringList fields = nginx.accessLog().section(QStringLiteral("\" "), 1).split(u' ');
        QVERIFY(fields.size() >= 2);
        QVERIFY2(fields[1].toLongLong() < size, qPrintable(nginx.accessLog()));
    }
}

void TstInetTransfer::refusedPortFailsAtOnce()
{
    platform::InetTransfer inet;
    bool ok = true;
    const QString text =
        inet.OpenURL(QStringLiteral("http://127.0.0.1:%1/ip_check.php").arg(closedPort()), &ok);
    QVERIFY(!ok);
    QVERIFY(text.isEmpty());
    QVERIFY(!inet.StillExecuting());
}

void TstInetTransfer::silentServerEndsAtTimeout()
{
    // Accepts the connection and never answers. The aborted reply is not read: that would
    // only print the toolkit's warning on the user's terminal.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    platform::InetTransfer inet;
    // 300 ms here, and the elapsed check below allows 50 ms of slack for timer precision.
    inet.setRequestTimeout(300);
    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    const QString text =
        inet.OpenURL(QStringLiteral("http://127.0.0.1:%1/ip_check.php").arg(server.serverPort()), &ok);
    QVERIFY(!ok);
    QVERIFY(text.isEmpty());
    // The failure must come from the timeout, not from anything earlier.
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
    // The timer fires 50 ms in, while OpenURL waits up to 400 ms on a silent server. It can only
    // run if the wait keeps the event loop going.
    QTimer::singleShot(50, this, [&] { busySeen = inet.StillExecuting(); });
    inet.OpenURL(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    QVERIFY(busySeen);
}

void TstInetTransfer::programEndDropsTheRequest()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    platform::InetTransfer inet;
    QElapsedTimer clock;
    clock.start();
    // Exiting the application's event loop during the request must end the request.
    QTimer::singleShot(100, this, [] { QCoreApplication::exit(0); });
    bool ok = true;
    inet.OpenURL(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()), &ok);
    QVERIFY(!ok);
    // The request must end within 5 s of starting, the exit coming at 100 ms.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(!inet.StillExecuting());
    // Let later event loops run again.
    QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void TstInetTransfer::closeWithoutTransferIsHarmless()
{
    platform::InetTransfer inet;
    // CLOSE with nothing open and an unknown command both leave the object idle.
    inet.Execute(QString(), QStringLiteral("CLOSE"));
    inet.Execute(QString(), QStringLiteral("UNKNOWN"));
    QVERIFY(!inet.StillExecuting());
}

QTEST_GUILESS_MAIN(TstInetTransfer)
#include "tst_inettransfer.moc"
