/*
 * Speaks version 3.3 of the RFB protocol over one TCP socket. connectTo() retries until the server
 * accepts, does the handshake without authentication, learns the screen size and asks for 32-bit
 * raw pixels. The input methods send pointer and key events. grab() asks for a full update and
 * draws its rectangles into m_screen, reading past other server messages. Every read goes through
 * read(), so connectTo() must succeed before anything else is called.
 */
#pragma once
// Just enough of a remote-framebuffer client to drive a program started on Qt's VNC platform
// as a user would: move and click the pointer, type keys, and read the screen back.
#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QTcpSocket>
#include <QtEndian>
#include <QTest>

namespace testsupport
{

// m_screen starts black at connect time and keeps earlier pixels wherever an update sends none.
class RemoteScreen
{
public:
    // X key symbols of the keys that are not characters.
    enum Key : quint32 { BackSpace = 0xff08, Tab = 0xff09, Return = 0xff0d, ShiftLeft = 0xffe1 };

    bool connectTo(quint16 port, int timeoutMs = 10000)
    {
        QElapsedTimer t;
        t.start();
        // Tries to connect for up to 500 ms at a time, 100 ms apart, until timeoutMs runs out, so
        // a server still starting up is waited for.
        while (t.elapsed() < timeoutMs) {
            m_s.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (m_s.waitForConnected(500))
                break;
            m_s.abort();
            QTest::qWait(100);
        }
        if (m_s.state() != QAbstractSocket::ConnectedState)
            return false;
        // The server greets with a 12-byte version string. Under 3.3 the server chooses the
        // security type and sends it as one 32-bit word.
        if (!read(12).startsWith("RFB "))
            return false;
        m_s.write("RFB 003.003\n");
        if (qFromBigEndian<quint32>(read(4).constData()) != 1) // no authentication
            return false;
        m_s.write(QByteArray(1, '\1')); // shared
        const QByteArray init = read(24);
        if (init.size() != 24)
            return false;
        // ServerInit holds the width and height, then the server's pixel format, then the length
        // of the desktop's name at offset 20.
        m_width = qFromBigEndian<quint16>(init.constData());
        m_height = qFromBigEndian<quint16>(init.constData() + 2);
        read(qFromBigEndian<quint32>(init.constData() + 20)); // the desktop's name
        m_screen = QImage(m_width, m_height, QImage::Format_RGB32);
        m_screen.fill(Qt::black);

        // 32-bit true colour, little-endian, 0x00RRGGBB: the memory layout of QImage::Format_RGB32.
        QByteArray format(20, '\0');
        format[0] = 0; // SetPixelFormat
        format[4] = 32;
        format[5] = 24;
        format[6] = 0; // little-endian
        format[7] = 1; // true colour
        qToBigEndian<quint16>(255, format.data() + 8);
        qToBigEndian<quint16>(255, format.data() + 10);
        qToBigEndian<quint16>(255, format.data() + 12);
        format[14] = 16;
        format[15] = 8;
        format[16] = 0;
        m_s.write(format);
        const char encodings[] = {2, 0, 0, 1, 0, 0, 0, 0}; // SetEncodings: raw only
        m_s.write(encodings, sizeof encodings);
        m_s.flush();
        return true;
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Where a window of the given client size lands when the program centres it on the screen.
    QPoint centredTopLeft(QSize size) const
    {
        // Example: on a 1024x768 screen the centre is (511,383), so a 400x300 window lands at
        // (311,233).
        return QRect(0, 0, m_width, m_height).center() - QPoint(size.width() / 2, size.height() / 2);
    }

    void pointer(int x, int y, quint8 buttons)
    {
        QByteArray m(6, '\0');
        // PointerEvent holds the button mask, where bit 0 is the left button, then x and y cut to
        // 16 bits.
        m[0] = 5;
        m[1] = char(buttons);
        qToBigEndian<quint16>(quint16(x), m.data() + 2);
        qToBigEndian<quint16>(quint16(y), m.data() + 4);
        m_s.write(m);
        m_s.flush();
    }

    void click(int x, int y)
    {
        // The pointer first moves with no button held, then presses and releases at the same spot,
        // with pauses between the events.
        pointer(x, y, 0);
        QTest::qWait(50);
        pointer(x, y, 1);
        QTest::qWait(50);
        pointer(x, y, 0);
        m_s.waitForBytesWritten(1000);
    }
    void click(QPoint p) { click(p.x(), p.y()); }

    void key(quint32 keysym, bool down)
    {
        QByteArray m(8, '\0');
        m[0] = 4;
        m[1] = down ? 1 : 0;
        qToBigEndian<quint32>(keysym, m.data() + 4);
        m_s.write(m);
        m_s.flush();
    }

    void pressKey(quint32 keysym)
    {
        key(keysym, true);
        key(keysym, false);
        m_s.waitForBytesWritten(1000);
        QTest::qWait(20);
    }

    // Letters, digits, blanks and punctuation of ASCII: their key symbols are their codes.
    void type(const QString& text)
    {
        for (QChar c : text) {
            // Only upper-case letters get Shift; other characters go unshifted as their own code.
            // Example: "Ab" sends Shift down, 'A', Shift up, then 'b'.
            const bool shifted = c.isUpper();
            if (shifted)
                key(ShiftLeft, true);
            pressKey(c.unicode());
            if (shifted)
                key(ShiftLeft, false);
        }
        m_s.waitForBytesWritten(1000);
    }

    // The whole screen as it is now; a null image when the program does not answer.
    QImage grab(int timeoutMs = 5000)
    {
        QByteArray request(10, '\0');
        request[0] = 3; // FramebufferUpdateRequest, not incremental
        qToBigEndian<quint16>(quint16(m_width), request.data() + 6);
        qToBigEndian<quint16>(quint16(m_height), request.data() + 8);
        m_s.write(request);
        m_s.flush();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            // Server messages are read one at a time. The first FramebufferUpdate ends the loop;
            // any other known message is skipped by its length.
            const QByteArray type = read(1);
            if (type.isEmpty())
                return {};
            switch (type[0]) {
            case 0: { // FramebufferUpdate
                const QByteArray head = read(3);
                if (head.size() != 3)
                    return {};
                const int rects = qFromBigEndian<quint16>(head.constData() + 1);
                for (int i = 0; i < rects; ++i) {
                    const QByteArray r = read(12);
                    // Bytes 8 to 11 of a rectangle header hold its encoding; anything but raw (0)
                    // ends the grab with a null image.
                    if (r.size() != 12 || qFromBigEndian<qint32>(r.constData() + 8) != 0)
                        return {};
                    const int x = qFromBigEndian<quint16>(r.constData()),
                              y = qFromBigEndian<quint16>(r.constData() + 2);
                    const int w = qFromBigEndian<quint16>(r.constData() + 4),
                              h = qFromBigEndian<quint16>(r.constData() + 6);
                    // Raw pixels already have the Format_RGB32 layout, 4 bytes each, so each row
                    // is copied into its scan line. Example: a 10x2 rectangle brings 80 bytes in
                    // rows of 40.
                    const QByteArray pixels = read(qint64(w) * h * 4);
                    if (pixels.size() != qint64(w) * h * 4 || x + w > m_width || y + h > m_height)
                        return {};
                    for (int row = 0; row < h; ++row)
                        memcpy(m_screen.scanLine(y + row) + x * 4, pixels.constData() + qint64(row) * w * 4,
                               size_t(w) * 4);
                }
                return m_screen.copy();
            }
            case 1: { // SetColourMapEntries
                const QByteArray head = read(5);
                read(qint64(qFromBigEndian<quint16>(head.constData() + 3)) * 6);
                break;
            }
            case 2: // Bell
                break;
            case 3: { // ServerCutText
                const QByteArray head = read(7);
                read(qFromBigEndian<quint32>(head.constData() + 3));
                break;
            }
            default:
                return {};
            }
        }
        return {};
    }

    QColor pixel(QPoint p)
    {
        const QImage screen = grab();
        return screen.isNull() ? QColor() : screen.pixelColor(p);
    }

private:
    QByteArray read(qint64 n)
    {
        QByteArray b;
        // Uses bytes already buffered first, then waits up to 5 seconds for each further chunk. A
        // short result means the server went quiet or closed, which callers detect from the size.
        while (b.size() < n && (m_s.bytesAvailable() > 0 || m_s.waitForReadyRead(5000)))
            b += m_s.read(n - b.size());
        return b;
    }

    QTcpSocket m_s;
    int m_width = 0;
    int m_height = 0;
    QImage m_screen;
};

} // namespace testsupport
