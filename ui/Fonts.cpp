/*
 * Builds the programs' font and shrinks a font until a given text fits a pixel width.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

namespace ui
{

QFont defaultFont(qreal pointSize, bool bold)
{
    // DejaVu Sans descends from the same design family and keeps Verdana's wide metrics.
    static const QString family = QFontDatabase::families().contains(QStringLiteral("Verdana"))
                                      ? QStringLiteral("Verdana")
                                      : QStringLiteral("DejaVu Sans");
    // The family was picked once, at the first call, from the fonts installed then.
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QFont fittedFont(const QFont& font, const QString& text, int width, qreal minPointSize)
{
    QFont f = font;
    if (QFontMetricsF(f).horizontalAdvance(text) <= width)
        return f;
    f.setStretch(QFont::Condensed);
    // From 8.25 pt with the default minimum it tries 8 sizes, 8.25 down to 6.5 in exact quarter
    // steps; a start below the minimum tries none.
    for (qreal size = font.pointSizeF(); size >= minPointSize; size -= 0.25) {
        f.setPointSizeF(size);
        if (QFontMetricsF(f).horizontalAdvance(text) <= width)
            return f;
    }
    f.setPointSizeF(minPointSize);
    return f;
}

} // namespace ui
