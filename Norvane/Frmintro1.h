/*
 * Welcome page of the setup wizard; its single button shows the next page and unloads this one.
 */
#pragma once
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"

// Setup wizard, welcome page.
class Frmintro1 : public ui::Form
{
    Q_OBJECT

public:
    Frmintro1();

    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt1 = nullptr;
    ui::Label* lbltxt2 = nullptr;
    ui::ImageButton* suite = nullptr;

    void suite_Click();
};
