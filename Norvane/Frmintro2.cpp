/*
 * Builds the wizard page for the operating system: the detected name in red, and a combo box over
 * a white painted field that lists the known names. Form_Load fills in the detected name. The
 * Suite button stores either the combo text or that name under [General] OS, then moves on.
 */
#include "Norvane/Frmintro2.h"

#include "common/Ini.h"
#include "common/OS.h"
#include "Norvane/Habillage.h"
#include "Norvane/WizardPages.h"
#include "ui/Fonts.h"

Frmintro2::Frmintro2()
{
    const auto look = Habillage::skin(
        QStringLiteral("Norvane/Frmintro2"), QSize(367, 170),
        {{QStringLiteral("suite"), QRect(141, 136, 85, 26), QStringLiteral("Suite"), ui::Glyph::Play}},
        {{QRect(11, 105, 202, 23), Qt::white, QString()}});
    setCaption(QStringLiteral("Norvane"));
    Image1 = Habillage::frame(this, look, true);
    lbltitle = Habillage::title(this, QStringLiteral("Configuration de Norvane"), look.size.width());
    lbltxt =
        Habillage::text(this, QRect(12, 26, 343, 28),
                        QStringLiteral("Etape 1 : Vous devez sélectionner votre système d'exploitation..."));
    lbltxt2 = Habillage::text(this, QRect(12, 56, 86, 16), QStringLiteral("Vous utilisez :"));
    lbl_operatingsystem = Habillage::text(this, QRect(98, 56, 257, 16), QStringLiteral("Windows"));
    lbl_operatingsystem->setForeColor(Qt::red);
    lbltxt3 = Habillage::text(this, QRect(12, 74, 343, 28),
                              QStringLiteral("Si celà ne correspond pas à votre système d'exploitation, "
                                             "sélectionnez le dans la liste ci-dessous."));
    Combo1 = new ui::ComboBox(this, QRect(12, 106, 200, 21), osVersionNames());
    Combo1->setFont(ui::defaultFont());
    // With no current item and empty text, an untouched list leaves the text empty, so the
    // detected name is what gets stored.
    Combo1->setCurrentIndex(-1);
    Combo1->setText(QString());
    suite = ui::buttonOver(this, look, QStringLiteral("suite"));
    connect(suite, &ui::Image::Click, this, &Frmintro2::suite_Click);
}

void Frmintro2::Form_Load()
{
    // Until this runs the label reads "Windows", and that is what suite_Click would store.
    lbl_operatingsystem->setCaption(osVersionName(GetOSVersion()));
}

void Frmintro2::suite_Click()
{
    // A typed text is stored as typed; an empty list stores the detected name.
    const QString chosen = Combo1->text();
    IniEcrit(settings::General::OS, chosen.isEmpty() ? lbl_operatingsystem->caption() : chosen);
    WizardPages::showNext(this);
    unload();
}
