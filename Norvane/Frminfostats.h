#pragma once
#include "Norvane/Confirmation.h"

// Confirmation: resets the download test's statistics.
class Frminfostats : public Confirmation
{
    Q_OBJECT

public:
    Frminfostats();

    ui::ImageButton* ferme = nullptr;

protected:
    void writeKeys() override;
};
