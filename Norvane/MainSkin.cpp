/*
 * Describes the main window's skin as one table, built on first use and kept for the program's
 * life. It gives the size, headings, white fields and named buttons, with no title band and no
 * outline. The graph place comes from the same function, so the first field always frames the
 * graph.
 */
#include "Norvane/MainSkin.h"

#include "ui/Skin.h"

QRect mainGraphPlace()
{
    return QRect(118, 74, 350, 161);
}

const ui::SkinLayout& mainSkin()
{
    // The lambda runs once, on the first call, and every later call returns the same object.
    static const ui::SkinLayout table = [] {
        ui::SkinLayout s;
        s.key = QStringLiteral("Norvane/frmMain");
        s.size = QSize(488, 415);
        // Unlike the skins built by Habillage, this one has no title band.
        s.band = 0;
        s.outline = false;
        // The three "ms" texts each sit in the last 24 pixels of a field. The Ping field spans 128
        // to 224, so its "ms" runs from 200 to 224; the others run from 312 to 336 and from 424 to
        // 448.
        s.texts = {
            {QRect(96, 8, 240, 30), QStringLiteral("Norvane"), ui::skin::Band,
             Qt::AlignLeft | Qt::AlignVCenter, 18, true},
            {QRect(98, 38, 230, 16), QStringLiteral("Moniteur de connexion"), ui::skin::Caption,
             Qt::AlignLeft | Qt::AlignVCenter, 8.25, false},
            {QRect(128, 314, 150, 16), QStringLiteral("Nb de ping sur la page"), ui::skin::Caption,
             Qt::AlignLeft | Qt::AlignVCenter, 8.25, false},
            {QRect(200, 290, 24, 20), QStringLiteral("ms"), ui::skin::Caption, Qt::AlignCenter, 8.25, false},
            {QRect(312, 290, 24, 20), QStringLiteral("ms"), ui::skin::Caption, Qt::AlignCenter, 8.25, false},
            {QRect(424, 290, 24, 20), QStringLiteral("ms"), ui::skin::Caption, Qt::AlignCenter, 8.25, false},
            {QRect(118, 369, 120, 18), QStringLiteral("Votre adresse IP :"), ui::skin::Caption,
             Qt::AlignLeft | Qt::AlignVCenter, 8.25, true},
        };
        // The first field is the graph place grown by 2 pixels on each side: 118,74, 350 by 161,
        // becomes 116,72, 354 by 165.
        s.fields = {
            {mainGraphPlace().adjusted(-2, -2, 2, 2), Qt::white, QString()},
            {QRect(128, 289, 96, 22), Qt::white, QStringLiteral("Ping")},
            {QRect(240, 289, 96, 22), Qt::white, QStringLiteral("Minimum")},
            {QRect(352, 289, 96, 22), Qt::white, QStringLiteral("Maximum")},
            {QRect(118, 336, 350, 22), Qt::white, QString()},
            {QRect(240, 367, 192, 22), Qt::white, QString()},
        };
        // The five left buttons form a column at x 16, 85 wide, with tops from 94 to 310 at
        // 54-pixel steps. The copy button sits just right of the address field, which ends at x
        // 432.
        s.buttons = {
            {QStringLiteral("About"), QRect(23, 4, 62, 61), QString(), ui::Glyph::Logo},
            {QStringLiteral("Options"), QRect(342, 41, 72, 20), QStringLiteral("Options"),
             ui::Glyph::Options},
            {QStringLiteral("News"), QRect(415, 41, 66, 20), QStringLiteral("News"), ui::Glyph::News},
            {QStringLiteral("Download"), QRect(16, 94, 85, 55), QStringLiteral("Download"),
             ui::Glyph::Download},
            {QStringLiteral("Upload"), QRect(16, 148, 85, 54), QStringLiteral("Upload"), ui::Glyph::Upload},
            {QStringLiteral("Palloxs"), QRect(16, 202, 85, 54), QStringLiteral("Palloxs"),
             ui::Glyph::Network},
            {QStringLiteral("Raz"), QRect(16, 256, 85, 56), QStringLiteral("RAZ"), ui::Glyph::Reset},
            {QStringLiteral("Quit"), QRect(16, 310, 85, 54), QStringLiteral("Quitter"), ui::Glyph::Quit},
            {QStringLiteral("Playping"), QRect(128, 245, 65, 20), QStringLiteral("Relancer"),
             ui::Glyph::Play},
            {QStringLiteral("Stopping"), QRect(200, 245, 44, 20), QStringLiteral("Stop"), ui::Glyph::Stop},
            {QStringLiteral("Website"), QRect(336, 245, 65, 20), QStringLiteral("Site"), ui::Glyph::Globe},
            {QStringLiteral("Update"), QRect(400, 245, 65, 20), QStringLiteral("MAJ"), ui::Glyph::Update},
            {QStringLiteral("ImgcopyIP"), QRect(440, 361, 33, 33), QString(), ui::Glyph::Copy},
        };
        return s;
    }();
    return table;
}
