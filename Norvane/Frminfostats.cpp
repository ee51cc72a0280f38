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
    const QString section = QStringLiteral("Download");
    const QString blank = QStringLiteral(" ");
    IniEcrit(section, QStringLiteral("Startup"), QStringLiteral("0"));
    IniEcrit(section, QStringLiteral("DLmax"), blank);
    IniEcrit(section, QStringLiteral("DLmin"), blank);
    IniEcrit(section, QStringLiteral("DLmoy"), blank);
    IniEcrit(section, QStringLiteral("Unit1"), blank);
    IniEcrit(section, QStringLiteral("Unit2"), blank);
    IniEcrit(section, QStringLiteral("Unit3"), blank);
}
