#include "ui/CheckBox.h"

#include "ui/Fonts.h"

namespace ui
{

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent)
{
    setFont(defaultFont());
    connect(this, &QCheckBox::toggled, this, [this] { emit Click(); });
}

CheckBox::CheckBox(QWidget* parent, const QRect& place, const QString& caption) : CheckBox(parent)
{
    setGeometry(place);
    setText(caption);
}

void CheckBox::setBackColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    setPalette(p);
    setAutoFillBackground(true);
}

void CheckBox::setForeColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

} // namespace ui
