/*
 * Notice window built from a fixed layout that has only a close button. The constructor keeps
 * pointers to the skin image, labels and close button that ui::InfoWindow built from that layout.
 */
#include "Norvane/FrmIP.h"

#include "ui/Image.h"
#include "ui/Label.h"

namespace
{

ui::InfoWindowLayout ipLook()
{
    ui::InfoWindowLayout look;
    look.key = QStringLiteral("Norvane/FrmIP");
    look.title = QStringLiteral("Informations");
    look.text = QStringLiteral("Votre adresse IP vient d'être copiée dans le presse papier...");
    look.closeToolTip = QStringLiteral("Fermer cette fenêtre");
    look.topmost = false;
    return look;
}

} // namespace

FrmIP::FrmIP() : ui::InfoWindow(ipLook())
{
    Image1 = skinImage();
    lbltitle = titleLabel();
    lbltxt = textLabel();
    Image2 = closeButton();
}
