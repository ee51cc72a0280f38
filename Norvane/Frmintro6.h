#pragma once
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"

// Setup wizard, last page: marks the setup done and runs the start-up window again.
class Frmintro6 : public ui::Form
{
    Q_OBJECT

public:
    Frmintro6();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::ImageButton* terminer = nullptr;

    void terminer_Click();
};
