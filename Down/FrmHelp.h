#pragma once
#include "common/HelpNotice.h"

// The information window shown before the test window while `[Download] Help` is 1.
class FrmHelp : public HelpNotice
{
    Q_OBJECT
public:
    FrmHelp();

    // The OK image (`Image2`): records the tick, then shows the test window.
    void Close_Click() override;
};
