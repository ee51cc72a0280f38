#pragma once
// What a control paints in its window, as the person sees it: the pixels that change when
// the control is hidden. Header only, for the tests that draw widgets.
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace testsupport
{

struct PaintedInk {
    QRect rect;           // bounding box of the changed pixels, in the window's coordinates
    int darkest = 255;    // the lowest grey level among them
    QColor darkestColour; // and its colour
    QColor mean;          // their average colour
    QColor core;          // the one that differs most from what lies under it

    bool isEmpty() const { return rect.isEmpty(); }
};

inline PaintedInk paintedInk(QWidget* control)
{
    QWidget* window = control->window();
    const bool shown = control->isVisibleTo(window);
    control->setVisible(true);
    const QImage with = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    control->setVisible(false);
    const QImage without = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    control->setVisible(shown);
    PaintedInk ink;
    qint64 r = 0, g = 0, b = 0, n = 0;
    int farthest = -1;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb p = with.pixel(x, y);
            if (p == without.pixel(x, y))
                continue;
            ink.rect |= QRect(x, y, 1, 1);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
            const QRgb under = without.pixel(x, y);
            const int d =
                qAbs(qRed(p) - qRed(under)) + qAbs(qGreen(p) - qGreen(under)) + qAbs(qBlue(p) - qBlue(under));
            if (d > farthest) {
                farthest = d;
                ink.core = QColor(p);
            }
            if (qGray(p) < ink.darkest) {
                ink.darkest = qGray(p);
                ink.darkestColour = QColor(p);
            }
        }
    }
    if (n > 0)
        ink.mean = QColor(int(r / n), int(g / n), int(b / n));
    return ink;
}

// The width the ink of a one-line text takes in a font (its side bearings left out).
inline int inkWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).tightBoundingRect(text).width();
}

// The ink is as wide as the whole text: the faintest edge pixels may blend into the
// background, a character cut off or painted over takes several pixels.
inline bool showsWholeText(const PaintedInk& ink, const QFont& font, const QString& text)
{
    return qAbs(ink.rect.width() - inkWidth(font, text)) <= 2;
}

} // namespace testsupport
