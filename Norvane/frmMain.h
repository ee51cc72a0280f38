#pragma once
#include "common/ccConfig.h"
#include "Norvane/MonitorTray.h"
#include "Norvane/PingCycle.h"
#include "Norvane/PingGraph.h"
#include "ui/Form.h"
#include "ui/Hover.h"

#include <memory>
#include <QString>

class frmParams;

namespace platform
{
class InetTransfer;
}
namespace ui
{
class ImageButton;
class Image;
class Label;
class PictureBox;
class TextBox;
class Timer;
class TrayIcon;
} // namespace ui

// The monitor's main window: its controls and their handlers, the address box, the public
// address, and the buttons that start the companions and open the other windows. The ping
// cycle is PingCycle, its graph PingGraph, the notification-area icon and its menu MonitorTray,
// the painted background MainSkin; the window's own handlers keep their names for the cycle's
// flags and the tray icon, and everything else of theirs is reached through cycle, graph and
// tray.
class frmMain : public ui::Form
{
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);

    // The ping parameters, from the load to the unload.
    std::unique_ptr<ccConfig> cConfig;

    // The ping cycle; the key handler, the commands and the quit sequence use its flags by
    // these names.
    PingCycle cycle;
    bool& bRunning = cycle.bRunning;
    bool& bStop = cycle.bStop; // while set, the cycle is paused; every nested cycle shares it
    // For the tests, which put fixed results here: one echo of the cycle (mPing's PingHost).
    PingCycle::EchoSource& pingHost = cycle.pingHost;

    bool bIPFocus = false; // txtIP has the keyboard focus

    // The graph, drawn with cConfig's scale.
    PingGraph graph;

    // Computes StepX and MsScale from cConfig and writes the scale labels.
    void InitParams();
    // Restarts the graph: point counter 0, the clean background shown again.
    void LoadPictures();

    // Starts "kestrim.exe", "pallox.exe", "ombrel.exe" or "Update.exe" from the program
    // folder, without waiting. A file that is missing or cannot be started gets a message
    // box naming it, and false; the monitor goes on.
    bool startCompanion(const QString& fileName);
    // Starts the updater, then unloads this window (the quit sequence ends the monitor).
    void startUpdaterAndClose();
    // Fetches the public address into IP, waiting with window events running.
    void queryPublicAddress();

    // Commands of the buttons (and of the tray menu later), by their role.
    void updateWithNotice();
    void showUploadNotice();
    void openWebSite();
    void openAbout();
    void openOptions();
    // The options dialog, tied to this window (its parameters, its centre, the graph restarted
    // after Valider); made at the first call after it was last unloaded.
    frmParams* optionsDialog();
    void copyPublicAddress();
    void resetMinMax();
    void stopPing();
    void resumePing();
    void quitMonitor();

    // The notification-area icon and its menu; the load switches the icon on by its name.
    MonitorTray tray;
    ui::TrayIcon*& csTray1 = tray.csTray1;

    // In the notification area: minimised, hidden and the icon switched on. The user's delay
    // is parked in DelaySave meanwhile, and the cycle waits 10 ms between echoes.
    bool isParkedInTray() const { return tray.isParkedInTray(); }

    // Text shown in IP when the public address cannot be fetched.
    static QString unavailableAddressText();

    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyPress(int& keyAscii) override;
    void Form_Unload(int& cancel) override;
    // Minimised, the window goes to the notification area.
    void Form_Resize() override { tray.minimiseToTray(); }

    // Controls.
    ui::Image* Interface = nullptr;
    ui::PictureBox* pctGraph = nullptr; // the graph's own controls, by their names here
    ui::PictureBox* pctTmp = nullptr;
    ui::Label* lblMs[2] = {nullptr, nullptr};
    ui::Label* lblPing = nullptr;
    ui::Label* vping2 = nullptr;
    ui::Label* vpingmin = nullptr;
    ui::Label* vpingmax = nullptr;
    ui::TextBox* txtIP = nullptr;
    ui::Label* IP = nullptr;
    ui::Label* Version = nullptr;
    ui::Label* DelaySave = nullptr;
    ui::Timer* Timer2 = nullptr;
    ui::Timer* Timer3 = nullptr;
    platform::InetTransfer* Inet1 = nullptr;

    ui::ImageButton* About = nullptr;
    ui::ImageButton* Options = nullptr;
    ui::ImageButton* News = nullptr;
    ui::ImageButton* Download = nullptr;
    ui::ImageButton* Upload = nullptr;
    ui::ImageButton* Palloxs = nullptr;
    ui::ImageButton* Raz = nullptr;
    ui::ImageButton* Quit = nullptr;
    ui::ImageButton* Playping = nullptr;
    ui::ImageButton* Stopping = nullptr;
    ui::ImageButton* Website = nullptr;
    ui::ImageButton* Update = nullptr;
    ui::ImageButton* ImgcopyIP = nullptr;

    // Normal and highlighted pictures of the buttons that have them.
    ui::PictureArray Aboutmouse, Optionsmouse, Newsmouse, Dlmouse, Upmouse, Netmouse, Razmouse, Quitmouse;

private:
    void buildControls();
    void wireHover();

    bool m_unloaded = false;
};
