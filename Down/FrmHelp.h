#pragma once
#include "common/HelpNotice.h"

// The information window shown before the test window while `[Download] Help` is 1.
class FrmHelp : public HelpNotice
{
    Q_OBJECT
public:
    FrmHelp();

    // The OK image (`Image2`): records the tick; the test window comes back as the
    // notice goes.
    void Close_Click() override;

protected:
    ui::Form* windowBehind() const override;
};
