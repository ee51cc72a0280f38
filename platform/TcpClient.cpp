#include "platform/TcpClient.h"

#include <QMetaObject>
#include <QTcpSocket>

namespace platform
{

TcpClient::TcpClient(QObject* parent) : QObject(parent) {}

TcpClient::~TcpClient()
{
    close();
}

bool TcpClient::connectTo(const QString& host, int port)
{
    if (m_state != Closed)
        return false;

    m_socket = new QTcpSocket(this);
    // Lower latency for the request; the reply side is what is measured.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::connected, this, &TcpClient::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpClient::onReadyRead);
    // Queued: a failure is never reported from inside connectTo itself.
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpClient::onSocketError, Qt::QueuedConnection);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpClient::onDisconnected);

    m_state = ResolvingHost;
    if (host.trimmed().isEmpty()) {
        failLater(HostNotFound, QStringLiteral("Host not found"));
        return true;
    }
    if (port <= 0 || port > 65535) {
        failLater(AddressNotAvailable, QStringLiteral("Address not available"));
        return true;
    }
    if (m_localPort != 0)
        m_socket->bind(QHostAddress::AnyIPv4, m_localPort);
    m_socket->connectToHost(host.trimmed(), static_cast<quint16>(port));
    return true;
}

void TcpClient::failLater(int number, const QString& description)
{
    QTcpSocket* s = m_socket;
    QMetaObject::invokeMethod(
        this,
        [this, s, number, description] {
            if (m_socket != s || m_state == Closed)
                return; // closed or reused meanwhile
            m_state = Error;
            emit error(number, description);
        },
        Qt::QueuedConnection);
}

bool TcpClient::sendData(const QByteArray& bytes)
{
    if (!m_socket || m_state != Connected)
        return false;
    return m_socket->write(bytes) == bytes.size();
}

QByteArray TcpClient::getData()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

qint64 TcpClient::bytesReceived() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

void TcpClient::close()
{
    if (m_socket) {
        QTcpSocket* s = m_socket;
        m_socket = nullptr;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    m_state = Closed;
}

void TcpClient::onConnected()
{
    m_state = Connected;
    m_localPort = m_socket->localPort();
    emit connected();
}

void TcpClient::onReadyRead()
{
    if (m_socket)
        emit dataArrival(m_socket->bytesAvailable());
}

void TcpClient::onDisconnected()
{
    if (m_state == Connected)
        m_state = Closing;
}

void TcpClient::onSocketError()
{
    if (!m_socket || sender() != m_socket)
        return; // closed, or a report from a socket closed since
    int number = TimedOut;
    switch (m_socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        // An orderly close by the peer: its data stays readable.
        if (m_state == Connected)
            m_state = Closing;
        return;
    case QAbstractSocket::ConnectionRefusedError:
        number = ConnectionRefused;
        break;
    case QAbstractSocket::HostNotFoundError:
        number = HostNotFound;
        break;
    case QAbstractSocket::NetworkError:
        number = m_state == Connected ? ConnectionReset : HostUnreachable;
        break;
    case QAbstractSocket::SocketTimeoutError:
        number = TimedOut;
        break;
    case QAbstractSocket::AddressInUseError:
    case QAbstractSocket::SocketAddressNotAvailableError:
        number = AddressNotAvailable;
        break;
    default:
        break;
    }
    m_state = Error;
    emit error(number, m_socket->errorString());
}

} // namespace platform
