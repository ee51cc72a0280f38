#include "support/TrayDesktop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

namespace testsupport
{

TrayDesktop::TrayDesktop() = default;

TrayDesktop::~TrayDesktop()
{
    for (auto* p : {&m_tray, &m_wm, &m_xvfb}) {
        if (*p && (*p)->state() != QProcess::NotRunning) {
            (*p)->terminate();
            if (!(*p)->waitForFinished(3000)) {
                (*p)->kill();
                (*p)->waitForFinished(3000);
            }
        }
    }
}

bool TrayDesktop::startHelper(std::unique_ptr<QProcess>& process, const QString& program,
                              const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        m_reason = program + QStringLiteral(" is not installed");
        return false;
    }
    process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, args);
    if (!process->waitForStarted(5000)) {
        m_reason = program + QStringLiteral(" does not start");
        return false;
    }
    return true;
}

bool TrayDesktop::start()
{
    for (const char* tool : {"Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            m_reason = QString::fromLatin1(tool) + QStringLiteral(" is not installed");
            return false;
        }
    // The server picks a free display number and writes it on the pipe it is given.
    int fds[2];
    if (pipe(fds) != 0) {
        m_reason = QStringLiteral("no pipe");
        return false;
    }
    m_xvfb = std::make_unique<QProcess>();
    m_xvfb->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_xvfb->setStandardOutputFile(QProcess::nullDevice());
    const int writeEnd = fds[1];
    m_xvfb->setChildProcessModifier([writeEnd] { dup2(writeEnd, 9); });
    m_xvfb->start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("9"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    ::close(fds[1]);
    QByteArray number;
    if (m_xvfb->waitForStarted(5000)) {
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
    }
    ::close(fds[0]);
    if (number.isEmpty()) {
        m_reason = QStringLiteral("Xvfb does not start");
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
    if (!startHelper(m_wm, QStringLiteral("openbox"), {}))
        return false;
    // The window manager is ready once it has named itself on the root window.
    QElapsedTimer t;
    t.start();
    while (
        !run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
             .contains("window id") &&
        t.elapsed() < 10000)
        QTest::qWait(50);
    if (!startHelper(m_tray, QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                      QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--heighttype"),
                      QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("24")}))
        return false;
    // The tray is ready once it owns the tray selection of screen 0.
    t.restart();
    while (!run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
                .contains("\"panel\"") &&
           t.elapsed() < 10000)
        QTest::qWait(50);
    QTest::qWait(200);
    return true;
}

qint64 TrayDesktop::serverPid() const
{
    return m_xvfb ? m_xvfb->processId() : 0;
}

void TrayDesktop::stopTray()
{
    if (m_tray) {
        m_tray->terminate();
        m_tray->waitForFinished(3000);
    }
}

bool TrayDesktop::trayRunning() const
{
    return m_tray && m_tray->state() == QProcess::Running;
}

QByteArray TrayDesktop::run(const QString& program, const QStringList& arguments) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

QRect TrayDesktop::screenRect(quint64 window) const
{
    const QString info = QString::fromLocal8Bit(
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}));
    auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

bool TrayDesktop::isViewable(quint64 window) const
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)})
        .contains("IsViewable");
}

QList<quint64> TrayDesktop::clientList() const
{
    const QString out = QString::fromLatin1(
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}));
    QList<quint64> ids;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out); it.hasNext();)
        ids.append(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

quint64 TrayDesktop::trayIconWindow() const
{
    // The tray's panel holds one socket window per icon, and the icon's window inside it.
    const QStringList lines = QString::fromLocal8Bit(run(QStringLiteral("xwininfo"),
                                                         {QStringLiteral("-root"), QStringLiteral("-tree")}))
                                  .split(QLatin1Char('\n'));
    int panelIndent = -1;
    for (const QString& line : lines) {
        const int indent = int(line.size() - line.trimmed().size());
        if (line.contains(QLatin1String("\"panel\""))) {
            panelIndent = indent;
            continue;
        }
        if (panelIndent < 0)
            continue;
        if (indent <= panelIndent && line.trimmed().startsWith(QLatin1String("0x")))
            break;
        // An icon window carries its program's class; the tray's sockets have none.
        if (indent > panelIndent && line.contains(QLatin1String("(\"")) &&
            !line.contains(QLatin1String("trayer")))
            return line.trimmed().section(QLatin1Char(' '), 0, 0).toULongLong(nullptr, 16);
    }
    return 0;
}

void TrayDesktop::moveTo(QPoint p) const
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

void TrayDesktop::click(QPoint p, int button) const
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
         QString::number(button)});
}

void TrayDesktop::key(const QString& name) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

} // namespace testsupport
