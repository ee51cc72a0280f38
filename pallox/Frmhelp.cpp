/*
 * Describes the connection list's one-time notice (its size, texts and control places) and ties it
 * to the list window it hides.
 */
#include "pallox/Frmhelp.h"

ui::InfoWindowLayout Frmhelp::layout()
{
    ui::InfoWindowLayout look;
    look.key = QStringLiteral("pallox/Frmhelp");
    look.size = QSize(367, 145);
    look.title = QStringLiteral("Informations");
    look.text =
        QStringLiteral("Palloxs vous permet de connaitre toutes les applications qui utilisent votre réseau, "
                       "que ce soit en réseau local ou bien par internet... Ceci est très utile pour "
                       "surveiller votre PC des intrusions...");
    look.textRect = QRect(8, 24, 345, 57);
    look.closeRect = QRect(144, 88, 85, 26);
    look.closeCaption = QStringLiteral("OK");
    look.closeGlyph = ui::Glyph::Ok;
    look.checkCaption = QStringLiteral("Ne plus afficher cette fenêtre au prochain démarrage de Palloxs.");
    look.checkRect = QRect(8, 120, 357, 13);
    return look;
}

Frmhelp::Frmhelp(Ties ties) : HelpNotice(layout(), settings::Palloxs::Help), m_ties(std::move(ties)) {}

ui::Form* Frmhelp::windowBehind() const
{
    // The QPointer becomes null once the list window is destroyed, so a notice that outlives it,
    // or finds it not yet loaded, has no window to bring back.
    return m_ties.behind && m_ties.behind->isFormLoaded() ? m_ties.behind.data() : nullptr;
}
