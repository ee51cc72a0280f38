/*
 * Draws the pointing hand once, on the first call, into a transparent 32 x 32 pixmap with
 * antialiasing, and returns that same cursor on every later call.
 */
#include "ui/Cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui
{

QCursor pointingHandCursor()
{
    static const QCursor cursor = [] {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath hand;
        // Index finger up to the hot spot, three folded fingers, thumb on the left.
        hand.moveTo(10.5, 3);
        hand.cubicTo(10.5, 0.5, 14.5, 0.5, 14.5, 3);
        hand.lineTo(14.5, 12);
        hand.cubicTo(14.5, 10, 18.5, 10, 18.5, 12.5);
        hand.cubicTo(18.5, 11, 22.5, 11, 22.5, 13.5);
        hand.cubicTo(22.5, 12.5, 26, 12.5, 26, 15);
        hand.lineTo(26, 22);
        hand.cubicTo(26, 26, 23.5, 29, 20, 29);
        hand.lineTo(14, 29);
        hand.cubicTo(11, 29, 9.5, 27, 8, 25);
        hand.lineTo(3.5, 18.5);
        hand.cubicTo(2, 16.5, 4.5, 14, 6.5, 15.5);
        hand.lineTo(10.5, 19);
        hand.closeSubpath();
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::white);
        p.drawPath(hand);
        p.setPen(QPen(Qt::black, 0.9));
        // Three short strokes from the knuckle tops down to y 17 part the folded fingers inside
        // the white outline.
        p.drawLine(QPointF(14.5, 12), QPointF(14.5, 17));
        p.drawLine(QPointF(18.5, 12.5), QPointF(18.5, 17));
        p.drawLine(QPointF(22.5, 13.5), QPointF(22.5, 17));
        p.end();
        // The index finger spans x 10.5 to 14.5 and its tip curve peaks near y 1.1, so (12, 1) is
        // the middle of the fingertip.
        return QCursor(pm, 12, 1);
    }();
    return cursor;
}

} // namespace ui
