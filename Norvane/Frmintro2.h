/*
 * Operating-system page of the setup wizard. The detected name is shown on load, and the Suite
 * button stores the choice, or that name, before going on.
 */
#pragma once
#include "ui/ComboBox.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"

// Setup wizard, step 1: the operating system, written to [General] OS.
class Frmintro2 : public ui::Form
{
    Q_OBJECT

public:
    Frmintro2();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::Label* lbltxt2 = nullptr;
    ui::Label* lbl_operatingsystem = nullptr;
    ui::Label* lbltxt3 = nullptr;
    ui::ComboBox* Combo1 = nullptr;
    ui::ImageButton* suite = nullptr;

    void Form_Load() override;
    void suite_Click();
};
