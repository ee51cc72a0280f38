/*
 * Builds the upload-test notice from a fixed layout handed to the InfoWindow base, then stores the
 * base's skin, title, text and close widgets in this class's named members. The layout leaves
 * topmost off, and Form_Load turns it on.
 */
#include "Norvane/FrmUpload.h"

#include "ui/Image.h"
#include "ui/Label.h"

namespace
{

ui::InfoWindowLayout uploadLook()
{
    ui::InfoWindowLayout look;
    look.key = QStringLiteral("Norvane/FrmUpload");
    look.title = QStringLiteral("TEST DE DEBIT REMONTANT");
    look.text = QStringLiteral(
        "Le test de débit remontant est indisponible car nous ne disposons malheureusement d'aucun serveur "
        "supportant un tel fonctionnement... Nous sommes à la recherche de toutes les solutions possibles "
        "afin de "
        "vous permettre de tester votre débit remontant. Si vous voulez nous aider dans cette tache il "
        "suffit de "
        "contacter l'équipe de Norvane...");
    // The text and the close button are stacked: the text ends at y 108 (22 + 86), and the button
    // starts 5 pixels lower, at 113.
    look.textRect = QRect(8, 22, 351, 86);
    look.closeRect = QRect(141, 113, 85, 26);
    look.topmost = false; // its own load makes it topmost
    return look;
}

} // namespace

FrmUpload::FrmUpload() : ui::InfoWindow(uploadLook())
{
    Imginterface = skinImage();
    lbltitle = titleLabel();
    lblinfo = textLabel();
    Image1 = closeButton();
}

void FrmUpload::Form_Load()
{
    setTopmost(true);
}
