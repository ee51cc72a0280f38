/*
 * A QFrame that takes the default font and can optionally set its geometry, a background colour
 * through the palette's Window role, and a plain box frame.
 */
#include "ui/Panel.h"

#include "ui/Fonts.h"

namespace ui
{

Panel::Panel(QWidget* parent) : QFrame(parent)
{
    setFont(defaultFont());
}

Panel::Panel(QWidget* parent, const QRect& place, const QColor& back) : Panel(parent)
{
    setGeometry(place);
    setBackColor(back);
}

void Panel::setBackColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    // Without automatic fill, the Window colour set above would never be painted.
    setAutoFillBackground(true);
}

void Panel::setBorder(bool on)
{
    setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
}

} // namespace ui
