/*
 * Runs a virtual X desktop with a system tray for tests. start() checks that the needed tools are
 * installed, has m_x start a 1024x768 display, launches trayer there and waits for its panel
 * window. The other methods run X command-line tools through m_x and parse their text output to
 * find windows, their geometry and visibility. They also move the pointer, click and press keys.
 * m_reason says why start() returned false.
 */
#include "support/TrayDesktop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace testsupport
{

TrayDesktop::TrayDesktop() = default;

TrayDesktop::~TrayDesktop()
{
    stopTray(); // before the server it shows on
}

bool TrayDesktop::start()
{
    for (const char* tool : {"Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            m_reason = QString::fromLatin1(tool) + QStringLiteral(" is not installed");
            return false;
        }
    if (!m_x.start(true, QSize(1024, 768))) {
        m_reason = QStringLiteral("Xvfb or openbox does not start");
        return false;
    }
    m_tray = std::make_unique<QProcess>();
    m_tray->setProcessEnvironment(m_x.environment());
    m_tray->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // trayer's standard output is discarded, while its errors go to the test's own error output.
    m_tray->setStandardOutputFile(QProcess::nullDevice());
    m_tray->start(QStringLiteral("trayer"),
                  {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                   QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                   QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--heighttype"),
                   QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("24")});
    if (!m_tray->waitForStarted(5000)) {
        m_reason = QStringLiteral("trayer does not start");
        return false;
    }
    // The tray is ready once it owns the tray selection of screen 0.
    QElapsedTimer t;
    t.start();
    // The window tree is searched for the panel every 50 ms for up to 10 seconds. start() returns
    // true even if the panel never appears, after a further 200 ms wait.
    while (!run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
                .contains("\"panel\"") &&
           t.elapsed() < 10000)
        QTest::qWait(50);
    QTest::qWait(200);
    return true;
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
    return m_x.run(program, arguments);
}

QRect TrayDesktop::screenRect(quint64 window) const
{
    const QString info = QString::fromLocal8Bit(
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}));
    // Each field is read from a "Name: value" line of xwininfo's output. A missing field gives 0,
    // so a window xwininfo cannot describe yields an empty rectangle at the origin.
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
    // Every hexadecimal number in the output is taken as a window id; output without one gives an
    // empty list.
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
        // Leading blanks mark the depth in the tree; their count is the full length minus the
        // trimmed length.
        const int indent = int(line.size() - line.trimmed().size());
        if (line.contains(QLatin1String("\"panel\""))) {
            panelIndent = indent;
            continue;
        }
        if (panelIndent < 0)
            continue;
        // A window line at the panel's depth or shallower closes the panel's subtree, so the
        // search stops there.
        if (indent <= panelIndent && line.trimmed().startsWith(QLatin1String("0x")))
            break;
        // An icon window carries its program's class; the tray's sockets have none.
        if (indent > panelIndent && line.contains(QLatin1String("(\"")) &&
            !line.contains(QLatin1String("trayer")))
            return line.trimmed().section(QLatin1Char(' '), 0, 0).toULongLong(nullptr, 16);
    }
    // 0 when there is no panel or no window with a class other than trayer's below it; otherwise
    // the id is the line's first word, read as hexadecimal.
    return 0;
}

void TrayDesktop::moveTo(QPoint p) const
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

void TrayDesktop::click(QPoint p, int button) const
{
    // The pointer moves to p before the click; button uses xdotool's numbering, where 1 is the
    // left button.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
         QString::number(button)});
}

void TrayDesktop::key(const QString& name) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

} // namespace testsupport
