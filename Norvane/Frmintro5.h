/*
 * Fixed-address page of the setup wizard. Its Suite button accepts exactly one ticked answer and
 * stores 1 only for the first box.
 */
#pragma once
#include "ui/CheckBox.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"

// Setup wizard, the fixed-address question, written to [General] IPfix.
class Frmintro5 : public ui::Form
{
    Q_OBJECT

public:
    Frmintro5();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::CheckBox* Check1 = nullptr;
    ui::CheckBox* Check2 = nullptr;
    ui::CheckBox* Check3 = nullptr;
    ui::ImageButton* Image2 = nullptr;

    void Image2_Click();
};
