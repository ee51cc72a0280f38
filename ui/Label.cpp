#include "ui/Label.h"

#include "ui/Fonts.h"
#include "ui/Image.h"

#include <QMouseEvent>

namespace ui
{

Label::Label(QWidget* parent) : QLabel(parent)
{
    setFont(defaultFont());
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
}

Label::Label(QWidget* parent, const QRect& place, const QString& caption) : Label(parent)
{
    setGeometry(place);
    setText(caption);
}

void Label::setCaption(const QString& caption)
{
    setText(caption);
    fitText();
}

void Label::setForeColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Disabled, QPalette::WindowText, colour.lighter(160));
    setPalette(p);
}

QColor Label::foreColor() const
{
    return palette().color(QPalette::WindowText);
}

void Label::setBackColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    setAutoFillBackground(true);
}

void Label::setTransparent(bool on)
{
    setAutoFillBackground(!on);
}

void Label::setBold(bool on)
{
    QFont f = font();
    f.setBold(on);
    setFont(f);
    fitText();
}

void Label::setPointSize(qreal size)
{
    QFont f = font();
    f.setPointSizeF(size);
    setFont(f);
    fitText();
}

void Label::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        setWordWrap(false);
    fitText();
}

void Label::fitText()
{
    if (m_autoSize)
        resize(sizeHint());
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

void Label::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    emit MouseMove(mouseButtonState(event->buttons()), shiftState(event->modifiers()), at.x(), at.y());
}

} // namespace ui
