#pragma once
#include "common/HelpNotice.h"

namespace ui
{
class CheckBox;
class Image;
class ImageButton;
class Label;
} // namespace ui

// The connection list's one-time notice, shown in front of the list while
// `[Palloxs] Help` is 1.
class Frmhelp : public HelpNotice
{
    Q_OBJECT

public:
    Frmhelp();

    // OK: writes `[Palloxs] Help` = "0" when the box is ticked, shows the list, closes.
    void Image2_Click() { Close_Click(); }
    void Close_Click() override;
    // However the notice goes, the list window comes out of hiding.
    void Form_Unload(int& cancel) override;

    ui::Image* Image1;
    ui::Label* lbltitle;
    ui::Label* lbltxt;
    ui::ImageButton* Image2;
    ui::CheckBox* Check1;
};
