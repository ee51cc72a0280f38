#pragma once
// A desktop of the test's own under Xvfb: a window manager that carries out minimise
// requests (openbox) and a notification area that embeds icons (trayer). Tools of the X
// server (xdotool, xwininfo, xprop) read and drive it as a user would.
#include "support/XDisplay.h"

#include <memory>
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QProcess;

namespace testsupport
{

class TrayDesktop
{
public:
    TrayDesktop();
    ~TrayDesktop();
    TrayDesktop(const TrayDesktop&) = delete;
    TrayDesktop& operator=(const TrayDesktop&) = delete;

    // Starts the X server, then the window manager and the tray. False with reason() set when
    // one of them is missing or does not start.
    bool start();
    QString reason() const { return m_reason; }
    QString display() const { return m_x.name(); } // ":N"
    // The X server's process id (0 before start()), to read what the server spends.
    qint64 serverPid() const { return m_x.serverPid(); }

    // Stops the tray only: the notification area goes away.
    void stopTray();
    bool trayRunning() const;

    // Runs an X tool on this display; its standard output.
    QByteArray run(const QString& program, const QStringList& arguments) const;
    // A window's place on the screen (from the X server, not its frame).
    QRect screenRect(quint64 window) const;
    bool isViewable(quint64 window) const;
    // The windows the window manager lists (the taskbar's list).
    QList<quint64> clientList() const;
    // The window the tray holds for an icon, if any (the tray's own windows aside).
    quint64 trayIconWindow() const;
    // Real pointer: move, click (1 left, 3 right), key.
    void moveTo(QPoint p) const;
    void click(QPoint p, int button) const;
    void key(const QString& name) const;

private:
    XDisplay m_x; // the server and the window manager
    std::unique_ptr<QProcess> m_tray;
    QString m_reason;
};

} // namespace testsupport
