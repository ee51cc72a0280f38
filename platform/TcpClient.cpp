/*
 * Runs a non-blocking TCP connection on a raw socket, driven by the toolkit's socket notifiers.
 * connectTo checks its arguments and resolves the host, by a queued call for a literal address or
 * a lookup for a name, and then startConnect opens the socket; the write notifier reports the
 * outcome in onWritable, which arms the read notifier. Outgoing bytes queue in m_toSend and drain
 * in flushSend, while onReadable appends to m_received until getData takes them. Every connectTo
 * and close bumps m_serial, so callbacks left over from an earlier attempt return without acting.
 * Failures go through fail; only close returns the state to Closed, so a client must be closed
 * before it can connect again.
 */
#include "platform/TcpClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>
#include <QSocketNotifier>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{

namespace
{

// The toolkit's socket reads a reset as an end of stream; the client reads the socket
// itself so that a lost connection is told apart from an orderly close.
int errorNumberOf(int err, bool connected)
{
    // Each errno maps to a caller's error number; anything not listed, ETIMEDOUT included, is
    // reported as TimedOut.
    switch (err) {
    case ECONNREFUSED:
        return TcpClient::ConnectionRefused;
    case ECONNRESET:
    case EPIPE:
    case ECONNABORTED:
        return TcpClient::ConnectionReset;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
        // A route lost after connecting counts as a lost connection rather than an unreachable
        // host.
        return connected ? TcpClient::ConnectionReset : TcpClient::HostUnreachable;
    case EADDRINUSE:
    case EADDRNOTAVAIL:
        return TcpClient::AddressNotAvailable;
    default:
        return TcpClient::TimedOut;
    }
}

} // namespace

TcpClient::TcpClient(QObject* parent) : QObject(parent) {}

TcpClient::~TcpClient()
{
    close();
}

bool TcpClient::connectTo(const QString& host, int port)
{
    // This also refuses the Error and Closing states, so close() must come first.
    if (m_state != Closed)
        return false;

    ++m_serial;
    m_state = ResolvingHost;
    const QString name = host.trimmed();
    if (name.isEmpty()) {
        // The failure is queued so that, like every other failure, it comes after connectTo has
        // returned.
        failLater(HostNotFound, QStringLiteral("Host not found"));
        return true;
    }
    // Port 0 or 70000, for example, ends in AddressNotAvailable.
    if (port <= 0 || port > 65535) {
        failLater(AddressNotAvailable, QStringLiteral("Address not available"));
        return true;
    }
    const quint64 serial = m_serial;
    const auto withAddress = [this, serial, port](const QHostAddress& address) {
        if (serial != m_serial)
            return; // closed or reused meanwhile
        if (address.isNull()) {
            fail(HostNotFound, QStringLiteral("Host not found"));
            return;
        }
        startConnect(address, quint16(port));
    };
    QHostAddress literal;
    // setAddress accepts both IPv4 and IPv6 literals, which skip the lookup.
    if (literal.setAddress(name)) {
        // Never from inside connectTo itself: the caller sets up the test first.
        QMetaObject::invokeMethod(
            this, [withAddress, literal] { withAddress(literal); }, Qt::QueuedConnection);
        return true;
    }
    QHostInfo::lookupHost(name, this, [withAddress](const QHostInfo& info) {
        QHostAddress chosen;
        for (const QHostAddress& a : info.addresses()) {
            // Prefers the first IPv4 address, then the first of any kind; an empty list leaves a
            // null address, which ends in HostNotFound.
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                chosen = a;
                break;
            }
        }
        if (chosen.isNull() && !info.addresses().isEmpty())
            chosen = info.addresses().first();
        withAddress(chosen);
    });
    return true;
}

void TcpClient::startConnect(const QHostAddress& address, quint16 port)
{
    sockaddr_storage remote{};
    socklen_t length = 0;
    int family = AF_INET;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(&remote);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        // toIPv4Address gives host order, and htonl turns it into the network order that the
        // socket address needs.
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    } else {
        family = AF_INET6;
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&remote);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR a = address.toIPv6Address();
        memcpy(&in6->sin6_addr, &a, sizeof(a));
        length = sizeof(sockaddr_in6);
    }
    m_fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        fail(errorNumberOf(errno, false), QStringLiteral("Socket unavailable"));
        return;
    }
    // Lower latency for the request; the reply side is what is measured.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // Only IPv4 connections bind the local port; IPv6 always takes any port. SO_REUSEADDR lets a
    // port still in TIME_WAIT from the previous connection be bound again.
    if (m_localPort != 0 && family == AF_INET) {
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(m_localPort);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            fail(AddressNotAvailable, QStringLiteral("Address not available"));
            return;
        }
    }
    m_state = Connecting;
    // The notifier exists before connect so that a connection finishing at once is still reported
    // when the socket turns writable.
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &TcpClient::onWritable);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), length) != 0 && errno != EINPROGRESS) {
        fail(errorNumberOf(errno, false), QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // Connected at once or not, the outcome comes when the socket turns writable.
}

void TcpClient::onWritable()
{
    if (m_state == Connecting) {
        int err = 0;
        socklen_t size = sizeof(err);
        // SO_ERROR holds the result of the pending connect; 0 means it succeeded.
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0)
            err = errno;
        if (err != 0) {
            fail(errorNumberOf(err, false), QString::fromLocal8Bit(strerror(err)));
            return;
        }
        sockaddr_storage local{};
        socklen_t localSize = sizeof(local);
        // Keeping the port actually used means the next connectTo binds this same port unless
        // setLocalPort(0) is called first.
        if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0)
            m_localPort =
                ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
        m_state = Connected;
        // A writable socket wakes the notifier over and over, so it stays off while nothing is
        // queued.
        m_writeNotifier->setEnabled(!m_toSend.isEmpty());
        m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_readNotifier, &QSocketNotifier::activated, this, &TcpClient::onReadable);
        emit connected();
        return;
    }
    // Once connected, writability only means there is room to send more.
    flushSend();
}

bool TcpClient::sendData(const QByteArray& bytes)
{
    // After peerClosed the state is Closing, so nothing more can be sent.
    if (m_fd < 0 || m_state != Connected)
        return false;
    m_toSend += bytes;
    flushSend();
    return true;
}

void TcpClient::flushSend()
{
    while (m_fd >= 0 && !m_toSend.isEmpty()) {
        // MSG_NOSIGNAL makes a broken pipe come back as EPIPE instead of raising SIGPIPE.
        const ssize_t n = ::send(m_fd, m_toSend.constData(), size_t(m_toSend.size()), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            fail(errorNumberOf(errno, true), QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        // Partial sends loop: with 10000 bytes queued and 6000 sent, 4000 stay and are tried again
        // until EAGAIN.
        m_toSend.remove(0, n);
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_toSend.isEmpty());
}

void TcpClient::onReadable()
{
    // One read per wake-up, of all that waits, straight into the buffer the caller takes:
    // the window's events keep running between reads.
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting <= 0)
        waiting = 4096; // nothing waits: an end, a reset, or a wake-up for nothing
    const qsizetype before = m_received.size();
    // The buffer grows by the guess and then shrinks to what was read: before 100, waiting 4096, n
    // 1500 gives a size of 1600.
    m_received.resize(before + waiting);
    ssize_t n;
    do {
        n = ::recv(m_fd, m_received.data() + before, size_t(waiting), 0);
    } while (n < 0 && errno == EINTR);
    const int err = n < 0 ? errno : 0;
    m_received.resize(before + qMax<ssize_t>(n, 0));
    if (n > 0) {
        // The value emitted is every byte not yet taken, not just this read's count.
        emit dataArrival(m_received.size());
        return;
    }
    if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK))
        return;
    if (n < 0) {
        fail(errorNumberOf(err, true), QString::fromLocal8Bit(strerror(err)));
        return;
    }
    // The peer's orderly close; the data already received can still be taken.
    m_readNotifier->setEnabled(false);
    m_state = Closing;
    emit peerClosed();
}

void TcpClient::fail(int number, const QString& description)
{
    // The socket is released before the signal, but m_received is kept so that a handler can still
    // take the data.
    releaseSocket();
    m_state = Error;
    emit error(number, description);
}

void TcpClient::failLater(int number, const QString& description)
{
    const quint64 serial = m_serial;
    QMetaObject::invokeMethod(
        this,
        [this, serial, number, description] {
            if (serial != m_serial)
                return; // closed or reused meanwhile
            fail(number, description);
        },
        Qt::QueuedConnection);
}

QByteArray TcpClient::getData()
{
    QByteArray data;
    // Swapping hands over the bytes without copying them and leaves the client's buffer empty.
    data.swap(m_received);
    return data;
}

qint64 TcpClient::bytesReceived() const
{
    return m_received.size();
}

void TcpClient::releaseSocket()
{
    // Possibly from inside one of the notifiers' own signals: never deleted right here.
    for (QSocketNotifier* n : {m_readNotifier, m_writeNotifier}) {
        if (n) {
            n->setEnabled(false);
            // Disconnecting stops a notifier's queued activation from reaching onReadable or
            // onWritable after the descriptor is closed.
            n->disconnect(this);
            n->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Bytes not yet sent are dropped with the socket.
    m_toSend.clear();
}

void TcpClient::close()
{
    // Bumping the serial silences any pending lookup or queued failure from the current attempt.
    ++m_serial;
    releaseSocket();
    // Unlike fail, close discards the received bytes that were not yet taken.
    m_received.clear();
    m_state = Closed;
}

} // namespace platform
