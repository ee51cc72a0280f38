#include "Norvane/FrmIP.h"

#include "ui/Image.h"
#include "ui/Label.h"

namespace {

ui::InfoWindowSpec ipSpec()
{
    ui::InfoWindowSpec spec;
    spec.key = QStringLiteral("Norvane/FrmIP");
    spec.title = QStringLiteral("Informations");
    spec.text = QStringLiteral("Votre adresse IP vient d'être copiée dans le presse papier...");
    spec.closeToolTip = QStringLiteral("Fermer cette fenêtre");
    spec.topmost = false;
    return spec;
}

} // namespace

FrmIP::FrmIP()
    : ui::InfoWindow(ipSpec())
{
    Image1 = skinImage();
    lbltitle = titleLabel();
    lbltxt = textLabel();
    Image2 = closeButton();
}
