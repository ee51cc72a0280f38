/*
 * Parks the monitor's window in the notification area, brings it back, and handles the icon's
 * click, hover and menu. build must run first, since it keeps the window handles and creates the
 * icon and the ten-entry menu. While the window is parked, the ping delay is swapped for
 * TrayDelay, and the user's value is kept as text in the DelaySave label until the restore.
 */
#include "Norvane/MonitorTray.h"

#include "common/ccConfig.h"
#include "common/Ini.h"
#include "common/ProgramFiles.h"
#include "ui/Bubble.h"
#include "ui/Events.h"
#include "ui/Label.h"
#include "ui/Skin.h"
#include "ui/TrayIcon.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QWidget>

namespace
{

// The monitor's icon, for its window and the notification area.
QIcon monitorIcon()
{
    QIcon icon;
    // There is one pixmap per size. m scales a 16-pixel design, so at 32 pixels m is 2 and the
    // glyph gets the rect 1,1, 30 by 30, half a unit in from each edge.
    for (int side : {16, 32, 48, 128}) {
        QPixmap p(side, side);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal m = side / 16.0;
        ui::paintGlyph(painter, ui::Glyph::Logo, QRectF(m * 0.5, m * 0.5, side - m, side - m),
                       ui::skin::Glyph);
        painter.end();
        icon.addPixmap(p);
    }
    return icon;
}

} // namespace

void MonitorTray::build(Window window)
{
    m_window = std::move(window);
    QWidget* form = m_window.form;
    form->setWindowIcon(monitorIcon());
    csTray1 = new ui::TrayIcon(form);
    csTray1->setIcon(form->windowIcon());
    connect(csTray1, &ui::TrayIcon::Click, this, [this](int button) { TrayClick(qint16(button)); });
    connect(csTray1, &ui::TrayIcon::MouseMove, this, &MonitorTray::TrayHover);
    // The icon has nowhere to live: a hidden window would have no way back.
    connect(csTray1, &ui::TrayIcon::AreaLost, this, &MonitorTray::RestoreFromTray);

    mnuParams = new QMenu(QStringLiteral("Paramètres"), form);
    mnuParams->setObjectName(QStringLiteral("mnuParams"));
    // Separators also take a slot in mnuPar and a name, so each entry's index matches its
    // caption's position, which is the value mnuPar_Click receives.
    const char* captions[10] = {"&Norvane", "&Pallox",  "&Test Download", "&IP > Presse Papier",
                                "-",        "&Options", "&Update",        "&A propos",
                                "-",        "&Quitter"};
    for (int i = 0; i < 10; ++i) {
        const QString caption = QString::fromUtf8(captions[i]);
        QAction* a =
            caption == QLatin1String("-") ? mnuParams->addSeparator() : mnuParams->addAction(caption);
        a->setObjectName(QStringLiteral("mnuPar%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuPar_Click(qint16(i)); });
        mnuPar[i] = a;
    }
}

bool MonitorTray::isParkedInTray() const
{
    const QWidget* form = m_window.form;
    // The window counts as parked only when all three hold at once: the icon is visible, the
    // window is minimised and it is hidden.
    return csTray1->isVisible() && form->isMinimized() && form->isHidden();
}

void MonitorTray::minimiseToTray()
{
    QWidget* form = m_window.form;
    // This acts only on a minimised window that is not yet parked, and only while the icon is
    // visible.
    if (!form->isMinimized() || isParkedInTray() || !csTray1->isVisible())
        return;
    // With no notification area the window would be lost for good: it stays minimised, with
    // its taskbar button, and keeps the user's delay.
    if (!ui::TrayIcon::areaAvailable())
        return;
    form->hide();
    // The minimised flag is set again after hiding, so isParkedInTray reports true from here on.
    form->setWindowState(form->windowState() | Qt::WindowMinimized);
    csTray1->setVisible(true);
    parkDelay();
}

void MonitorTray::RestoreFromTray()
{
    // A window that is not parked is left as it is, so AreaLost and menu entry 0 do nothing then.
    if (!isParkedInTray())
        return;
    QWidget* form = m_window.form;
    csTray1->setVisible(true);
    form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
    takeBackDelay();
}

void MonitorTray::parkDelay(ccConfig* config, ui::Label& DelaySave)
{
    if (!config)
        return;
    // Example: a delay of 1000 leaves the caption "1000", and the config stays on TrayDelay until
    // takeBackDelay runs.
    DelaySave.setCaption(QString::number(config->Delay));
    config->Delay = TrayDelay;
}

void MonitorTray::takeBackDelay(ccConfig* config, const ui::Label& DelaySave)
{
    if (!config)
        return;
    bool ok = false;
    // A caption that is not a whole number, such as an empty one, leaves the delay unchanged.
    const qint32 parked = DelaySave.caption().toInt(&ok);
    if (ok)
        config->Delay = parked;
}

void MonitorTray::parkDelay() const
{
    parkDelay(m_window.config(), *m_window.DelaySave);
}

void MonitorTray::takeBackDelay() const
{
    takeBackDelay(m_window.config(), *m_window.DelaySave);
}

void MonitorTray::TrayClick(qint16 button)
{
    // Button 1 restores the window, button 2 opens the menu at the pointer, and any other value
    // does nothing.
    if (button == 1)
        RestoreFromTray();
    if (button == 2) {
        QWidget* form = m_window.form;
        if (form->isVisible()) {
            form->raise();
            form->activateWindow();
        }
        ui::NestedLoopGuard guard; // the menu runs an event loop of its own
        mnuParams->exec(QCursor::pos());
    }
}

QString MonitorTray::tipText(bool paused, const QString& current)
{
    IniFichier(ProgramIniPath());
    QString average = IniLit(settings::Download::DLmoy);
    QString unit = IniLit(settings::Download::Unit1);
    // When there is no average yet, the tip says the test was not run and drops the unit.
    if (average.isEmpty()) {
        average = QStringLiteral("Test Non effectué");
        unit.clear();
    }
    const QString ping = paused ? QStringLiteral("* Ping = En Pause")
                                : QStringLiteral("* Ping = ") + current + QStringLiteral(" ms");
    // Example: not paused, current "35", average "512" and unit "X" give three CRLF-separated
    // lines: Norvane, * Ping = 35 ms, * Descendant = 512 X.
    return QStringLiteral("Norvane\r\n") + ping + QStringLiteral("\r\n* Descendant = ") + average +
           QStringLiteral(" ") + unit;
}

void MonitorTray::TrayHover()
{
    // The tip is rebuilt on each hover, so it follows the current ping and the last stored
    // average.
    const QString tip = tipText(m_window.paused(), m_window.current->caption());
    ui::AttachBubble();
    csTray1->setToolTip(tip);
}

void MonitorTray::mnuPar_Click(qint16 Index)
{
    // Indexes 4 and 8 are the separators, and they fall through to default.
    switch (Index) {
    case 0:
        RestoreFromTray();
        break;
    case 1:
        m_window.startCompanion(programFiles::ConnectionList.toString());
        break;
    case 2:
        m_window.startCompanion(programFiles::DownloadTest.toString());
        break;
    case 3:
        m_window.copyPublicAddress();
        break;
    case 5:
        openOptionsFromMenu();
        break;
    case 6:
        m_window.startUpdaterAndClose();
        break;
    case 7:
        m_window.openAbout();
        break;
    case 9:
        m_window.quitMonitor();
        break;
    default:
        break;
    }
}

void MonitorTray::openOptionsFromMenu()
{
    // Outside the tray, or with no config, the dialog opens without any delay swap.
    if (!isParkedInTray() || !m_window.config()) {
        m_window.openOptions();
        return;
    }
    // In the tray the dialog shows and saves the user's delay, not the short one; what it
    // confirms becomes the parked delay, put back at the restore.
    takeBackDelay();
    m_window.openOptions();
    // The delay is parked again only if the window is still parked when the dialog returns.
    if (isParkedInTray())
        parkDelay();
}
