#include "Norvane/Frminfostats.h"

#include "common/Ini.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace
{

ui::InfoWindowLayout statsLook()
{
    ui::InfoWindowLayout look;
    look.key = QStringLiteral("Norvane/Frminfostats");
    look.title = QStringLiteral("Rénitialiser les Statistiques");
    look.text =
        QStringLiteral("ATTENTION : Ceci va remettre les statistiques du test de débit descendant à zéro...");
    look.closeRect = QRect(262, 108, 85, 26);
    look.extraButtons.push_back(
        {QStringLiteral("Valider"), QRect(20, 108, 85, 26), QStringLiteral("Valider"), ui::Glyph::Ok});
    look.topmost = false;
    return look;
}

} // namespace

Frminfostats::Frminfostats() : ui::InfoWindow(statsLook())
{
    Image1 = skinImage();
    lbltitle = titleLabel();
    lbltxt = textLabel();
    ferme = closeButton();
    Valider = button(QStringLiteral("Valider"));
    connect(Valider, &ui::Image::Click, this, &Frminfostats::Valider_Click);
}

void Frminfostats::Valider_Click()
{
    if (!Valider->isEnabled())
        return;
    const QString section = QStringLiteral("Download");
    const QString blank = QStringLiteral(" ");
    IniEcrit(section, QStringLiteral("Startup"), QStringLiteral("0"));
    IniEcrit(section, QStringLiteral("DLmax"), blank);
    IniEcrit(section, QStringLiteral("DLmin"), blank);
    IniEcrit(section, QStringLiteral("DLmoy"), blank);
    IniEcrit(section, QStringLiteral("Unit1"), blank);
    IniEcrit(section, QStringLiteral("Unit2"), blank);
    IniEcrit(section, QStringLiteral("Unit3"), blank);
    Valider->setEnabled(false);
    lbltxt->setCaption(
        QStringLiteral("Les statistiques ont étaient réinitialisés... Vous pouvez fermer la fenêtre."));
}
