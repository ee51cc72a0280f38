#include "Norvane/Frminfodefaut.h"

#include "common/Ini.h"
#include "ui/Image.h"
#include "ui/Label.h"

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
    look.closeRect = QRect(262, 108, 85, 26);
    look.extraButtons.push_back(
        {QStringLiteral("Valider"), QRect(20, 108, 85, 26), QStringLiteral("Valider"), ui::Glyph::Ok});
    look.topmost = false;
    return look;
}

} // namespace

Frminfodefaut::Frminfodefaut() : ui::InfoWindow(defautLook())
{
    Image1 = skinImage();
    lbltitle = titleLabel();
    lbltxt = textLabel();
    Fermer = closeButton();
    Valider = button(QStringLiteral("Valider"));
    connect(Valider, &ui::Image::Click, this, &Frminfodefaut::Valider_Click);
}

void Frminfodefaut::Valider_Click()
{
    if (!Valider->isEnabled())
        return;
    const QString one = QStringLiteral("1");
    IniEcrit(QStringLiteral("General"), QStringLiteral("Transparence"), QStringLiteral("0"));
    IniEcrit(QStringLiteral("News"), QStringLiteral("Startup"), one);
    IniEcrit(QStringLiteral("Download"), QStringLiteral("Help"), one);
    IniEcrit(QStringLiteral("Palloxs"), QStringLiteral("Help"), one);
    IniEcrit(QStringLiteral("Update"), QStringLiteral("Help"), one);
    Valider->setEnabled(false);
    lbltxt->setCaption(
        QStringLiteral("Tout les paramètres ont étaient restauré à leur valeurs initiales..."));
}
