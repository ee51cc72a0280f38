#pragma once
#include <QRect>

namespace ui
{
struct SkinLayout;
}

// The monitor's main window as its skin paints it: size, headings, white fields and buttons.
const ui::SkinLayout& mainSkin();
// Where the graph sits, inside the first field.
QRect mainGraphPlace();
