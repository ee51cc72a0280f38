#pragma once
#include <QImage>
#include <QWidget>

namespace ui
{

// A picture box whose drawing is kept in a persistent image (shown at every repaint).
// Coordinates are pixels of the image: scaleWidth() x scaleHeight().
//
// The image is a window on a wider store, so that moving the whole drawing left within itself
// (the scroll of a graph) moves the window instead of the pixels; on screen the pixels already
// shown are moved the same way and only what changed is painted.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);
    PictureBox(QWidget* parent, const QRect& place);

    int scaleWidth() const { return m_image.width(); }
    int scaleHeight() const { return m_image.height(); }
    // The drawing as it is now. It shares the box's pixels: copy() it to keep a state.
    const QImage& image() const { return m_image; }

    void setBackColor(const QColor& colour);
    // The background picture: what cls() puts back.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    // Erases the drawing: the background picture, else the background colour.
    void cls();

    QColor penColor() const { return m_pen; }
    void setPenColor(const QColor& colour) { m_pen = colour.rgb(); }
    QColor pixel(int x, int y) const;
    void setPixel(int x, int y, const QColor& colour);
    int currentX() const { return m_x; }
    int currentY() const { return m_y; }
    void moveTo(int x, int y);
    // Draws from the current position to (x, y) in the pen colour, leaving the end pixel
    // out, and makes (x, y) the current position. Returns the bounds of the pixels drawn.
    // Neither this nor setPixel() shows anything: the caller updates what it wants shown.
    QRect lineTo(int x, int y);
    // Copies a w x h block of `source` at (sx, sy) to (dx, dy) here, clipped to both images,
    // and shows it.
    void bitBlt(int dx, int dy, int w, int h, const PictureBox& source, int sx, int sy);
    // Shows the drawing now.
    void refresh();

signals:
    void MouseMove(int button, int shift, float x, float y);
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void plot(int x, int y, QRgb colour);
    // The background colour, then the background picture over it.
    void paintBlank(QImage& image) const;
    QRgb* row(int y) { return reinterpret_cast<QRgb*>(m_store.scanLine(y)) + m_origin; }
    // A new store for `size`, the drawing at its left edge.
    void allocate(const QSize& size);
    void setView();
    // The whole drawing moved `shift` columns left over its first `rows` rows, the rightmost
    // `shift` columns and the other rows keeping their pixels, as a block copy onto itself.
    void moveLeft(int shift, int rows);
    // Shows a block moved within this box: the pixels on screen are moved along.
    void showMoved(const QRect& from, const QPoint& by);

    QImage m_store;   // twice as wide as the drawing
    int m_origin = 0; // store column of the drawing's column 0
    QImage m_image;   // the drawing: a view of the store
    QImage m_picture;
    QColor m_back = Qt::white;
    QRgb m_pen = qRgb(0, 0, 0);
    int m_x = 0;
    int m_y = 0;
};

} // namespace ui
