#pragma once
#include "ui/Skin.h"

#include <QRect>
#include <QString>

class QWidget;
namespace ui
{
class Form;
class Image;
class Label;
} // namespace ui

// The frame shared by the monitor's small skinned windows (wizard pages, notices): a
// borderless window covered by its skin picture, a white title in the band across the top,
// text labels; the image buttons over its painted buttons come from ui::buttonOver.
namespace Habillage
{

constexpr int kBand = 20;

// A skin of the given size with the title band and the painted buttons.
ui::SkinLayout skin(const QString& key, QSize size, std::vector<ui::SkinButton> buttons,
                    std::vector<ui::SkinField> fields = {});

// Makes `form` borderless, centred, of the skin's size, and lays the skin picture under
// everything. Returns the skin image (`Image1` of most windows).
ui::Image* frame(ui::Form* form, const ui::SkinLayout& look, bool taskbarButton);

// The white title centred in the band.
ui::Label* title(QWidget* parent, const QString& text, int width);

// A text label on the body: dark text, transparent background, wrapping.
ui::Label* text(QWidget* parent, const QRect& place, const QString& caption);

} // namespace Habillage
