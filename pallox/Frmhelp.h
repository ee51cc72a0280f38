#pragma once
#include "common/HelpNotice.h"

#include <QPointer>

// The connection list's one-time notice, shown in front of the list while
// `[Palloxs] Help` is 1. OK writes `[Palloxs] Help` = "0" when the box is ticked.
class Frmhelp : public HelpNotice
{
    Q_OBJECT

public:
    // What the window that opens the notice gives it.
    struct Ties {
        // The window hidden while the notice is shown; it comes back however the notice goes.
        QPointer<ui::Form> behind;
    };

    explicit Frmhelp(Ties ties = {});

    // The window's places and texts.
    static ui::InfoWindowLayout layout();

protected:
    ui::Form* windowBehind() const override;

private:
    Ties m_ties;
};
