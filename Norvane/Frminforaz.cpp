/*
 * Notice that the ping minimum and maximum were reset. It is a plain InfoWindow that keeps
 * InfoWindowLayout's own text and button places and has topmost off.
 */
#include "Norvane/Frminforaz.h"

#include "ui/Image.h"
#include "ui/Label.h"

namespace
{

ui::InfoWindowLayout razLook()
{
    ui::InfoWindowLayout look;
    look.key = QStringLiteral("Norvane/Frminforaz");
    look.title = QStringLiteral("Informations");
    look.text = QStringLiteral("Les variables mini et max du test de ping ont été remis à zéros...");
    look.topmost = false;
    return look;
}

} // namespace

Frminforaz::Frminforaz() : ui::InfoWindow(razLook())
{
    Image1 = skinImage();
    lbltitle = titleLabel();
    lbltxt = textLabel();
    Image2 = closeButton();
}
