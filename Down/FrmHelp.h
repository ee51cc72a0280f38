#pragma once
#include "common/HelpNotice.h"

#include <QPointer>

// The information window shown before the test window while `[Download] Help` is 1.
class FrmHelp : public HelpNotice
{
    Q_OBJECT
public:
    // What the window that opens the notice gives it.
    struct Ties {
        // The window hidden while the notice is shown; it comes back however the notice goes.
        QPointer<ui::Form> behind;
    };

    explicit FrmHelp(Ties ties = {});

    // The window's places and texts.
    static ui::InfoWindowLayout layout();

    // The OK image (`Image2`): records the tick; the test window comes back as the
    // notice goes.
    void Close_Click() override;

protected:
    ui::Form* windowBehind() const override;

private:
    Ties m_ties;
};
