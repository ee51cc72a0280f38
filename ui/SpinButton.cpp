/*
 * Implements a two-arrow spin control. A left press on the upper or lower half steps the value
 * once, then a repeating timer keeps stepping while the button is held: the first timeout comes
 * after 400 ms, later ones every 50 ms. m_pressed records which half is held, and both painting
 * and the timer read it; a release clears it and stops the timer. Every value change goes through
 * setValue, which emits Change only when the value really differs.
 */
#include "ui/SpinButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace ui
{

SpinButton::SpinButton(QWidget* parent) : QWidget(parent)
{
    m_repeat.setSingleShot(false);
    connect(&m_repeat, &QTimer::timeout, this, &SpinButton::repeat);
}

SpinButton::SpinButton(QWidget* parent, const QRect& place, int min, int max, int step, int startValue)
    : SpinButton(parent)
{
    setGeometry(place);
    m_min = min;
    m_max = max;
    m_step = step;
    m_value = startValue;
}

void SpinButton::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit Change();
}

void SpinButton::setBackColor(const QColor& colour)
{
    m_back = colour;
    update();
}

void SpinButton::spinUp()
{
    // A handler for Change may delete this widget. The QPointer notices that, so SpinUp is never
    // emitted from a destroyed object.
    QPointer<SpinButton> self(this);
    // Stepping happens only below the maximum, and the result is clamped to it: with max 100, step
    // 7 and value 98, the value becomes 100.
    if (m_value < m_max)
        setValue(qMin(m_max, m_value + m_step));
    if (self)
        emit SpinUp();
}

void SpinButton::spinDown()
{
    QPointer<SpinButton> self(this);
    if (m_value > m_min)
        setValue(qMax(m_min, m_value - m_step));
    if (self)
        emit SpinDown();
}

void SpinButton::repeat()
{
    // The first timeout arrives after the 400 ms start delay; from here on the interval is 50 ms.
    m_repeat.setInterval(50);
    if (m_pressed > 0)
        spinUp();
    else if (m_pressed < 0)
        spinDown();
}

void SpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The upper half raises the value. On a 20-pixel-high widget, y 9.5 counts as upper and y 10
    // as lower.
    m_pressed = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
    m_repeat.start(400);
    QPointer<SpinButton> self(this);
    if (m_pressed > 0)
        spinUp();
    else
        spinDown();
    // If a handler hid the widget during the first step, the repeat is stopped here instead of
    // waiting for a release.
    if (self && !isVisible())
        m_repeat.stop();
}

void SpinButton::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = 0;
    m_repeat.stop();
    update();
}

void SpinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    // With an odd height, the lower arrow gets the extra pixel: 21 gives halves of 10 and 11.
    const int half = h / 2;
    for (int part = 0; part < 2; ++part) {
        const QRect r = part == 0 ? QRect(0, 0, w, half) : QRect(0, half, w, h - half);
        const bool down = (part == 0 && m_pressed > 0) || (part == 1 && m_pressed < 0);
        p.fillRect(r, down ? m_back.darker(115) : m_back);
        // A held half swaps its light and dark edges, so it looks pressed in while the other half
        // stays raised.
        p.setPen(down ? m_back.darker(160) : QColor(255, 255, 255));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(down ? QColor(255, 255, 255) : m_back.darker(160));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // The arrow.
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(r).center();
        // The arrow scales with the shorter side of its half. Its width is 2.6 times s and its
        // height 1.4 times s.
        const qreal s = qMin(w, r.height()) * 0.22;
        QPainterPath tri;
        if (part == 0) {
            tri.moveTo(c.x() - s * 1.3, c.y() + s * 0.7);
            tri.lineTo(c.x() + s * 1.3, c.y() + s * 0.7);
            tri.lineTo(c.x(), c.y() - s * 0.7);
        } else {
            tri.moveTo(c.x() - s * 1.3, c.y() - s * 0.7);
            tri.lineTo(c.x() + s * 1.3, c.y() - s * 0.7);
            tri.lineTo(c.x(), c.y() + s * 0.7);
        }
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? QColor(0, 0, 0) : QColor(128, 128, 128));
        p.drawPath(tri);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

} // namespace ui
