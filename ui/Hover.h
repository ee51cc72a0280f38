#pragma once
#include "ui/Image.h"
#include "ui/Skin.h"

#include <vector>

namespace ui
{

// One picture assignment: `button` gets element `index` of `pictures`.
struct HoverAssignment {
    ImageButton* button = nullptr;
    PictureArray pictures;
    int index = 0;
};

// What a pointer move over `over` does, with no mouse button down: the assignments, in order.
struct HoverRow {
    Image* over = nullptr;
    std::vector<HoverAssignment> assignments;
};

// Wires the hover pictures of a window from its table. The handlers keep no state: every
// qualifying move runs its row again, and a move with any mouse button down does nothing.
// No other event changes a picture.
void wireHoverPictures(const std::vector<HoverRow>& table);

// Runs one row's assignments as a move over it would (button state `buttons`).
void applyHoverRow(const HoverRow& row, int buttons = 0);

} // namespace ui
