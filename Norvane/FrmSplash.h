#pragma once
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Timer.h"

// The monitor's start-up window: one running copy, the first-use wizard, the presence of the
// program folder's files, then the main window. Three steps, one second apart.
class FrmSplash : public ui::Form
{
    Q_OBJECT

public:
    FrmSplash();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::Image* vide1 = nullptr;
    ui::Image* Vide2 = nullptr;
    ui::Image* Vide3 = nullptr;
    ui::Image* plein = nullptr;
    ui::Timer Timer1;
    ui::Timer Timer2;
    ui::Timer Timer3;

    void Form_Load() override;
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    // The name under which the running copy is claimed for the user. Tests give each run
    // a name of its own, so parallel runs do not refuse each other.
    static void setInstanceName(const QString& name);
    static QString instanceName();

private:
    void fill(ui::Image* box);
    // The status line (and a box filled), painted at once.
    void showStatus(const QString& status, ui::Image* box = nullptr);
    void endNow();

    // Steps begun: a tick that comes while a step's message box is open is ignored.
    int m_stepsBegun = 0;
    bool m_ended = false;
};
