#pragma once
// A display of the test's own (Xvfb, on a display number it picks itself), with or without
// a window manager, and what a person does there: pointer and keys through xdotool, window
// places through xwininfo, the screen through import.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace testsupport
{

class XDisplay
{
public:
    ~XDisplay() { stop(); }

    static bool isInstalled()
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return false;
        return true;
    }

    // Starts the server and, if asked, openbox; false when either fails.
    bool start(bool windowManager, QSize screen = QSize(800, 600))
    {
        m_size = screen;
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        if (!m_server.waitForStarted())
            return false;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (!number.contains('\n'))
            return false;
        m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        if (!windowManager)
            return true;
        m_wm.setProcessEnvironment(environment());
        m_wm.start(QStringLiteral("openbox"), {});
        if (!m_wm.waitForStarted())
            return false;
        // Ready once it has named itself on the root window.
        for (int i = 0; i < 200; ++i) {
            if (run(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains("window id"))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    void stop()
    {
        for (QProcess* p : {&m_wm, &m_server})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished();
                }
            }
    }

    QString name() const { return m_name; } // ":N"
    // Where a window of the given client size lands when the program centres it, with no
    // window manager to add a frame.
    QPoint centredTopLeft(QSize window) const
    {
        return QRect(QPoint(0, 0), m_size).center() - QPoint(window.width() / 2, window.height() / 2);
    }
    // The X server's process id (0 before start()), to read what the server spends.
    qint64 serverPid() const { return m_server.processId(); }

    // The system environment pointed at this display, on the X platform.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Runs an X tool on this display and returns what it printed.
    QByteArray run(const QString& tool, const QStringList& arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(tool, arguments);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
        }
        return p.readAllStandardOutput();
    }

    bool xdotool(const QStringList& arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("xdotool"), arguments);
        return p.waitForFinished(20000) && p.exitCode() == 0;
    }

    // The visible top-level window of process `pid` with that title, waited for; 0 if none.
    quint64 waitForWindow(qint64 pid, const QString& title) const
    {
        const QByteArray out =
            run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--sync"),
                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                 QStringLiteral("--name"), title});
        return out.split('\n').value(0).trimmed().toULongLong();
    }

    // The screen corner of a window's client area, as the X server has it (openbox reparents).
    QPoint windowCorner(quint64 window) const
    {
        const QString info = QString::fromLatin1(
            run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}));
        const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
        const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
        return x.hasMatch() && y.hasMatch() ? QPoint(x.captured(1).toInt(), y.captured(1).toInt())
                                            : QPoint(-10000, -10000);
    }

    QColor pixel(QPoint p) const
    {
        const QImage now = screen();
        return now.isNull() ? QColor() : now.pixelColor(p);
    }

    QImage screen() const
    {
        return QImage::fromData(
            run(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}),
            "PNG");
    }

    void pointerTo(QPoint p) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    }
    void button(int number, bool down) const
    {
        xdotool({down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QString::number(number)});
    }
    void key(const QString& name, bool down) const
    {
        xdotool({down ? QStringLiteral("keydown") : QStringLiteral("keyup"), name});
    }
    // One key pressed and released, by its X name ("Return", "BackSpace").
    void pressKey(const QString& name) const { xdotool({QStringLiteral("key"), name}); }
    // Text typed into the window that has the keyboard.
    void type(const QString& text) const
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }

    // Moves the pointer from `from` to `to` in small steps, paced as a hand moves it.
    void glide(QPoint from, QPoint to) const
    {
        constexpr int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            pointerTo(from + (to - from) * i / steps);
            QTest::qWait(20);
        }
    }

    void click(QPoint p) const
    {
        pointerTo(p);
        QTest::qWait(20);
        button(1, true);
        QTest::qWait(20);
        button(1, false);
    }

private:
    QProcess m_server;
    QProcess m_wm;
    QString m_name;
    QSize m_size;
};

} // namespace testsupport
