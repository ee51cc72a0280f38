#pragma once
#include <QFont>

namespace ui
{

// The programs' font: Verdana 8.25 pt where installed, else one metric-compatible fallback.
QFont defaultFont(qreal pointSize = 8.25, bool bold = false);

} // namespace ui
