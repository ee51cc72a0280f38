#pragma once
#include <QCursor>

namespace ui
{

// The pointing hand every image button (and the monitor's command buttons) shows:
// 32 x 32, hot spot at the fingertip (12, 1).
QCursor pointingHandCursor();

} // namespace ui
