#pragma once
#include "ui/InfoWindow.h"

// Confirmation: restores the default settings (not the statistics, not the ping parameters).
class Frminfodefaut : public ui::InfoWindow
{
    Q_OBJECT

public:
    Frminfodefaut();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::ImageButton* Valider = nullptr;
    ui::ImageButton* Fermer = nullptr;

    void Valider_Click();
};
