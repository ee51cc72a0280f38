#pragma once
// The ping graph on a window of its own, as the main window lays it out: 350 x 161 pixels,
// its buffer one row shorter under it, drawn with a scale the test sets.
#include "Norvane/PingGraph.h"
#include "ui/PictureBox.h"

#include <optional>
#include <QRect>
#include <QWidget>

namespace monitortest
{

struct GraphFixture {
    QWidget window;
    PingGraph::Scale scale{200, 0, 240};
    PingGraph graph{&window, QRect(0, 0, 350, 161), [this] { return std::optional(scale); }};

    // As the window's load does it.
    GraphFixture()
    {
        graph.LoadPictures();
        graph.InitParams();
    }

    // One pass of the cycle, as it draws: the pen on both pictures, the point, the next index.
    void plot(qint32 v, QRgb pen)
    {
        graph.pctTmp->setPenColor(QColor::fromRgb(pen));
        graph.pctGraph->setPenColor(QColor::fromRgb(pen));
        graph.DrawPing(v, false);
        ++graph.PointCount;
    }
};

} // namespace monitortest
