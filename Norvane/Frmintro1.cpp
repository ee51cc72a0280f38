/*
 * Builds the welcome page on the shared Habillage frame: a 367 by 145 skin with one painted Suite
 * button, a centred greeting and a wrapped line of text. The image button laid over the painted
 * one shows the next wizard page.
 */
#include "Norvane/Frmintro1.h"

#include "Norvane/Habillage.h"
#include "Norvane/WizardPages.h"

Frmintro1::Frmintro1()
{
    const auto look = Habillage::skin(
        QStringLiteral("Norvane/Frmintro1"), QSize(367, 145),
        {{QStringLiteral("suite"), QRect(141, 111, 85, 26), QStringLiteral("Suite"), ui::Glyph::Play}});
    setCaption(QStringLiteral("Norvane"));
    // The frame is created first, so the labels and the button created after it sit above the skin
    // picture.
    Image1 = Habillage::frame(this, look, true);
    lbltitle = Habillage::title(this, QStringLiteral("Norvane"), look.size.width());
    lbltxt1 = Habillage::text(this, QRect(12, 30, 343, 16), QStringLiteral("Bienvenue sur Norvane Béta 11"));
    lbltxt1->setAlignment(Qt::AlignCenter);
    lbltxt2 = Habillage::text(
        this, QRect(12, 52, 343, 54),
        QStringLiteral("Ceci est votre première utilisation et nous allons vous aider à "
                       "configurer au mieux Norvane afin que vous en profitiez au maximun..."));
    suite = ui::buttonOver(this, look, QStringLiteral("suite"));
    connect(suite, &ui::Image::Click, this, &Frmintro1::suite_Click);
}

void Frmintro1::suite_Click()
{
    WizardPages::showNext(this);
    unload();
}
