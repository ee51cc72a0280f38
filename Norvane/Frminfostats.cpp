/*
 * Confirmation that clears the download test's statistics. Its base gets the layout and the
 * message given to it.
 */
#include "Norvane/Frminfostats.h"

#include "common/Ini.h"

namespace
{

ui::InfoWindowLayout statsLook()
{
    ui::InfoWindowLayout look;
    look.key = QStringLiteral("Norvane/Frminfostats");
    look.title = QStringLiteral("Rénitialiser les Statistiques");
    look.text =
        QStringLiteral("ATTENTION : Ceci va remettre les statistiques du test de débit descendant à zéro...");
    return look;
}

} // namespace

Frminfostats::Frminfostats()
    : Confirmation(statsLook(), QStringLiteral("Les statistiques ont étaient réinitialisés... Vous pouvez "
                                               "fermer la fenêtre."))
{
    ferme = closeButton();
}

void Frminfostats::writeKeys()
{
    const QString blank = QStringLiteral(" ");
    // Download start-up goes to "0". The maximum, minimum, average and three unit keys each
    // receive a single blank rather than an empty string.
    IniEcrit(settings::Download::Startup, QStringLiteral("0"));
    IniEcrit(settings::Download::DLmax, blank);
    IniEcrit(settings::Download::DLmin, blank);
    IniEcrit(settings::Download::DLmoy, blank);
    IniEcrit(settings::Download::Unit1, blank);
    IniEcrit(settings::Download::Unit2, blank);
    IniEcrit(settings::Download::Unit3, blank);
}
