/*
 * Draws a white bar filled with a vertical gradient in proportion to m_value out of m_max. Both
 * setters clamp so that 0 <= value <= max always holds, and each one schedules a repaint.
 */
#include "ui/ProgressBar.h"

#include <QPainter>

namespace ui
{

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {}

ProgressBar::ProgressBar(QWidget* parent, const QRect& place) : ProgressBar(parent)
{
    setGeometry(place);
}

void ProgressBar::setMax(int max)
{
    m_max = qMax(0, max);
    m_value = qBound(0, m_value, m_max);
    update();
}

void ProgressBar::setValue(int value)
{
    m_value = qBound(0, value, m_max);
    update();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), Qt::white);
    if (m_max > 0 && m_value > 0) {
        // The qint64 keeps the product from overflowing. In a bar 102 wide the fill spans 100
        // pixels, so a value of 30 out of 120 fills 25.
        const int w = int(qint64(r.width() - 1) * m_value / m_max);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, m_fill.lighter(130));
        g.setColorAt(1, m_fill);
        p.fillRect(QRect(1, 1, w, r.height() - 1), g);
    }
    p.setPen(QColor(136, 156, 184));
    p.drawRect(r);
}

} // namespace ui
