#pragma once
#include "ui/InfoWindow.h"

// Notice: the ping minimum and maximum were reset.
class Frminforaz : public ui::InfoWindow
{
    Q_OBJECT

public:
    Frminforaz();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::ImageButton* Image2 = nullptr;
};
