/*
 * Gives the HelpNotice base the notice's places and texts, and makes both OK and a click on the
 * skin close it through Close_Click, which records the tick before unloading. The window handed in
 * as behind is returned to the base only while it is still loaded.
 */
#include "Down/FrmHelp.h"

#include "ui/Image.h"

using namespace Qt::StringLiterals;

ui::InfoWindowLayout FrmHelp::layout()
{
    ui::InfoWindowLayout s;
    s.key = u"kestrim/FrmHelp"_s;
    s.size = QSize(367, 145);
    s.title = u"Informations"_s;
    s.text =
        u"Afin de garantir une meilleure évaluation du test de débit, il est impératif de fermer toutes les "
        u"applications suceptibles d'utiliser votre connexion à internet..."_s;
    s.textRect = QRect(24, 24, 321, 49);
    s.closeRect = QRect(136, 72, 85, 26);
    s.closeCaption = u"OK"_s;
    s.closeGlyph = ui::Glyph::Ok;
    s.closeToolTip = u"Fermer la page d'informations"_s;
    s.checkCaption = u"Ne plus afficher cette fenêtre au prochain démarrage du test de débit."_s;
    s.checkRect = QRect(8, 112, 349, 13);
    s.skinToolTip = u"Cliquez pour fermer la fenêtre..."_s;
    return s;
}

FrmHelp::FrmHelp(Ties ties) : HelpNotice(layout(), settings::Download::Help), m_ties(std::move(ties))
{
    setCaption(u"Norvane - Test Download"_s);
    // The skin's tool tip promises that a click closes the window: it does what OK does.
    connect(skinImage(), &ui::Image::Click, this, [this] { Close_Click(); });
}

void FrmHelp::Close_Click()
{
    writeHelpIfTicked();
    unload();
}

ui::Form* FrmHelp::windowBehind() const
{
    // A destroyed window leaves the QPointer null, and one that still exists but is unloaded is
    // not returned either, so neither case yields a window.
    return m_ties.behind && m_ties.behind->isFormLoaded() ? m_ties.behind.data() : nullptr;
}
