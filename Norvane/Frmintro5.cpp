/*
 * Builds the wizard page asking whether the address is fixed, with three check boxes as answers
 * and a Suite button. The button counts the ticked boxes. Exactly one is accepted and stored under
 * [General] IPfix; any other count shows a message and keeps the page open.
 */
#include "Norvane/Frmintro5.h"

#include "common/Ini.h"
#include "Norvane/Habillage.h"
#include "Norvane/WizardPages.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"

namespace
{

// Each answer spans the body width at the given top, on a light background colour.
ui::CheckBox* answer(QWidget* parent, int top, const QString& caption)
{
    auto* box = new ui::CheckBox(parent, QRect(12, top, 343, 20), caption);
    box->setFont(ui::defaultFont());
    box->setBackColor(QColor(228, 234, 242));
    return box;
}

} // namespace

Frmintro5::Frmintro5()
{
    const auto look = Habillage::skin(
        QStringLiteral("Norvane/Frmintro5"), QSize(367, 170),
        {{QStringLiteral("Image2"), QRect(141, 136, 85, 26), QStringLiteral("Suite"), ui::Glyph::Play}});
    setCaption(QStringLiteral("Norvane"));
    Image1 = Habillage::frame(this, look, true);
    lbltitle = Habillage::title(this, QStringLiteral("Configuration de Norvane"), look.size.width());
    lbltxt = Habillage::text(this, QRect(12, 28, 343, 18),
                             QStringLiteral("Etape 5 : Disposez-vous d'une adresse IP fixe ?"));
    Check1 = answer(this, 54, QStringLiteral("Oui, je dispose d'une adresse IP fixe"));
    // The answers are 24 pixels apart: 54, 78 and 102.
    Check2 = answer(this, 78, QStringLiteral("Non, je ne dispose pas d'une adresse IP fixe"));
    Check3 = answer(this, 102, QStringLiteral("Je ne sais pas..."));
    Image2 = ui::buttonOver(this, look, QStringLiteral("Image2"));
    connect(Image2, &ui::Image::Click, this, &Frmintro5::Image2_Click);
}

void Frmintro5::Image2_Click()
{
    // The values are added as a count: ticking Oui and Je ne sais pas gives 2 and is refused, and
    // ticking nothing gives 0.
    const int ticked = Check1->value() + Check2->value() + Check3->value();
    if (ticked >= 2) {
        ui::msgBox(QStringLiteral("Ne sélectionnez qu'une seule réponse à la fois..."),
                   ui::mb::Ok | ui::mb::Information);
        return;
    }
    if (ticked == 0) {
        ui::msgBox(QStringLiteral("Vous n'avez pas répondu à la question..."),
                   ui::mb::Ok | ui::mb::Information);
        return;
    }
    // "Je ne sais pas..." counts as no fixed address.
    IniEcrit(settings::General::IPfix, Check1->value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // This point is reached only with exactly one box ticked.
    WizardPages::showNext(this);
    unload();
}
