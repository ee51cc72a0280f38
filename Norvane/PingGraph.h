#pragma once
#include <functional>
#include <optional>
#include <QObject>
#include <QRgb>

class DeferredScroll;
class QRect;
class QWidget;

namespace ui
{
class Label;
class PictureBox;
} // namespace ui

// The monitor's ping graph: one point per echo, left to right, and once the page is full the
// whole graph moves one step left for each new point. The curve is drawn on pctGraph; pctTmp,
// hidden under it, holds the clean background and is the buffer the scroll goes through.
class PingGraph : public QObject
{
public:
    // What the graph is drawn with. It is read at each use, as the options change it in place;
    // none while the window has no parameters loaded.
    struct Scale {
        qint32 NbPing = 0; // points on a page
        qint32 tMin = 0;   // ms at the bottom edge
        qint32 tMax = 0;   // ms at the top edge
    };
    using ScaleSource = std::function<std::optional<Scale>()>;

    // The pen of a point, by the outcome of its echo. The first point of a graph is always one
    // pixel in PenFailed's yellow.
    static constexpr QRgb PenValue = qRgb(255, 128, 128);
    static constexpr QRgb PenZero = qRgb(255, 0, 0);
    static constexpr QRgb PenFailed = qRgb(255, 255, 0);

    // A graph laid on its window later, by build(): it goes over the window's background,
    // which must be made first.
    PingGraph() = default;
    PingGraph(QWidget* window, const QRect& place, ScaleSource scale);

    // Makes the graph's pictures and scale labels on `window`, the graph at `place`.
    void build(QWidget* window, const QRect& place, ScaleSource scale);

    double StepX = 0;      // horizontal pixels per ping
    double MsScale = 0;    // vertical pixels per millisecond
    qint32 PointCount = 0; // index of the next point
    qint32 LastY = 0;      // vertical position of the last point

    // Computes StepX and MsScale from the scale and writes the scale labels.
    void InitParams();
    // Restarts the graph: point counter 0, the clean background shown again.
    void LoadPictures();
    // Plots `v` ms at PointCount, in the pen colour set on both pictures. `unseen`: nobody
    // can see the graph now, so a scroll may be put off until it shows again.
    void DrawPing(qint32 v, bool unseen);

    // The scroll of the full graph.
    DeferredScroll& scroll() { return *m_scroll; }

    // Controls.
    ui::PictureBox* pctGraph = nullptr;
    ui::PictureBox* pctTmp = nullptr;
    ui::Label* lblMs[2] = {nullptr, nullptr}; // "t Max (...)" at the top, "t Min (...)" at the bottom

private:
    void showValueUnderPointer(double y);

    ScaleSource m_scale;
    DeferredScroll* m_scroll = nullptr;
};
