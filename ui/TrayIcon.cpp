/*
 * Wraps a QSystemTrayIcon, turning trigger and context activations into Click 1 and 2. An
 * application-wide event filter catches tool-tip requests on the X11 embedded icon window, emits
 * MouseMove and resyncs the window's text. Where no such window exists, a two-second timer emits
 * MouseMove instead. While the icon is shown, a one-second timer polls tray availability and emits
 * AreaLost when it turns from true to false.
 */
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QWidget>

namespace ui
{

namespace
{
// Qt's own window for an icon embedded in an X11 tray.
bool isEmbeddedIconWindow(const QObject* o)
{
    // inherits compares by class name, so this private Qt class needs no header.
    return o->isWidgetType() && o->inherits("QSystemTrayIconSys");
}
} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit Click(1);
        else if (reason == QSystemTrayIcon::Context)
            emit Click(2);
    });
    // The pointer event: the tool-tip request that reaches the icon's window.
    qApp->installEventFilter(this);
    m_areaCheck.setInterval(1000);
    connect(&m_areaCheck, &QTimer::timeout, this, &TrayIcon::checkArea);
    m_refresh.setInterval(2000);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        // An embedded window gets MouseMove from the filter at the moment of the request, so only
        // hosts without one are polled.
        if (!iconWindow())
            emit MouseMove();
    });
}

TrayIcon::~TrayIcon()
{
    if (qApp)
        qApp->removeEventFilter(this);
    m_icon->hide();
}

void TrayIcon::setIcon(const QIcon& icon)
{
    m_icon->setIcon(icon);
}

void TrayIcon::setVisible(bool on)
{
    m_visible = on;
    m_icon->setVisible(on);
    if (on) {
        // Seeding with the current state means an area already missing when shown raises no
        // AreaLost; only a later loss does.
        m_areaSeen = areaAvailable();
        m_areaCheck.start();
        m_refresh.start();
    } else {
        m_areaCheck.stop();
        m_refresh.stop();
    }
}

void TrayIcon::setToolTip(const QString& text)
{
    m_toolTip = text;
    m_icon->setToolTip(text);
    if (QWidget* w = iconWindow())
        w->setToolTip(text);
}

bool TrayIcon::areaAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QWidget* TrayIcon::iconWindow() const
{
    for (QObject* child : m_icon->children())
        if (isEmbeddedIconWindow(child))
            return static_cast<QWidget*>(child);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isEmbeddedIconWindow(w))
            return w;
    return nullptr;
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_visible && isEmbeddedIconWindow(watched)) {
        emit MouseMove();
        // The window shows its own copy of the text: make sure it is the one just set.
        auto* w = static_cast<QWidget*>(watched);
        if (w->toolTip() != m_toolTip)
            w->setToolTip(m_toolTip);
    }
    // The event always goes on, so the window still shows its tip, now with m_toolTip.
    return false;
}

void TrayIcon::checkArea()
{
    const bool now = areaAvailable();
    // Only a change from available to unavailable counts, so one loss gives one AreaLost, not one
    // per poll.
    const bool lost = m_areaSeen && !now;
    m_areaSeen = now;
    if (lost && m_visible)
        emit AreaLost();
}

} // namespace ui
