/*
 * Builds the notice shown before the update, from a fixed layout with a check box, on the
 * HelpNotice base tied to the [Update] help key. Pressing close writes that key if the box is
 * ticked, emits accepted to the opener, and then unloads the notice unless a receiver of accepted
 * has already destroyed it.
 */
#include "Norvane/Frminfo1.h"

#include "ui/CheckBox.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <QPointer>

namespace
{

ui::InfoWindowLayout info1Look()
{
    ui::InfoWindowLayout look;
    look.key = QStringLiteral("Norvane/Frminfo1");
    look.title = QStringLiteral("Informations");
    look.text =
        QStringLiteral(
            "Le module de mise à jour de Norvane a besoin d'accéder pleinement à internet... Si vous "
            "utilisez "
            "un Firewall, avant de cliquer sur le bouton fermer vérifiez que vous avez bien donné toutes les "
            "autorisation au fichier") +
        QStringLiteral(" \"Update.exe\".");
    // The check box caption takes two lines along the bottom: text and button sit higher.
    look.textRect = QRect(8, 22, 351, 58);
    // The button runs from y 86 to 112, which keeps it clear of the check box row at 128.
    look.closeRect = QRect(141, 86, 85, 26);
    look.checkCaption =
        QStringLiteral("Ne plus afficher cette fenêtre au prochain démarrage du test de débit.");
    look.checkRect = QRect(4, 128, 359, 15);
    look.topmost = false;
    return look;
}

} // namespace

Frminfo1::Frminfo1() : HelpNotice(info1Look(), settings::Update::Help)
{
    Image1 = skinImage();
    lbltitle = titleLabel();
    lbltxt = textLabel();
    Fermer = closeButton();
    Check1 = checkBox();
}

void Frminfo1::Close_Click()
{
    // The key is written before the updater starts.
    writeHelpIfTicked();
    // The QPointer becomes null if a slot connected to accepted deletes this window, and unload is
    // then skipped.
    QPointer<Frminfo1> self(this);
    emit accepted();
    if (self)
        unload();
}
