#pragma once

namespace ui
{
class Form;
}

// The setup wizard's pages in the order the user meets them. The start-up window opens the
// first; a page that has been answered asks for the one after it, then unloads itself; the
// last page's finish runs the start-up window again. No page knows another.
class WizardPages
{
public:
    static int count();
    // Where a window stands in the list; -1 for a window that is not a page.
    static int indexOf(const ui::Form* window);

    // Each shows a window (its default instance, made and loaded if needed) and returns it.
    static ui::Form* showFirst();
    // Null, and nothing shown, after the last page or for a window that is not a page.
    static ui::Form* showNext(const ui::Form* page);
    // A fresh start-up window: the whole sequence runs again.
    static ui::Form* finish();
};
