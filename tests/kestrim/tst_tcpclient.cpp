// The download test's TCP client against a loopback server.
#include "platform/TcpClient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <sys/socket.h>

using platform::TcpClient;

class TstTcpClient : public QObject
{
    Q_OBJECT
private slots:
    void exchange();
    void peerCloseKeepsData();
    void peerEnds_data();
    void peerEnds();
    void failures_data();
    void failures();
    void connectWhileBusy();
};

void TstTcpClient::exchange()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TcpClient client;
    QSignalSpy connectedSpy(&client, &TcpClient::connected);
    QSignalSpy dataSpy(&client, &TcpClient::dataArrival);
    // connectTo returns true at once and the connection completes later in the event loop.
    QVERIFY(client.connectTo(QStringLiteral("127.0.0.1"), server.serverPort()));
    QVERIFY(client.state() != TcpClient::Closed); // returns at once, still connecting
    QVERIFY(connectedSpy.wait());
    QCOMPARE(client.state(), TcpClient::Connected);
    // Once connected, the client reports the local port the system bound.
    QVERIFY(client.localPort() != 0);

    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    QVERIFY(client.sendData("ping\r\n"));
    QTRY_COMPARE(peer->bytesAvailable(), qint64(6));
    QCOMPARE(peer->readAll(), QByteArray("ping\r\n"));

    peer->write("ab");
    peer->flush();
    QVERIFY(dataSpy.wait());
    peer->write("cd");
    peer->flush();
    // The two writes "ab" and "cd" pile up in one buffer; getData hands over all of it and leaves
    // it empty.
    QTRY_COMPARE(client.bytesReceived(), qint64(4)); // bytes wait until taken
    QCOMPARE(client.getData(), QByteArray("abcd"));
    QCOMPARE(client.getData(), QByteArray());

    client.close();
    QCOMPARE(client.state(), TcpClient::Closed);
}

void TstTcpClient::peerCloseKeepsData()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TcpClient client;
    QSignalSpy errorSpy(&client, &TcpClient::error);
    QSignalSpy dataSpy(&client, &TcpClient::dataArrival);
    QVERIFY(client.connectTo(QStringLiteral("127.0.0.1"), server.serverPort()));
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    QTRY_COMPARE(client.state(), TcpClient::Connected);
    peer->write("last bytes");
    peer->disconnectFromHost();
    // An orderly close from the peer moves the client to Closing, not Closed, and the received
    // bytes stay readable.
    QTRY_COMPARE(client.state(), TcpClient::Closing);
    QVERIFY(dataSpy.count() >= 1);
    QCOMPARE(client.getData(), QByteArray("last bytes"));
    QCOMPARE(errorSpy.count(), 0); // an orderly close is no error
    client.close();
    QCOMPARE(client.state(), TcpClient::Closed);
}

void TstTcpClient::peerEnds_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("orderly close") << false;
    QTest::newRow("reset") << true;
}

// The data sent before the end is delivered either way; only a reset is an error.
void TstTcpClient::peerEnds()
{
    QFETCH(bool, reset);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TcpClient client;
    QSignalSpy errorSpy(&client, &TcpClient::error);
    QSignalSpy closedSpy(&client, &TcpClient::peerClosed);
    QVERIFY(client.connectTo(QStringLiteral("127.0.0.1"), server.serverPort()));
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    QTRY_COMPARE(client.state(), TcpClient::Connected);
    peer->write("some bytes");
    peer->flush();
    QTRY_COMPARE(client.bytesReceived(), qint64(10));
    if (reset) {
        // SO_LINGER on with a zero timeout makes the abort send a reset instead of an orderly
        // close.
        const linger now{1, 0};
        QCOMPARE(::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now), 0);
        peer->abort();
        QTRY_COMPARE(errorSpy.count(), 1);
        QCOMPARE(errorSpy.first().first().toInt(), int(TcpClient::ConnectionReset));
        QCOMPARE(client.state(), TcpClient::Error);
        // A reset raises error, never peerClosed.
        QCOMPARE(closedSpy.count(), 0);
    } else {
        peer->disconnectFromHost();
        QTRY_COMPARE(closedSpy.count(), 1);
        QCOMPARE(client.state(), TcpClient::Closing);
        QCOMPARE(errorSpy.count(), 0);
    }
    QCOMPARE(client.getData(), QByteArray("some bytes"));
    client.close();
    QCOMPARE(client.state(), TcpClient::Closed);
}

void TstTcpClient::failures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("number");
    // -1 asks the test to find a free port; port 0 is refused as an address, and a blank host
    // cannot be resolved.
    QTest::newRow("refused") << QStringLiteral("127.0.0.1") << -1 << int(TcpClient::ConnectionRefused);
    QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << 0 << int(TcpClient::AddressNotAvailable);
    QTest::newRow("no host") << QStringLiteral(" ") << 80 << int(TcpClient::HostNotFound);
}

void TstTcpClient::failures()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, number);
    if (port < 0) { // a port nobody listens on
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // probe stops listening when it goes out of scope at the end of the block, so the port
        // refuses.
        port = probe.serverPort();
    }
    TcpClient client;
    QSignalSpy errorSpy(&client, &TcpClient::error);
    QVERIFY(client.connectTo(host, port));
    QCOMPARE(errorSpy.count(), 0); // reported later, never from inside connectTo
    QVERIFY(errorSpy.wait());
    QCOMPARE(errorSpy.first().first().toInt(), number);
    // After an error the state stays Error until close.
    QCOMPARE(client.state(), TcpClient::Error);
    client.close();
    QCOMPARE(client.state(), TcpClient::Closed);
}

void TstTcpClient::connectWhileBusy()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TcpClient client;
    QVERIFY(client.connectTo(QStringLiteral("127.0.0.1"), server.serverPort()));
    // A second connectTo while the first is pending returns false; close makes the client usable
    // again.
    QVERIFY(!client.connectTo(QStringLiteral("127.0.0.1"), server.serverPort()));
    client.close();
    QVERIFY(client.connectTo(QStringLiteral("127.0.0.1"), server.serverPort()));
    QTRY_COMPARE(client.state(), TcpClient::Connected);
}

QTEST_GUILESS_MAIN(TstTcpClient)
#include "tst_tcpclient.moc"
