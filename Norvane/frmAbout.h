#pragma once
#include "ui/CommandButton.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"

// The about box: product, version, the web site and the system information program.
class frmAbout : public ui::Form
{
    Q_OBJECT

public:
    frmAbout();

    ui::Image* Image1 = nullptr;
    ui::Label* lblVersion = nullptr;
    ui::Label* lbltxt2 = nullptr;
    ui::ImageButton* Website = nullptr;
    ui::CommandButton* cmdOK = nullptr;
    ui::CommandButton* cmdSysInfo = nullptr;

    void ActiveTransparence();
    void ChangeVisibilité(quint8 lbTauxVisibilite);
    // Starts the system information program, or says that it is unavailable.
    void StartSysInfo();
    // Reads one value of the settings tree: yes when it was read. A text value gives its
    // text, a 32-bit value its decimal text; any other type leaves KeyVal as it was.
    bool GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

    void Form_Load() override;
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void Website_Click();

    // "Version 0.11.0": each number in decimal, without leading zeros.
    static QString versionText(int major, int minor, int revision);
};
