/*
 * Paints the five rating pictures on a transparent 49 x 49 pixmap. Two helpers draw a sun (eight
 * rays, then a filled disc) and a cloud (a rounded base and two overlapping ellipses, merged into
 * one outline). imageMeteo picks their combination by name and adds heat waves or rain strokes by
 * hand.
 */
#include "Down/Meteo.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace
{

void soleil(QPainter& p, QPointF centre, qreal rayon, const QColor& coeur, const QColor& rayons)
{
    p.setPen(QPen(rayons, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // The eight rays are 45 degrees apart. For example, i = 2 gives a = pi/2, which points
        // straight down in screen coordinates, from 3 to 8 pixels outside the disc.
        const qreal a = i * M_PI / 4;
        p.drawLine(centre + QPointF(qCos(a), qSin(a)) * (rayon + 3),
                   centre + QPointF(qCos(a), qSin(a)) * (rayon + 8));
    }
    p.setPen(QPen(rayons.darker(120), 1));
    p.setBrush(coeur);
    p.drawEllipse(centre, rayon, rayon);
}

void nuage(QPainter& p, QRectF r, const QColor& couleur)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.45, r.width(), r.height() * 0.55),
                        r.height() * 0.27, r.height() * 0.27);
    path.addEllipse(
        QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.2, r.width() * 0.4, r.height() * 0.6));
    path.addEllipse(QRectF(r.left() + r.width() * 0.38, r.top(), r.width() * 0.48, r.height() * 0.8));
    p.setPen(QPen(couleur.darker(135), 1));
    p.setBrush(couleur);
    // simplified() merges the three overlapping shapes, so the darker outline runs only around the
    // cloud's outer edge and not through its inside.
    p.drawPath(path.simplified());
}

} // namespace

QPixmap imageMeteo(const QString& nom)
{
    QPixmap pix(49, 49);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Names are compared exactly, case included: "Soleil" is capitalised and the others are not.
    if (nom == QLatin1String("canicule")) {
        soleil(p, QPointF(24.5, 21), 11, QColor(230, 60, 20), QColor(255, 120, 0));
        p.setPen(QPen(QColor(230, 60, 20), 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) { // heat waves under the sun
            QPainterPath vague;
            const qreal x = 12 + i * 9;
            vague.moveTo(x, 47);
            vague.cubicTo(x + 4, 43, x - 2, 41, x + 2, 37);
            p.drawPath(vague);
        }
    } else if (nom == QLatin1String("Soleil")) {
        soleil(p, QPointF(24.5, 24.5), 12, QColor(255, 215, 0), QColor(255, 170, 0));
    } else if (nom == QLatin1String("nuageux")) {
        soleil(p, QPointF(18, 17), 9, QColor(255, 215, 0), QColor(255, 170, 0));
        nuage(p, QRectF(14, 20, 33, 22), QColor(245, 245, 250));
    } else if (nom == QLatin1String("nuage")) {
        nuage(p, QRectF(4, 10, 41, 28), QColor(170, 175, 185));
    } else if (nom == QLatin1String("pluie")) {
        nuage(p, QRectF(4, 4, 41, 26), QColor(120, 125, 140));
        p.setPen(QPen(QColor(40, 100, 220), 2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(12 + i * 8, 35), QPointF(9 + i * 8, 44));
    } else {
        // The painter is ended before the unused pixmap is dropped; an unknown name gives a null
        // QPixmap.
        p.end();
        return QPixmap();
    }
    p.end();
    return pix;
}
