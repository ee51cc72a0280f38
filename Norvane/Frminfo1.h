#pragma once
#include "common/HelpNotice.h"

// Notice before the updater starts; its close button hands over to its opener, which starts
// the updater and ends the monitor. Its opener makes it topmost.
class Frminfo1 : public HelpNotice
{
    Q_OBJECT

public:
    Frminfo1();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::ImageButton* Fermer = nullptr;
    ui::CheckBox* Check1 = nullptr;

    void Close_Click() override;

signals:
    // The close button was pressed, after the help key was written; the notice unloads next.
    void accepted();
};
