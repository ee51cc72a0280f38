#pragma once
#include <QImage>
#include <QWidget>

namespace ui
{

// A picture box whose drawing is kept in a persistent image (shown at every repaint).
// Coordinates are pixels of the image: scaleWidth() x scaleHeight().
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);
    PictureBox(QWidget* parent, const QRect& place);

    int scaleWidth() const { return m_image.width(); }
    int scaleHeight() const { return m_image.height(); }
    const QImage& image() const { return m_image; }

    void setBackColor(const QColor& colour);
    QColor backColor() const { return m_back; }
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
    // out, and makes (x, y) the current position.
    void lineTo(int x, int y);
    // Copies a w x h block of `source` at (sx, sy) to (dx, dy) here, clipped to both images.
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

    QImage m_image;
    QImage m_picture;
    QColor m_back = Qt::white;
    QRgb m_pen = qRgb(0, 0, 0);
    int m_x = 0;
    int m_y = 0;
};

} // namespace ui
