/*
 * Confirmation that writes default values to the transparency, news start-up and help keys. Its
 * base gets the layout and the message for when the defaults have been restored.
 */
#include "Norvane/Frminfodefaut.h"

#include "common/Ini.h"

namespace
{

ui::InfoWindowLayout defautLook()
{
    ui::InfoWindowLayout look;
    look.key = QStringLiteral("Norvane/Frminfodefaut");
    look.title = QStringLiteral("Rénitialisation des paramètres");
    look.text = QStringLiteral(
        "Vous vous apprétez à réinitialiser tout vos paramètres par leurs valeurs par défaut, lors de votre "
        "première utilisation de Norvane... Les statistiques du test de débit ne seront pas réinitialisé...");
    look.textRect = QRect(8, 22, 351, 78);
    return look;
}

} // namespace

Frminfodefaut::Frminfodefaut()
    : Confirmation(defautLook(),
                   QStringLiteral("Tout les paramètres ont étaient restauré à leur valeurs initiales..."))
{
    Fermer = closeButton();
}

void Frminfodefaut::writeKeys()
{
    const QString one = QStringLiteral("1");
    // Transparency goes to "0", and the news start-up flag and the three help keys go to "1". No
    // download statistic key is touched here.
    IniEcrit(settings::General::Transparence, QStringLiteral("0"));
    IniEcrit(settings::News::Startup, one);
    IniEcrit(settings::Download::Help, one);
    IniEcrit(settings::Palloxs::Help, one);
    IniEcrit(settings::Update::Help, one);
}
