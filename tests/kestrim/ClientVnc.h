/*
 * Connects to an RFB server on loopback, retrying until it answers, then runs the version 3.3
 * handshake with no authentication and keeps the framebuffer size from the server's init message.
 * Once connecter has succeeded, pointeur sends one pointer-event message, and cliquer uses it to
 * press and release button 1 at the same spot with short waits between.
 */
#pragma once
// Just enough of a remote-framebuffer client to move and click the pointer of a program
// started on Qt's VNC platform, as a user would.
#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtEndian>
#include <QTest>

class ClientVnc
{
public:
    // Returns false if nothing connects within delaiMs or the handshake goes wrong. The 12-byte
    // version, the 4-byte security type and the 24-byte server init are read in that order.
    bool connecter(quint16 port, int delaiMs = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < delaiMs) {
            m_s.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (m_s.waitForConnected(500))
                break;
            m_s.abort();
            QTest::qWait(100);
        }
        if (m_s.state() != QAbstractSocket::ConnectedState)
            return false;
        const QByteArray version = lire(12);
        if (!version.startsWith("RFB "))
            return false;
        m_s.write("RFB 003.003\n");
        if (qFromBigEndian<quint32>(lire(4).constData()) != 1) // no authentication
            return false;
        m_s.write(QByteArray(1, '\1')); // shared
        const QByteArray init = lire(24);
        if (init.size() != 24)
            return false;
        m_largeur = qFromBigEndian<quint16>(init.constData());
        m_hauteur = qFromBigEndian<quint16>(init.constData() + 2);
        // The name's length sits in the last four init bytes. The name is read only to drain it
        // from the socket.
        lire(qFromBigEndian<quint32>(init.constData() + 20)); // the desktop's name
        return true;
    }

    int largeur() const { return m_largeur; }
    int hauteur() const { return m_hauteur; }

    void pointeur(int x, int y, quint8 boutons)
    {
        QByteArray m(6, '\0');
        m[0] = 5;
        m[1] = char(boutons);
        qToBigEndian<quint16>(quint16(x), m.data() + 2);
        qToBigEndian<quint16>(quint16(y), m.data() + 4);
        m_s.write(m);
        m_s.flush();
    }

    void cliquer(int x, int y)
    {
        pointeur(x, y, 0);
        QTest::qWait(50);
        pointeur(x, y, 1);
        QTest::qWait(50);
        pointeur(x, y, 0);
        m_s.waitForBytesWritten(1000);
    }

private:
    // Loops until n bytes have arrived or 5 s pass with nothing new, so it may return fewer than
    // n.
    QByteArray lire(qint64 n)
    {
        QByteArray b;
        while (b.size() < n && (m_s.bytesAvailable() > 0 || m_s.waitForReadyRead(5000)))
            b += m_s.read(n - b.size());
        return b;
    }

    QTcpSocket m_s;
    int m_largeur = 0;
    int m_hauteur = 0;
};
