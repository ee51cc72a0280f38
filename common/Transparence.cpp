/*
 * Applies window translucency from the settings. A window may be marked layered, and its opacity
 * always follows the stored visibility percentage, turned into an alpha with halves rounded to
 * even.
 */
#include "common/Transparence.h"

#include "common/Ini.h"
#include "common/OS.h"
#include "common/SettingValue.h"
#include "ui/Opacity.h"

#include <cmath>

void ActiveTransparence(QWidget* window)
{
    ui::setLayered(window);
}

int alphaForPercent(quint8 percent)
{
    // Out-of-range percentages are pulled into 25..100, so 0 or 10 act as 25: 25 * 2.55 = 63.75,
    // which rounds to 64.
    const quint8 clamped = percent < 25 ? 25 : (percent > 100 ? 100 : percent);
    // The double nearest 2.55 lies just below it, so 50 and 90 round down; exact halves
    // (30, 70) go to the even neighbour.
    const double product = double(clamped) * 2.55;
    const double floor = std::floor(product);
    const double fraction = product - floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0))
        return int(floor) + 1;
    return int(floor);
}

void ChangeVisibilité(QWidget* window, quint8 lbTauxVisibilite)
{
    ui::setLayeredAlpha(window, quint8(alphaForPercent(lbTauxVisibilite)));
}

bool osOffersTransparency(const QString& os)
{
    // Codes 5 and 6: the two NT 5 systems.
    return os == osVersionName(5) || os == osVersionName(6);
}

void applyLoadTransparency(QWidget* window, bool needsNt5)
{
    bool layered = false;
    if (needsNt5) {
        if (osOffersTransparency(IniLit(settings::General::OS)))
            layered = settingIsOne(IniLit(settings::General::Transparence));
    } else {
        layered = settingIsOne(IniLit(settings::General::Transparence));
    }
    if (layered)
        ActiveTransparence(window);
    // Opacity is set whether or not the window was made layered, and text that does not convert
    // falls back to the key's default.
    ChangeVisibilité(window, settingVisibility(IniLit(settings::General::Visibilité)));
}
