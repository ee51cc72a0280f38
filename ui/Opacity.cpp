/*
 * Keeps a window's layered flag and requested alpha as dynamic properties on its top-level window,
 * so the alpha is remembered even when it has no visible effect. setLayered and setLayeredAlpha
 * each apply the opacity once both the flag and an alpha are present, so calling them in either
 * order ends with the same opacity.
 */
#include "ui/Opacity.h"

#include <QVariant>
#include <QWidget>

namespace ui
{

namespace
{
constexpr char kLayered[] = "norvaneLayered";
constexpr char kAlpha[] = "norvaneAlpha";
} // namespace

void setLayered(QWidget* window)
{
    if (!window)
        return;
    // State always goes on the top-level window, so a call made with any child widget reads and
    // writes the same properties.
    window = window->window();
    window->setProperty(kLayered, true);
    if (const auto alpha = layeredAlpha(window))
        window->setWindowOpacity(*alpha / 255.0);
}

bool isLayered(const QWidget* window)
{
    return window && window->window()->property(kLayered).toBool();
}

void setLayeredAlpha(QWidget* window, quint8 alpha)
{
    if (!window)
        return;
    window = window->window();
    window->setProperty(kAlpha, int(alpha));
    // Without the layered style the opacity call has no visible effect.
    if (isLayered(window))
        window->setWindowOpacity(alpha / 255.0);
}

std::optional<quint8> layeredAlpha(const QWidget* window)
{
    if (!window)
        return std::nullopt;
    const QVariant v = window->window()->property(kAlpha);
    if (!v.isValid())
        return std::nullopt;
    // Only setLayeredAlpha stores this property, always within 0..255, so the cast loses nothing.
    return quint8(v.toInt());
}

} // namespace ui
