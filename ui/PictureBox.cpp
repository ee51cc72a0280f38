/*
 * Keeps a drawing in an RGB32 image that is a view into a store twice its width, so that shifting
 * the whole drawing left moves the view's origin instead of copying its pixels. Every write goes
 * through row(), which adds m_origin. setView must be called after m_store or m_origin changes, so
 * that m_image points at the right columns. A repaint copies the view straight into the window's
 * image when plainPaintTarget allows it, and otherwise draws it through a painter.
 */
#include "ui/PictureBox.h"

#include "ui/Image.h"
#include "ui/PaintTarget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <QMouseEvent>
#include <QPainter>

namespace ui
{

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // The paint event covers every pixel with the image, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::PictureBox(QWidget* parent, const QRect& place) : PictureBox(parent)
{
    setGeometry(place);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_image.size() == size())
        return;
    // Taken as a copy because allocate() replaces the store that m_image only points into.
    const QImage old = m_image.copy();
    allocate(size());
    QImage grown(size(), QImage::Format_RGB32);
    // The new area starts blank, and the old drawing lands at its top left, clipped when the box
    // shrinks: going from 100x50 to 120x50 keeps columns 0..99 and blanks 100..119.
    paintBlank(grown);
    if (!old.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, old);
    }
    // Rows are written through row() so that the pixels land in the store at m_origin, which
    // allocate() has set to 0.
    for (int y = 0; y < grown.height(); ++y)
        std::memcpy(row(y), grown.constScanLine(y), std::size_t(grown.width()) * sizeof(QRgb));
}

void PictureBox::allocate(const QSize& size)
{
    // The extra width lets the view slide up to one full drawing width before moveLeft() has to
    // compact. An empty size leaves both the store and the view null.
    m_store = size.isEmpty() ? QImage() : QImage(size.width() * 2, size.height(), QImage::Format_RGB32);
    m_origin = 0;
    setView();
}

void PictureBox::setView()
{
    if (m_store.isNull()) {
        m_image = QImage();
        return;
    }
    // The view takes the store's stride, so each of its rows begins m_origin pixels into the
    // matching store row.
    m_image = QImage(m_store.bits() + std::size_t(m_origin) * sizeof(QRgb), m_store.width() / 2,
                     m_store.height(), m_store.bytesPerLine(), QImage::Format_RGB32);
}

void PictureBox::paintBlank(QImage& image) const
{
    image.fill(m_back);
    if (!m_picture.isNull()) {
        QPainter p(&image);
        p.drawImage(0, 0, m_picture);
    }
}

void PictureBox::setBackColor(const QColor& colour)
{
    m_back = colour;
    cls();
}

void PictureBox::setPicture(const QImage& picture)
{
    m_picture = picture.convertToFormat(QImage::Format_RGB32);
    cls();
}

void PictureBox::cls()
{
    // Covers the case where the size changed without a resize event reaching the box, so the image
    // matches the widget before it is blanked.
    if (m_image.size() != size())
        allocate(size());
    if (!m_image.isNull()) {
        QImage blank(m_image.size(), QImage::Format_RGB32);
        paintBlank(blank);
        for (int y = 0; y < blank.height(); ++y)
            std::memcpy(row(y), blank.constScanLine(y), std::size_t(blank.width()) * sizeof(QRgb));
    }
    m_x = 0;
    m_y = 0;
    update();
}

QColor PictureBox::pixel(int x, int y) const
{
    // An out-of-range point gives an invalid QColor.
    if (!m_image.valid(x, y))
        return {};
    return QColor(m_image.pixel(x, y));
}

void PictureBox::plot(int x, int y, QRgb colour)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    // The alpha is forced to 255 so that stored pixels stay opaque, as copyPixels() expects.
    row(y)[x] = colour | 0xff000000u;
}

void PictureBox::setPixel(int x, int y, const QColor& colour)
{
    plot(x, y, colour.rgb());
}

void PictureBox::moveTo(int x, int y)
{
    m_x = x;
    m_y = y;
}

QRect PictureBox::lineTo(int x, int y)
{
    // Bresenham from the current position; the end pixel is left out.
    int x0 = m_x;
    int y0 = m_y;
    const int dx = std::abs(x - x0);
    // dy is negative, so err = dx + dy weighs both axes at once. From (0,0) to (3,1) this gives
    // dx=3, dy=-1, err=2, and the loop plots (0,0), (1,0) and (2,1), then stops on (3,1).
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    QRect drawn;
    const QRect bounds = m_image.rect();
    while (x0 != x || y0 != y) {
        // Points outside the image are skipped but the walk goes on, so a line that starts outside
        // still draws its visible part.
        if (bounds.contains(x0, y0)) {
            plot(x0, y0, m_pen);
            drawn |= QRect(x0, y0, 1, 1);
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    m_x = x;
    m_y = y;
    return drawn;
}

void PictureBox::bitBlt(int dx, int dy, int w, int h, const PictureBox& source, int sx, int sy)
{
    // Clip the block to both images.
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    // The block is then cut to what remains to the right of sx in the source and to the right of
    // dx here.
    w = std::min({w, source.m_image.width() - sx, m_image.width() - dx});
    h = std::min({h, source.m_image.height() - sy, m_image.height() - dy});
    if (w <= 0 || h <= 0)
        return;
    // The whole drawing moved left onto itself from its top row: the window on the store moves.
    if (&source == this && dx == 0 && dy == 0 && sy == 0 && sx > 0 && dx + w == m_image.width() - sx) {
        moveLeft(sx, h);
        showMoved(QRect(sx, 0, w, h), QPoint(-sx, 0));
        return;
    }
    const std::size_t bytes = std::size_t(w) * sizeof(QRgb);
    // When copying downward within this box, rows go from the bottom up so that no source row is
    // overwritten before it is read; memmove covers overlap inside a row.
    if (&source == this && dy > sy) {
        for (int r = h - 1; r >= 0; --r)
            std::memmove(row(dy + r) + dx, row(sy + r) + sx, bytes);
    } else {
        for (int r = 0; r < h; ++r) {
            // Four bytes per RGB32 pixel. The source's view already includes its own origin.
            const uchar* from = source.m_image.constScanLine(sy + r) + sx * 4;
            std::memmove(row(dy + r) + dx, from, bytes);
        }
    }
    update(QRect(dx, dy, w, h));
}

void PictureBox::moveLeft(int shift, int rows)
{
    const int w = m_image.width();
    const int h = m_image.height();
    // If the shifted view would run past the store's right edge, the drawing is first moved back
    // to store column 0: with width 100, a store of 200, origin 95 and shift 10, 95+10+100 exceeds
    // 200.
    if (m_origin + shift + w > m_store.width()) {
        for (int y = 0; y < h; ++y) {
            QRgb* r = reinterpret_cast<QRgb*>(m_store.scanLine(y));
            std::memmove(r, r + m_origin, std::size_t(w) * sizeof(QRgb));
        }
        m_origin = 0;
    }
    // row() still uses the old origin here, so r + w is the first column the view gains. Lower
    // rows are pushed right by shift so that they read the same once the origin moves.
    for (int y = 0; y < h; ++y) {
        QRgb* r = row(y);
        if (y < rows) // the columns brought in keep what the rightmost ones held
            std::memcpy(r + w, r + w - shift, std::size_t(shift) * sizeof(QRgb));
        else // rows below the block do not move
            std::memmove(r + shift, r, std::size_t(w) * sizeof(QRgb));
    }
    m_origin += shift;
    // The origin changed, so m_image must be pointed at it again.
    setView();
}

void PictureBox::showMoved(const QRect& from, const QPoint& by)
{
    if (!isVisible())
        return;
    // The pixels already on screen are moved too; what the move uncovers is painted again.
    const QRect area = from | from.translated(by);
    // scroll() moves the on-screen pixels and schedules a repaint of only what it uncovers.
    scroll(by.x(), by.y(), area);
    // Controls lying over the box moved with its pixels: paint them where they stand and where
    // their copy landed.
    for (QObject* o : children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        const QRect g = child->geometry();
        if (g.intersects(area))
            update((g | g.translated(by)) & area);
    }
}

void PictureBox::refresh()
{
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    // The graph shows a new segment of a few pixels at every echo: no painter for that.
    QPoint offset;
    // On the plain path only the region's rectangles are copied, with no painter set up.
    if (QImage* target = plainPaintTarget(this, redirected(&offset), sharedPainter())) {
        copyPixels(*target, offset, m_image, event->region());
        return;
    }
    QPainter p(this);
    p.drawImage(event->rect(), m_image, event->rect());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit MouseMove(mouseButtonState(event->buttons()), shiftState(event->modifiers()), float(at.x()),
                   float(at.y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Click fires only for a left-button release that ends over the box.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

} // namespace ui
