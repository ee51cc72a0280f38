#pragma once

namespace ui
{

// The application's style keeps the pictures it draws (button faces, combo boxes, frames)
// under names that carry the identity of the control's palette, and every control of a new
// window gets a palette of its own even where its colours are the same: each window opened
// added a set of pictures, and names the cache never forgets, that nothing would ask for
// again. Once installed, the style draws every control with one palette per set of colours,
// so a window opened again finds the pictures of the last one. Once per application; the
// form base calls it.
void shareStylePictures();

} // namespace ui
