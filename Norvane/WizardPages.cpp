/*
 * Keeps the six wizard page types in one fixed table, each paired with a function that opens its
 * default instance. A window is placed by its exact run-time type, and the next page is opened by
 * index. finish opens the start-up window instead of a page.
 */
#include "Norvane/WizardPages.h"

#include "Norvane/Frmintro1.h"
#include "Norvane/Frmintro2.h"
#include "Norvane/Frmintro3.h"
#include "Norvane/Frmintro4.h"
#include "Norvane/Frmintro5.h"
#include "Norvane/Frmintro6.h"
#include "Norvane/FrmSplash.h"

#include <iterator>
#include <typeindex>

namespace
{

struct Page {
    std::type_index type;
    ui::Form* (*open)();
};

template <class T> Page pageOf()
{
    return {std::type_index(typeid(T)), [] { return static_cast<ui::Form*>(ui::form<T>()); }};
}

const Page kPages[] = {pageOf<Frmintro1>(), pageOf<Frmintro2>(), pageOf<Frmintro3>(),
                       pageOf<Frmintro4>(), pageOf<Frmintro5>(), pageOf<Frmintro6>()};

ui::Form* showPage(int index)
{
    ui::Form* shown = kPages[index].open();
    shown->show();
    return shown;
}

} // namespace

int WizardPages::count()
{
    return static_cast<int>(std::size(kPages));
}

int WizardPages::indexOf(const ui::Form* window)
{
    if (!window)
        return -1;
    // typeid on the dereferenced window gives its dynamic type, so a class derived from a page
    // does not match and gets -1.
    const std::type_index type(typeid(*window));
    for (int i = 0; i < count(); ++i) {
        if (kPages[i].type == type)
            return i;
    }
    return -1;
}

ui::Form* WizardPages::showFirst()
{
    return showPage(0);
}

ui::Form* WizardPages::showNext(const ui::Form* page)
{
    const int at = indexOf(page);
    // Example: from Frmintro6 at index 5, at + 1 is 6, which is not below count() of 6, so nothing
    // is shown and null is returned.
    if (at < 0 || at + 1 >= count())
        return nullptr;
    return showPage(at + 1);
}

ui::Form* WizardPages::finish()
{
    FrmSplash* splash = ui::form<FrmSplash>();
    splash->show();
    return splash;
}
