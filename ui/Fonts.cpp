#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace ui
{

QFont defaultFont(qreal pointSize, bool bold)
{
    // DejaVu Sans descends from the same design family and keeps Verdana's wide metrics.
    static const QString family = QFontDatabase::families().contains(QStringLiteral("Verdana"))
                                      ? QStringLiteral("Verdana")
                                      : QStringLiteral("DejaVu Sans");
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

} // namespace ui
