#pragma once
#include <QImage>

class QPainter;
class QPaintDevice;
class QRegion;
class QWidget;

namespace ui
{

// Repainting a small control through a painter costs more than its pixels (setting the
// painter up touches much that has gone cold between two echoes of the monitor). When a
// widget is painted straight into a plain image (the window's buffer: grabs and renderings
// go through a painter shared with them) at scale 1 in a 32-bit layout, with no painter open
// on it, its paint event may write the pixels itself. `redirected` and `shared` are what the
// widget's redirected() and sharedPainter() return. Null when a painter must be used.
//
// Below, `offset` is the offset redirected() gave: widget point p lands on p - offset of the
// image, and `region` is the paint event's, in the widget's coordinates.
QImage* plainPaintTarget(const QWidget* widget, QPaintDevice* redirected, const QPainter* shared);

// Copies `source` (opaque 32-bit pixels) into `target` at -offset, inside `region`.
void copyPixels(QImage& target, const QPoint& offset, const QImage& source, const QRegion& region);

// Blends `source` (premultiplied) over `target` at -offset, inside `region`, as the raster
// painter's source-over does. False when `target` has a layout this cannot blend into.
bool blendPixels(QImage& target, const QPoint& offset, const QImage& source, const QRegion& region);

} // namespace ui
