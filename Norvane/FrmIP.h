#pragma once
#include "ui/InfoWindow.h"

// Notice: the public address was copied to the clipboard.
class FrmIP : public ui::InfoWindow
{
    Q_OBJECT

public:
    FrmIP();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::ImageButton* Image2 = nullptr;
};
