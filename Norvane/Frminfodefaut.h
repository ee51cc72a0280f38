#pragma once
#include "Norvane/Confirmation.h"

// Confirmation: restores the default settings (not the statistics, not the ping parameters).
class Frminfodefaut : public Confirmation
{
    Q_OBJECT

public:
    Frminfodefaut();

    ui::ImageButton* Fermer = nullptr;

protected:
    void writeKeys() override;
};
