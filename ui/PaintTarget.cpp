/*
 * Lets a widget's paint event skip QPainter and write 32-bit pixels straight into the image it is
 * redirected to. copyPixels and blendPixels share forEachRow, which clips each rectangle of the
 * paint region to both images and hands the matching row slices to a per-row operation. The target
 * they write into is meant to come from plainPaintTarget.
 */
#include "ui/PaintTarget.h"

#include <cstring>
#include <QRegion>
#include <QWidget>

namespace ui
{

QImage* plainPaintTarget(const QWidget* widget, QPaintDevice* redirected, const QPainter* shared)
{
    // A shared painter or a graphics effect means the drawing must go through a painter, and an
    // image that already has a painter active cannot be written under it.
    if (shared || widget->graphicsEffect() || !redirected || redirected->devType() != QInternal::Image ||
        redirected->paintingActive())
        return nullptr;
    auto* target = static_cast<QImage*>(redirected);
    const QImage::Format format = target->format();
    // The row code below treats each pixel as one quint32 at its own coordinate, which holds only
    // at scale 1 in these layouts.
    if (target->devicePixelRatio() != 1.0 ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    return target;
}

namespace
{

// x * a / 255 on each of the four bytes, rounded as the raster painter rounds.
inline quint32 byteMul(quint32 x, quint32 a)
{
    // Spreads the four bytes into 16-bit lanes (bytes 0 and 2 where they are, bytes 1 and 3 moved
    // up 24 bits), so that one 64-bit multiply scales all four without carries crossing lanes.
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    // Adding t/256 and 128 before the shift rounds x*a/255 exactly: for x=255 and a=128, t=32640,
    // and 32640+127+128 shifted right by 8 gives 128.
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

template <typename Row>
void forEachRow(QImage& target, const QPoint& offset, const QImage& source, const QRegion& region, Row row)
{
    // Source coordinates are widget coordinates, and the target pixel sits at p - offset; clipping
    // to this rectangle keeps every slice inside both images.
    const QRect bounds = target.rect().translated(offset) & source.rect();
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (const QRect& r : region) {
        const QRect c = r & bounds;
        if (c.isEmpty())
            continue;
        for (int y = c.top(); y <= c.bottom(); ++y)
            row(reinterpret_cast<quint32*>(bits + (y - offset.y()) * stride) + (c.left() - offset.x()),
                reinterpret_cast<const quint32*>(source.constScanLine(y)) + c.left(), c.width());
    }
}

} // namespace

void copyPixels(QImage& target, const QPoint& offset, const QImage& source, const QRegion& region)
{
    forEachRow(target, offset, source, region, [](quint32* to, const quint32* from, int n) {
        std::memcpy(to, from, std::size_t(n) * sizeof(quint32));
    });
}

bool blendPixels(QImage& target, const QPoint& offset, const QImage& source, const QRegion& region)
{
    // The blend adds premultiplied values, so a target that holds non-premultiplied ARGB32 returns
    // false and the caller paints with a painter instead.
    if (target.format() == QImage::Format_ARGB32 || source.format() != QImage::Format_ARGB32_Premultiplied ||
        source.devicePixelRatio() != 1.0)
        return false;
    forEachRow(target, offset, source, region, [](quint32* to, const quint32* from, int n) {
        for (int i = 0; i < n; ++i) {
            const quint32 s = from[i];
            // A fully opaque source replaces the pixel and a fully transparent one leaves it; any
            // other pixel gets s + d*(255-a)/255 on each byte, which is source-over on
            // premultiplied values.
            const quint32 alpha = s >> 24;
            if (alpha == 255)
                to[i] = s;
            else if (alpha != 0)
                to[i] = s + byteMul(to[i], 255 - alpha);
        }
    });
    return true;
}

} // namespace ui
