/*
 * Builds the last wizard page, with closing text and a Terminer button. The button writes
 * [General] Startup as 1, asks WizardPages to finish, and unloads the page.
 */
#include "Norvane/Frmintro6.h"

#include "common/Ini.h"
#include "Norvane/Habillage.h"
#include "Norvane/WizardPages.h"

Frmintro6::Frmintro6()
{
    const auto look = Habillage::skin(
        QStringLiteral("Norvane/Frmintro6"), QSize(367, 145),
        {{QStringLiteral("terminer"), QRect(141, 111, 85, 26), QStringLiteral("Terminer"), ui::Glyph::Ok}});
    setCaption(QStringLiteral("Norvane"));
    Image1 = Habillage::frame(this, look, true);
    lbltitle = Habillage::title(this, QStringLiteral("Configuration de Norvane"), look.size.width());
    lbltxt = Habillage::text(
        this, QRect(12, 26, 343, 82),
        QStringLiteral(
            "Félicitation vous venez de configurer Norvane... Il existe d'autres options de "
            "configurations, comme la transparence des fenêtres pour les utilisateurs de Windows 2000 "
            "et XP, je vous laisse jeter un coup d'oeil à la rubrique des options."));
    terminer = ui::buttonOver(this, look, QStringLiteral("terminer"));
    connect(terminer, &ui::Image::Click, this, &Frmintro6::terminer_Click);
}

void Frmintro6::terminer_Click()
{
    // The key is stored before finish is called, so the start-up sequence that runs next sees the
    // setup as done.
    IniEcrit(settings::General::Startup, QStringLiteral("1"));
    // The whole start-up sequence runs again, now past the wizard.
    WizardPages::finish();
    // The page unloads only after finish has returned.
    unload();
}
