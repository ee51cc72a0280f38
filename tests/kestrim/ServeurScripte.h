#pragma once
// A loopback server that plays one scripted reply, block by block, to the download test.
#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <sys/socket.h>

// The header of a test file of `longueur` bytes.
inline QByteArray entete(qint64 longueur)
{
    return "HTTP/1.1 206 Partial Content\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           QByteArray::number(longueur) + "\r\n\r\n";
}

// `n` bytes of a body, every byte value among them, in no short period.
inline QByteArray corps(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

class ServeurScripte : public QObject
{
public:
    ServeurScripte()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            ++m_connexions;
            connect(m_client, &QTcpSocket::readyRead, this, [this] { m_requete += m_client->readAll(); });
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    bool connecte() const { return m_client != nullptr; }
    int connexions() const { return m_connexions; }
    // The request is complete once its blank line has come.
    bool requeteRecue() const { return m_requete.endsWith("\r\n\r\n"); }
    const QByteArray& requete() const { return m_requete; }

    void envoyer(const QByteArray& bloc)
    {
        if (!m_client)
            return;
        m_client->write(bloc);
        m_client->flush();
    }
    // An orderly close (FIN) once everything sent has gone.
    void fermer()
    {
        if (m_client)
            m_client->disconnectFromHost();
    }
    // A lost connection: the connection is reset (RST) at once.
    void couper()
    {
        if (!m_client)
            return;
        const linger sansAttente{1, 0};
        // Closed with no lingering, the socket resets the connection.
        ::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &sansAttente,
                     sizeof sansAttente);
        m_client->abort();
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_requete;
    int m_connexions = 0;
};
