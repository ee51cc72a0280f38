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
    QImage grown(size(), QImage::Format_RGB32);
    paintBlank(grown);
    if (!m_image.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, m_image);
    }
    m_image = grown;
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
    if (m_image.size() != size())
        m_image = QImage(size(), QImage::Format_RGB32);
    paintBlank(m_image);
    m_x = 0;
    m_y = 0;
    update();
}

QColor PictureBox::pixel(int x, int y) const
{
    if (!m_image.valid(x, y))
        return {};
    return QColor(m_image.pixel(x, y));
}

void PictureBox::plot(int x, int y, QRgb colour)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = colour | 0xff000000u;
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

void PictureBox::lineTo(int x, int y)
{
    // Bresenham from the current position; the end pixel is left out.
    int x0 = m_x;
    int y0 = m_y;
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        plot(x0, y0, m_pen);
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
    w = std::min({w, source.m_image.width() - sx, m_image.width() - dx});
    h = std::min({h, source.m_image.height() - sy, m_image.height() - dy});
    if (w <= 0 || h <= 0)
        return;
    const std::size_t bytes = std::size_t(w) * sizeof(QRgb);
    if (&source == this && dy > sy) {
        for (int row = h - 1; row >= 0; --row)
            std::memmove(m_image.scanLine(dy + row) + dx * 4, m_image.constScanLine(sy + row) + sx * 4,
                         bytes);
    } else {
        for (int row = 0; row < h; ++row) {
            const uchar* from = source.m_image.constScanLine(sy + row) + sx * 4;
            std::memmove(m_image.scanLine(dy + row) + dx * 4, from, bytes);
        }
    }
    update(QRect(dx, dy, w, h));
}

void PictureBox::refresh()
{
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    // The graph shows a new segment of a few pixels at every echo: no painter for that.
    QPoint offset;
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

} // namespace ui
