/*
 * Builds the wizard page asking for the address to ping: explanatory text, a text box and a Suite
 * button. The box takes focus on activation. Suite, or Enter in the box, refuses an empty text;
 * otherwise it writes the text to [Ping] Adresse and shows the next page.
 */
#include "Norvane/Frmintro3.h"

#include "common/Ini.h"
#include "Norvane/Habillage.h"
#include "Norvane/WizardPages.h"
#include "ui/Fonts.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"

Frmintro3::Frmintro3()
{
    const auto look = Habillage::skin(
        QStringLiteral("Norvane/Frmintro3"), QSize(367, 145),
        {{QStringLiteral("suite"), QRect(141, 111, 85, 26), QStringLiteral("Suite"), ui::Glyph::Play}});
    setCaption(QStringLiteral("Norvane"));
    Image1 = Habillage::frame(this, look, true);
    lbltitle = Habillage::title(this, QStringLiteral("Configuration de Norvane"), look.size.width());
    lbltxt =
        Habillage::text(this, QRect(12, 26, 343, 52),
                        QStringLiteral("Etape 2 : Entrez une adresse d'un serveur quelconque sur lequel vous "
                                       "voulez effectuer le test Ping (Exemple : www.exemple.fr ou bien "
                                       "192.0.2.10)."));
    lbladr = new ui::TextBox(this, QRect(12, 82, 343, 21));
    lbladr->setFont(ui::defaultFont());
    suite = ui::buttonOver(this, look, QStringLiteral("suite"));
    connect(suite, &ui::Image::Click, this, &Frmintro3::suite_Click);
    connect(lbladr, &ui::TextBox::KeyPress, this, &Frmintro3::lbladr_KeyPress);
}

void Frmintro3::Form_Activate()
{
    // Focus is set on each activation, so the user can type at once.
    lbladr->setFocus();
}

void Frmintro3::suite_Click()
{
    // Only the empty text is refused; blanks are kept as typed.
    if (lbladr->text().isEmpty()) {
        ui::msgBox(QStringLiteral(
                       "Vous n'avez pas rentré d'adresse... Recommencez puis cliquez de nouveau sur Suite"),
                   ui::mb::Ok | ui::mb::Information);
        // The page stays open so the user can type and try again.
        return;
    }
    IniEcrit(settings::Ping::Adresse, lbladr->text());
    WizardPages::showNext(this);
    unload();
}

void Frmintro3::lbladr_KeyPress(int& keyAscii)
{
    // Enter goes through the same check, so an empty box shows the message instead of moving on.
    if (keyAscii == ui::key::Enter)
        suite_Click();
}
