#pragma once
#include "ui/InfoWindow.h"

// A confirmation window: Valider writes the window's keys once, is then disabled, and the
// text says what was done.
class Confirmation : public ui::InfoWindow
{
    Q_OBJECT

public:
    ui::Image* Image1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lbltxt = nullptr;
    ui::ImageButton* Valider = nullptr;

    void Valider_Click();

protected:
    // `look` gives the key, title and text; the buttons' places are the same in every one.
    Confirmation(ui::InfoWindowLayout look, QString doneText);
    virtual void writeKeys() = 0;

private:
    QString m_doneText;
};
