#pragma once
#include "ui/InfoWindow.h"

// Notice: the upload speed test is not available. Makes itself topmost when it loads.
class FrmUpload : public ui::InfoWindow
{
    Q_OBJECT

public:
    FrmUpload();

    ui::Image* Imginterface = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::Label* lblinfo = nullptr;
    ui::ImageButton* Image1 = nullptr;

    void Form_Load() override;
};
