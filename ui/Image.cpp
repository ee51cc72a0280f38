/*
 * Implements the picture control and its button form. The control paints one pixmap at its corner
 * and turns Qt mouse events into Click and MouseMove signals carrying the handlers' numeric button
 * and shift codes. A pressed flag is set by a left press and cleared by a left release or by
 * disabling, so Click needs both a press and a release on the control.
 */
#include "ui/Image.h"

#include "ui/Cursors.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui
{

int mouseButtonState(Qt::MouseButtons buttons)
{
    // Example: left and middle held together give 1 | 4 = 5.
    int state = 0;
    if (buttons & Qt::LeftButton)
        state |= 1;
    if (buttons & Qt::RightButton)
        state |= 2;
    if (buttons & Qt::MiddleButton)
        state |= 4;
    return state;
}

int shiftState(Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= 1;
    if (modifiers & Qt::ControlModifier)
        state |= 2;
    if (modifiers & Qt::AltModifier)
        state |= 4;
    return state;
}

Image::Image(QWidget* parent) : QWidget(parent)
{
    // Tracking delivers moves made with no button down, which are the moves the hover handlers act
    // on.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

Image::Image(QWidget* parent, const QRect& place, const QPixmap& picture) : Image(parent)
{
    setGeometry(place);
    setPicture(picture);
}

void Image::setPicture(const QPixmap& picture)
{
    // Hover tables set the same picture again with every pointer move.
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    update();
}

void Image::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void Image::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void Image::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool click = event->button() == Qt::LeftButton && m_pressed && rect().contains(at);
    // Cleared only after the click is worked out, so a later release without a new press emits
    // nothing.
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (click && isEnabled())
        emit Click();
}

void Image::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click is no press: its release is no second Click.
}

void Image::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMove(mouseButtonState(event->buttons()), shiftState(event->modifiers()), at.x(), at.y());
}

void Image::changeEvent(QEvent* event)
{
    // A press cut short by disabling cannot become a Click once the control is enabled again.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_pressed = false;
    QWidget::changeEvent(event);
}

bool Image::event(QEvent* event)
{
    // Disabled, the control is not there for the pointer: its tool tip neither.
    if (event->type() == QEvent::ToolTip && !isEnabled()) {
        event->ignore();
        return false;
    }
    return QWidget::event(event);
}

ImageButton::ImageButton(QWidget* parent) : Image(parent)
{
    // Buttons show the pointing hand and start with an empty picture, so the painted skin shows
    // through.
    setCursor(pointingHandCursor());
}

ImageButton::ImageButton(QWidget* parent, const QRect& place, const QString& toolTip) : ImageButton(parent)
{
    setGeometry(place);
    if (!toolTip.isEmpty())
        setToolTip(toolTip);
}

} // namespace ui
