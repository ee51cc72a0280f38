#pragma once
#include <functional>
#include <QObject>
#include <QString>

class ccConfig;
class QAction;
class QMenu;
class QWidget;

namespace ui
{
class Label;
class TrayIcon;
} // namespace ui

// The monitor's icon in the notification area: minimising the window hides it there, a click
// brings it back, another opens the pop-up menu of the window's commands, and the icon's tip
// shows the ping and the last download test. While the window is parked there the cycle waits
// only a short fixed delay between echoes; the user's own delay is parked in the hidden label
// DelaySave and taken back at the restore.
class MonitorTray : public QObject
{
public:
    // The wait between echoes while the window sits in the notification area.
    static constexpr qint32 TrayDelay = 10;

    // The window's parameters; none while they are not loaded.
    using ConfigSource = std::function<ccConfig*()>;

    // What the tip and the menu read and run on the window.
    struct Window {
        QWidget* form = nullptr;
        ui::Label* DelaySave = nullptr;
        ui::Label* current = nullptr; // the last ping value
        ConfigSource config;
        std::function<bool()> paused;
        std::function<void(const QString& fileName)> startCompanion;
        std::function<void()> copyPublicAddress;
        std::function<void()> openOptions;
        std::function<void()> startUpdaterAndClose;
        std::function<void()> openAbout;
        std::function<void()> quitMonitor;
    };

    // Gives the window its icon and makes the notification-area icon and its menu.
    void build(Window window);

    // In the notification area: minimised, hidden and the icon switched on.
    bool isParkedInTray() const;
    // The window was resized: once minimised, it goes to the notification area.
    void minimiseToTray();
    void RestoreFromTray();

    // The icon's events: 1 restores the window, 2 opens mnuParams.
    void TrayClick(qint16 button);
    // Before the icon's tool tip shows: its three lines of the moment.
    void TrayHover();
    // The pop-up menu's entries, 0 to 9.
    void mnuPar_Click(qint16 Index);

    // The tip's three lines: the product, the ping (`current` ms, or the pause), and the last
    // download test's average from the settings file.
    static QString tipText(bool paused, const QString& current);

    // The user's delay into `DelaySave` and the short one into the parameters, and back. With
    // no parameters loaded nothing moves; a caption that is not a number is not taken back.
    static void parkDelay(ccConfig* config, ui::Label& DelaySave);
    static void takeBackDelay(ccConfig* config, const ui::Label& DelaySave);
    void parkDelay() const;
    void takeBackDelay() const;

    ui::TrayIcon* csTray1 = nullptr;
    QMenu* mnuParams = nullptr; // "Paramètres", shown only as a pop-up
    QAction* mnuPar[10] = {};

private:
    void openOptionsFromMenu();

    Window m_window;
};
