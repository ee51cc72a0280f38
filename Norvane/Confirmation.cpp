/*
 * Base of the confirmation windows. It adds a Valider button and a fixed close place to any given
 * layout, keeps pointers to the parts InfoWindow built, and on Valider writes the subclass's keys
 * once.
 */
#include "Norvane/Confirmation.h"

#include "ui/Image.h"
#include "ui/Label.h"

namespace
{

ui::InfoWindowLayout withButtons(ui::InfoWindowLayout look)
{
    look.closeRect = QRect(262, 108, 85, 26);
    look.extraButtons.push_back(
        {QStringLiteral("Valider"), QRect(20, 108, 85, 26), QStringLiteral("Valider"), ui::Glyph::Ok});
    look.topmost = false;
    return look;
}

} // namespace

Confirmation::Confirmation(ui::InfoWindowLayout look, QString doneText)
    : ui::InfoWindow(withButtons(std::move(look))), m_doneText(std::move(doneText))
{
    Image1 = skinImage();
    lbltitle = titleLabel();
    lbltxt = textLabel();
    Valider = button(QStringLiteral("Valider"));
    connect(Valider, &ui::Image::Click, this, &Confirmation::Valider_Click);
}

void Confirmation::Valider_Click()
{
    // A disabled button means the keys were already written, so a second click does nothing.
    if (!Valider->isEnabled())
        return;
    writeKeys();
    Valider->setEnabled(false);
    lbltxt->setCaption(m_doneText);
}
