#pragma once
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

// Setup wizard, step 2: the address to ping, written to [Ping] Adresse.
class Frmintro3 : public ui::Form
{
    Q_OBJECT

public:
    Frmintro3();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::TextBox* lbladr = nullptr;
    ui::ImageButton* suite = nullptr;

    void Form_Activate() override;
    void suite_Click();
    void lbladr_KeyPress(int& keyAscii);
};
