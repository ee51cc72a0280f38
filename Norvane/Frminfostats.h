#pragma once
#include "ui/InfoWindow.h"

// Confirmation: resets the download test's statistics.
class Frminfostats : public ui::InfoWindow
{
    Q_OBJECT

public:
    Frminfostats();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::ImageButton* Valider = nullptr;
    ui::ImageButton* ferme = nullptr;

    void Valider_Click();
};
