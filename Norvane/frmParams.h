#pragma once
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/SpinButton.h"
#include "ui/TextBox.h"

#include <functional>
#include <QPointer>

class ccConfig;

// The options dialog: the main window's ping parameters and five settings. Shown modal;
// nothing is written before Valider.
class frmParams : public ui::Form
{
    Q_OBJECT

public:
    // What the window that opens the dialog gives it.
    struct Ties {
        // The ping parameters shown, and changed and saved by Valider; null while there are none.
        std::function<ccConfig*()> config;
        // The dialog is centred on it while it is visible.
        QPointer<QWidget> owner;
    };

    // Without ties: no parameters to show, centred on the screen.
    frmParams();
    explicit frmParams(Ties ties);

    ui::Image* Image2 = nullptr;
    ui::CheckBox* Check2 = nullptr;
    ui::CheckBox* Check1 = nullptr;
    ui::CheckBox* Check3 = nullptr;
    ui::CheckBox* Check4 = nullptr;
    ui::CommandButton* cmdDefaut = nullptr;
    ui::CommandButton* CmdStat = nullptr;
    ui::Label* Label1 = nullptr;
    ui::TextBox* txtNbPing = nullptr;
    ui::SpinButton* sbNbPing = nullptr;
    ui::Label* Label3 = nullptr;
    ui::TextBox* txtTMin = nullptr;
    ui::SpinButton* sbTMin = nullptr;
    ui::Label* Label4 = nullptr;
    ui::TextBox* TxtDelay = nullptr;
    ui::SpinButton* sbDelay = nullptr;
    ui::Label* Label2 = nullptr;
    ui::TextBox* txtTMax = nullptr;
    ui::SpinButton* sbTMax = nullptr;
    ui::ComboBox* TxtConnect = nullptr;
    ui::CommandButton* cmdOK = nullptr;
    ui::CommandButton* cmdCancel = nullptr;

    void ActiveTransparence();
    void ChangeVisibilité(quint8 lbTauxVisibilite);

    void Form_Load() override;
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDefaut_Click();
    void CmdStat_Click();
    void sbNbPing_Change();
    void sbDelay_Change();
    void sbTMax_SpinUp();
    void sbTMax_SpinDown();
    void sbTMin_SpinUp();
    void sbTMin_SpinDown();

signals:
    // Valider has saved the parameters and written the settings; the dialog unloads next.
    void paramsSaved();

private:
    ccConfig* config() const;

    Ties m_ties;
};
