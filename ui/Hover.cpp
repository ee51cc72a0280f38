/*
 * Connects each hover-table row that names an image to that image's MouseMove, reapplying the row
 * on every move made with no button down.
 */
#include "ui/Hover.h"

namespace ui
{

void applyHoverRow(const HoverRow& row, int buttons)
{
    if (buttons != 0)
        return;
    for (const HoverAssignment& a : row.assignments) {
        if (a.button)
            a.button->setPicture(a.pictures[a.index]);
    }
}

void wireHoverPictures(const std::vector<HoverRow>& table)
{
    for (const HoverRow& row : table) {
        if (!row.over)
            continue;
        // The row is copied into the handler, so later changes to the table do not reach it.
        QObject::connect(row.over, &Image::MouseMove, row.over,
                         [row](int button, int, int, int) { applyHoverRow(row, button); });
    }
}

} // namespace ui
