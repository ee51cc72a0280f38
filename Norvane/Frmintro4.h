#pragma once
#include "ui/ComboBox.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"

// Setup wizard, step 3: the connection type, written to [Download] Connexion.
class Frmintro4 : public ui::Form
{
    Q_OBJECT

public:
    Frmintro4();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::ComboBox* Combo1 = nullptr;
    ui::ImageButton* suite = nullptr;

    void Form_Activate() override;
    void suite_Click();
    void Combo1_KeyPress(int& keyAscii);
};
