/*
 * Shows the last test's averages read from the settings file and rates the average against the
 * theoretical rate of the recorded connection type. The constructor paints the skin with its
 * captions and fields, places the value labels over those fields, and loads the five rating
 * pictures into images kept below the visible area. Form_Load then fills the labels. When both a
 * theoretical rate and an average in Ko/s exist, it copies the picture whose object name matches
 * the rating into the visible weather image.
 */
#include "Down/FrmResult.h"

#include "common/Connexions.h"
#include "common/Ini.h"
#include "Down/Debit.h"
#include "Down/Meteo.h"
#include "ui/Fonts.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Skin.h"

using namespace Qt::StringLiterals;

namespace
{

// The client size, which is also the skin picture's size, so the skin covers the whole window.
constexpr QSize TailleFenetre(367, 189);

// A transparent, unwrapped label at a fixed place, vertically centred whatever horizontal
// alignment is asked for.
ui::Label* valeur(QWidget* parent, const QRect& place, Qt::Alignment alignement,
                  const QColor& couleur = Qt::black)
{
    auto* l = new ui::Label(parent, place);
    l->setFont(ui::defaultFont());
    l->setTransparent(true);
    l->setAlignment(alignement | Qt::AlignVCenter);
    l->setWordWrap(false);
    l->setForeColor(couleur);
    return l;
}

} // namespace

FrmResult::FrmResult()
{
    setBorderStyle(ui::BorderStyle::None);
    setShowInTaskbar(false);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSize(TailleFenetre.width(), TailleFenetre.height());
    setCaption(u"Norvane - Test Download"_s);
    // The Quit image button takes this same rectangle as the skin's painted Quit button, so it
    // sits over that drawing.
    const QRect quitter(136, 152, 85, 26);
    ui::SkinLayout skin;
    skin.key = u"kestrim/FrmResult"_s;
    skin.size = TailleFenetre;
    skin.band = 0;
    skin.buttons = {{u"Quit"_s, quitter, u"Fermer"_s, ui::Glyph::Close}};
    skin.fields = {
        {QRect(132, 19, 128, 21), Qt::white, {}},
        {QRect(108, 46, 152, 21), Qt::white, {}},
        {QRect(108, 73, 152, 21), Qt::white, {}},
        {QRect(284, 20, 57, 57), Qt::white, {}},
    };
    skin.texts = {
        {QRect(8, 21, 120, 17), u"Moyenne :"_s, ui::skin::Caption, Qt::AlignRight | Qt::AlignVCenter},
        {QRect(8, 48, 96, 17), u"Maxi :"_s, ui::skin::Caption, Qt::AlignRight | Qt::AlignVCenter},
        {QRect(8, 75, 96, 17), u"Mini :"_s, ui::skin::Caption, Qt::AlignRight | Qt::AlignVCenter},
    };
    Interfaceresult = new ui::Image(this, QRect(QPoint(0, 0), TailleFenetre), ui::skinPicture(skin));
    // Each number is right-aligned so it ends a few pixels before its unit, which starts
    // left-aligned at x 208; the average, for example, ends at 136 + 65 = 201.
    lblvitessmoy = valeur(this, QRect(136, 21, 65, 17), Qt::AlignRight, QColor(255, 128, 0));
    lblunit1 = valeur(this, QRect(208, 21, 49, 17), Qt::AlignLeft);
    lblvitessmax = valeur(this, QRect(112, 48, 89, 17), Qt::AlignRight, QColor(0, 128, 0));
    lblunit2 = valeur(this, QRect(208, 48, 49, 17), Qt::AlignLeft);
    lblvitessmin = valeur(this, QRect(112, 75, 89, 17), Qt::AlignRight, QColor(255, 0, 0));
    lblunit3 = valeur(this, QRect(208, 75, 49, 17), Qt::AlignLeft);
    imgmeteo = new ui::Image(this, QRect(288, 24, 49, 49));
    lblstatut = valeur(this, QRect(264, 80, 97, 25), Qt::AlignHCenter);
    lblconnexion = valeur(this, QRect(136, 97, 113, 17), Qt::AlignHCenter);
    Comresult = valeur(this, QRect(8, 120, 353, 25), Qt::AlignHCenter);
    Comresult->setWordWrap(true);
    Comresult->setCaption(u"Ce module est en cours de création"_s);
    Quit = new ui::ImageButton(this, quitter, u"Fermer la page de résultat"_s);
    connect(Quit, &ui::ImageButton::Click, this, &FrmResult::Quit_Click);

    // The rating pictures wait below the visible area.
    int x = 0;
    // The pictures are 49 pixels wide and start 56 apart, so they lie at x 0, 56, 112, 168 and
    // 224, all at y 200, below the 189-pixel window.
    for (ui::Image** img : {&canicule, &Soleil, &nuageux, &nuage, &pluie}) {
        *img = new ui::Image(this, QRect(x, 200, 49, 49));
        x += 56;
    }
    // The object names key both the picture loaded into each image and the match against the
    // rating's image name in Form_Load.
    canicule->setObjectName(u"canicule"_s);
    Soleil->setObjectName(u"Soleil"_s);
    nuageux->setObjectName(u"nuageux"_s);
    nuage->setObjectName(u"nuage"_s);
    pluie->setObjectName(u"pluie"_s);
    for (ui::Image* img : {canicule, Soleil, nuageux, nuage, pluie})
        img->setPicture(imageMeteo(img->objectName()));
}

void FrmResult::Form_Load()
{
    lblvitessmoy->setCaption(IniLit(settings::Download::DLmoy));
    lblvitessmax->setCaption(IniLit(settings::Download::DLmax));
    lblvitessmin->setCaption(IniLit(settings::Download::DLmin));
    lblunit1->setCaption(IniLit(settings::Download::Unit1));
    lblunit2->setCaption(IniLit(settings::Download::Unit2));
    lblunit3->setCaption(IniLit(settings::Download::Unit3));
    lblconnexion->setCaption(IniLit(settings::Download::Connexion));

    const QString type = lblconnexion->caption();
    DebitTheorique = debitTheorique(type);
    if (DebitTheorique == 0) {
        // "Débit supérieur" has no reference; neither has a type that is none of the six.
        if (type == typesConnexion().constLast())
            Comresult->setCaption(
                u"Il n'existe pas encore de référence pour noté un débit supérieur à 8192"_s);
        lblstatut->setCaption(u"PAS DE STATUT"_s);
        return;
    }
    Comresult->setCaption(u"Votre Débit théorique maxi est de %1 Ko/s"_s.arg(DebitTheorique));

    // The average is rated in Ko/s whatever unit it was recorded in.
    const auto x = moyenneEnKo(lblvitessmoy->caption(), lblunit1->caption());
    // When the recorded average and unit give no Ko/s value, no rating is made and the weather
    // image stays as constructed.
    if (!x) {
        lblstatut->setCaption(u"PAS DE STATUT"_s);
        return;
    }
    const Note note = noterDebit(*x, DebitTheorique);
    // Only the canicule rating replaces the theoretical-rate comment; every other rating leaves it
    // in place.
    if (note.image == QLatin1String("canicule"))
        Comresult->setCaption(
            u"Votre débit est supérieur au débit théorique ! Vérifier la connexion sélectionnée..."_s);
    // If no image's name matches the rating's, the weather image is left unchanged.
    for (ui::Image* img : {canicule, Soleil, nuageux, nuage, pluie}) {
        if (img->objectName() == note.image)
            imgmeteo->setPicture(img->picture());
    }
    lblstatut->setCaption(note.statut);
}

void FrmResult::Quit_Click()
{
    unload();
}
