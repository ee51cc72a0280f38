#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

class QHostAddress;
class QSocketNotifier;

namespace platform
{

// A TCP client with the shape the download test expects: connect returns at once and
// the outcome comes back as the connected or error signal; received bytes wait in the
// client until getData takes them all. A peer that closes its side is not an error:
// the state turns to Closing, peerClosed comes, and the bytes already received can still
// be taken. A connection lost (reset, aborted) is an error: ConnectionReset.
class TcpClient : public QObject
{
    Q_OBJECT
public:
    enum State {
        Closed = 0,
        Open = 1,
        Listening = 2,
        ConnectionPending = 3,
        ResolvingHost = 4,
        HostResolved = 5,
        Connecting = 6,
        Connected = 7,
        Closing = 8,
        Error = 9,
    };

    // Error numbers as the callers know them.
    enum ErrorNumber {
        InvalidOperation = 40020,
        ConnectionReset = 10054,
        TimedOut = 10060,
        ConnectionRefused = 10061,
        HostUnreachable = 10065,
        AddressNotAvailable = 10049,
        HostNotFound = 11001,
    };

    explicit TcpClient(QObject* parent = nullptr);
    ~TcpClient() override;

    // Starts connecting and returns at once. False (with nothing started) when the
    // client is not closed; every other failure comes later through `error`.
    bool connectTo(const QString& host, int port);

    // Queues the bytes for sending; false when not connected.
    bool sendData(const QByteArray& bytes);

    // Every byte received and not yet taken.
    QByteArray getData();
    qint64 bytesReceived() const;

    State state() const { return m_state; }
    void close();

    // The local port of the last connection; writing 0 lets the next one take any port.
    quint16 localPort() const { return m_localPort; }
    void setLocalPort(quint16 port) { m_localPort = port; }

signals:
    void connected();
    void dataArrival(qint64 bytesTotal);
    void error(int number, const QString& description);
    // The peer closed its side in order, after the data already signalled.
    void peerClosed();

private:
    void startConnect(const QHostAddress& address, quint16 port);
    void onWritable();
    void onReadable();
    void flushSend();
    void fail(int number, const QString& description);
    void failLater(int number, const QString& description);
    void releaseSocket();

    int m_fd = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QByteArray m_received;
    QByteArray m_toSend;
    quint64 m_serial = 0; // changes with every connection and close
    State m_state = Closed;
    quint16 m_localPort = 0;
};

} // namespace platform
