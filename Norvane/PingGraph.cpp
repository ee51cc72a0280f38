#include "Norvane/PingGraph.h"

#include "Norvane/DeferredScroll.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"

#include <algorithm>
#include <cmath>
#include <QCursor>
#include <QFontMetrics>
#include <QImage>
#include <QToolTip>

namespace
{

// Graph coordinates: rounded halves to even, kept within a range any drawing call takes.
qint32 roundCoord(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<qint32>(std::nearbyint(std::clamp(v, -32768.0, 32767.0)));
}

qint32 roundInt32(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<qint32>(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The buffer is one row shorter than the graph: the graph's last row never scrolls.
constexpr int kBufferHeight = 160;
constexpr int kDefaultNbPing = 200;
constexpr double kDefaultSpan = 240.0;

// The grid's lines, and the scale labels written over them.
const QColor kGridColour(0, 66, 128);

// The graph's background: white, with a line every 20 rows and one on the last row.
QImage graphBackground(int width)
{
    QImage img(width, kBufferHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QRgb line = kGridColour.rgb();
    for (int row : {0, 20, 40, 60, 80, 100, 120, 140, 159})
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, row, line);
    return img;
}

} // namespace

PingGraph::PingGraph(QWidget* window, const QRect& place, ScaleSource scale)
{
    build(window, place, std::move(scale));
}

void PingGraph::build(QWidget* window, const QRect& place, ScaleSource scale)
{
    m_scale = std::move(scale);

    // The buffer lies hidden under the graph and holds its background picture.
    pctTmp = new ui::PictureBox(window, QRect(place.topLeft(), QSize(place.width(), kBufferHeight)));
    pctTmp->setObjectName(QStringLiteral("pctTmp"));
    pctTmp->setPicture(graphBackground(place.width()));
    pctTmp->hide();
    pctGraph = new ui::PictureBox(window, place);
    pctGraph->setObjectName(QStringLiteral("pctGraph"));
    connect(pctGraph, &ui::PictureBox::MouseMove, this,
            [this](int, int, float, float y) { showValueUnderPointer(y); });

    // The window's font; the labels are as high as its lines, in the graph's corners.
    const QFont font = ui::defaultFont();
    const int lineHeight = QFontMetrics(font).height();
    lblMs[0] = new ui::Label(pctGraph, QRect(3, 2, 120, lineHeight));
    lblMs[1] = new ui::Label(pctGraph, QRect(3, place.height() - lineHeight - 2, 120, lineHeight));
    for (ui::Label* l : lblMs) {
        l->setTransparent(true);
        l->setFont(font);
        l->setForeColor(kGridColour);
        l->setAttribute(Qt::WA_TransparentForMouseEvents); // the graph's tool tip reads the moves
    }
    lblMs[0]->setObjectName(QStringLiteral("lblMs0"));
    lblMs[1]->setObjectName(QStringLiteral("lblMs1"));

    m_scroll = new DeferredScroll(*pctGraph, *pctTmp);
}

void PingGraph::DrawPing(qint32 v, bool unseen)
{
    const std::optional<Scale> scale = m_scale();
    if (!scale)
        return;
    const int H = pctGraph->scaleHeight();
    const qint32 nbPing = scale->NbPing > 0 ? scale->NbPing : kDefaultNbPing;
    const qint32 x = roundCoord(PointCount * StepX);
    qint32 y = roundCoord(H - (double(v) - double(scale->tMin)) * MsScale);
    if (y >= H)
        y = roundCoord(H - 2.0);

    if (PointCount < nbPing - 1)
        m_scroll->settle();
    if (PointCount == 0) {
        pctGraph->setPixel(x, y, QColor::fromRgb(PenFailed));
        pctGraph->moveTo(x, y);
        pctGraph->repaint(QRect(x, y, 1, 1));
    } else if (PointCount < nbPing - 1) {
        // Only the pixels drawn are shown again. They never include the segment's end, so
        // the next echo's segment meets none of them: on X the window's shared buffer is then
        // rewritten where the server has nothing left to read and needs no round trip first.
        // Painted now rather than asked for: a posted request would wake the event loop again.
        pctGraph->repaint(pctGraph->lineTo(x, y));
        LastY = y;
    } else {
        // Full: shift everything one step left through the buffer, then draw the new segment.
        const int Wt = pctTmp->scaleWidth();
        const int Ht = pctTmp->scaleHeight();
        DeferredScroll::Step step;
        step.shift = roundCoord(StepX);
        step.width = roundCoord(Wt - StepX);
        step.height = roundCoord(Ht);
        step.x1 = roundCoord(x - 2 * StepX - 1);
        step.y1 = LastY;
        step.x2 = roundCoord(x - StepX);
        step.y2 = y;
        step.pen = pctTmp->penColor().rgb();
        // Nobody sees the graph while the window sits in the notification area: the scroll is
        // drawn when it shows again, pixel for pixel as if drawn now.
        // Shown, the graph's pixels on screen are moved with it and only the new columns and
        // the segment are painted.
        m_scroll->scroll(step, unseen);
        LastY = y;
        PointCount = nbPing - 2;
    }
}

void PingGraph::InitParams()
{
    const std::optional<Scale> scale = m_scale();
    if (!scale)
        return;
    const int W = pctGraph->scaleWidth();
    const int H = pctGraph->scaleHeight();
    // No pings per page or an empty range would divide by zero: the defaults keep the graph usable.
    const qint32 nbPing = scale->NbPing > 0 ? scale->NbPing : kDefaultNbPing;
    double span = double(scale->tMax) - double(scale->tMin);
    if (span == 0)
        span = kDefaultSpan;
    StepX = double(W) / nbPing;
    MsScale = double(H) / span;
    lblMs[0]->setCaption(QStringLiteral("t Max (%1 ms)").arg(scale->tMax));
    lblMs[1]->setCaption(QStringLiteral("t Min (%1 ms)").arg(scale->tMin));
}

void PingGraph::LoadPictures()
{
    PointCount = 0;
    // Both pictures go back to the clean background: nothing of the old curve stays.
    m_scroll->discard();
    pctTmp->cls();
    pctGraph->setPicture(pctTmp->picture());
    pctGraph->refresh();
}

void PingGraph::showValueUnderPointer(double y)
{
    const std::optional<Scale> scale = m_scale();
    if (!scale || MsScale == 0)
        return;
    const float H = float(pctGraph->scaleHeight());
    const float py = float(y);
    const double value = (double(H) - double(py)) / MsScale + scale->tMin;
    const QString tip = QString::number(roundInt32(value)) + QStringLiteral(" ms");
    pctGraph->setToolTip(tip);
    // A tip already shown follows the pointer instead of keeping the value where it opened.
    if (QToolTip::isVisible() && pctGraph->underMouse())
        QToolTip::showText(QCursor::pos(), tip, pctGraph);
}
