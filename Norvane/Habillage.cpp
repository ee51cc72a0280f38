/*
 * Helpers that give the small skinned windows their common look. They build a skin layout with the
 * shared band height, a frame that sizes and centres the window under its skin picture, and title
 * and body labels in fixed colours and the default font.
 */
#include "Norvane/Habillage.h"

#include "ui/Fonts.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace Habillage
{

ui::SkinLayout skin(const QString& key, QSize size, std::vector<ui::SkinButton> buttons,
                    std::vector<ui::SkinField> fields)
{
    ui::SkinLayout look;
    look.key = key;
    look.size = size;
    // Every skin built here shares the 20-pixel title band.
    look.band = kBand;
    look.buttons = std::move(buttons);
    look.fields = std::move(fields);
    return look;
}

ui::Image* frame(ui::Form* form, const ui::SkinLayout& look, bool taskbarButton)
{
    form->setBorderStyle(ui::BorderStyle::None);
    form->setShowInTaskbar(taskbarButton);
    form->setStartPosition(ui::StartPosition::CenterScreen);
    form->setClientSize(look.size.width(), look.size.height());
    return new ui::Image(form, QRect(QPoint(0, 0), look.size), ui::skinPicture(look));
}

ui::Label* title(QWidget* parent, const QString& text, int width)
{
    // The title sits 2 pixels down and is 16 pixels high (kBand − 4), which leaves 2 pixels below
    // it inside the band.
    auto* label = new ui::Label(parent, QRect(0, 2, width, kBand - 4), text);
    label->setAlignment(Qt::AlignCenter);
    label->setForeColor(Qt::white);
    label->setTransparent(true);
    label->setFont(ui::defaultFont());
    return label;
}

ui::Label* text(QWidget* parent, const QRect& place, const QString& caption)
{
    auto* label = new ui::Label(parent, place, caption);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setForeColor(QColor(40, 40, 40));
    label->setTransparent(true);
    label->setFont(ui::defaultFont());
    return label;
}

} // namespace Habillage
