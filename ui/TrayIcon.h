#pragma once
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QSystemTrayIcon;
class QWidget;

namespace ui
{

// An icon in the desktop's notification area, for as long as this object lives.
// Click values: 1 for a left click, 2 for a right click. MouseMove comes before the icon's
// tool tip is shown, so a text set from it is the text displayed.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void setIcon(const QIcon& icon);
    // The icon switch: true shows the icon.
    void setVisible(bool on);
    bool isVisible() const { return m_visible; }
    void setToolTip(const QString& text);
    QString toolTip() const { return m_toolTip; }

    // Whether a notification area can hold the icon now.
    static bool areaAvailable();
    // The icon's own window where the desktop embeds one (X11 trays); null elsewhere.
    QWidget* iconWindow() const;

signals:
    void MouseMove();
    void Click(int button);
    // The notification area went away while the icon was shown.
    void AreaLost();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkArea();

    QSystemTrayIcon* m_icon = nullptr;
    QString m_toolTip;
    bool m_visible = false;
    bool m_areaSeen = false;
    QTimer m_areaCheck;
    QTimer m_refresh; // hosts that read the tip themselves give no moment before showing it
};

} // namespace ui
