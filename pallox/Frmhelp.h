#pragma once
#include "common/HelpNotice.h"

// The connection list's one-time notice, shown in front of the list while
// `[Palloxs] Help` is 1. OK writes `[Palloxs] Help` = "0" when the box is ticked.
class Frmhelp : public HelpNotice
{
    Q_OBJECT

public:
    Frmhelp();

protected:
    // However the notice goes, the list window comes out of hiding.
    ui::Form* windowBehind() const override;
};
