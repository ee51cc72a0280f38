/*
 * Builds the wizard page for the connection type: text, a combo box listing typesConnexion(), and
 * a Suite button. The combo starts with no choice and empty text. Suite, or Enter in the combo,
 * refuses empty text with a message; otherwise it writes the text to [Download] Connexion, shows
 * the next page and unloads this one.
 */
#include "Norvane/Frmintro4.h"

#include "common/Connexions.h"
#include "common/Ini.h"
#include "Norvane/Habillage.h"
#include "Norvane/WizardPages.h"
#include "ui/Fonts.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"

Frmintro4::Frmintro4()
{
    const auto look = Habillage::skin(
        QStringLiteral("Norvane/Frmintro4"), QSize(367, 145),
        {{QStringLiteral("suite"), QRect(141, 113, 85, 26), QStringLiteral("Suite"), ui::Glyph::Play}});
    setCaption(QStringLiteral("Norvane"));
    Image1 = Habillage::frame(this, look, true);
    lbltitle = Habillage::title(this, QStringLiteral("Configuration de Norvane"), look.size.width());
    lbltxt = Habillage::text(
        this, QRect(12, 24, 343, 64),
        QStringLiteral(
            "Etape 3 : Il vous faut sélectionner votre type de connexion parmis la liste ci-dessous pour "
            "effectuer le test de débit... (Si votre type de connexion ne fait pas partie de la liste "
            "vous pouvez contacter la team de Norvane via le site)"));
    Combo1 = new ui::ComboBox(this, QRect(12, 89, 200, 21), typesConnexion());
    Combo1->setFont(ui::defaultFont());
    // With no current item and empty text, the user must pick or type something before Suite
    // accepts.
    Combo1->setCurrentIndex(-1);
    Combo1->setText(QString());
    suite = ui::buttonOver(this, look, QStringLiteral("suite"));
    connect(suite, &ui::Image::Click, this, &Frmintro4::suite_Click);
    connect(Combo1, &ui::ComboBox::KeyPress, this, &Frmintro4::Combo1_KeyPress);
}

void Frmintro4::Form_Activate()
{
    Combo1->setFocus();
}

void Frmintro4::suite_Click()
{
    if (Combo1->text().isEmpty()) {
        ui::msgBox(
            QStringLiteral("Vous n'avez sélectionné un type de connexion... Recommencez puis cliquez de "
                           "nouveau sur Suite"),
            ui::mb::Ok | ui::mb::Information);
        return;
    }
    // Whatever the combo shows is stored, whether it was picked from the list or typed.
    IniEcrit(settings::Download::Connexion, Combo1->text());
    WizardPages::showNext(this);
    unload();
}

void Frmintro4::Combo1_KeyPress(int& keyAscii)
{
    // Enter acts like Suite, including the refusal of empty text.
    if (keyAscii == ui::key::Enter)
        suite_Click();
}
