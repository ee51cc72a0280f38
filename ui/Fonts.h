#pragma once
#include <QFont>

namespace ui
{

// The programs' font: Verdana 8.25 pt where installed, else one metric-compatible fallback.
QFont defaultFont(qreal pointSize = 8.25, bool bold = false);

// `font`, condensed and then made smaller (not below `minPointSize`) until `text` fits in
// `width` pixels; the smallest tried when nothing fits.
QFont fittedFont(const QFont& font, const QString& text, int width, qreal minPointSize = 6.5);

} // namespace ui
