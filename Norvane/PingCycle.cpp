#include "Norvane/PingCycle.h"

#include "Norvane/mPing.h"
#include "Norvane/PingGraph.h"
#include "platform/Clock.h"
#include "ui/Events.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"

#include <algorithm>
#include <cstdint>
#include <QColor>

namespace
{

// The number a value label shows. The cycle writes them as plain decimals, read back with
// every echo: those are read directly, anything else as a floating-point text.
double captionNumber(const QString& caption)
{
    const qsizetype n = caption.size();
    if (n == 0 || n > 9)
        return caption.toDouble();
    qint32 v = 0;
    for (const QChar c : caption) {
        if (c < u'0' || c > u'9')
            return caption.toDouble();
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

} // namespace

QString PingCycle::minimumAtStart()
{
    return QStringLiteral("999");
}

QString PingCycle::maximumAtStart()
{
    return QStringLiteral("0");
}

void PingCycle::attach(const Labels& labels, PingGraph& graph, DelaySource delay, UnseenSource unseen)
{
    m_labels = labels;
    m_graph = &graph;
    m_delay = std::move(delay);
    m_unseen = std::move(unseen);
}

void PingCycle::stop()
{
    bStop = true;
}

void PingCycle::resume()
{
    if (!bStop)
        return;
    bStop = false;
    PingLoop();
}

void PingCycle::resetMinMax() const
{
    m_labels.minimum->setCaption(minimumAtStart());
    m_labels.maximum->setCaption(maximumAtStart());
}

PingCycle::Point PingCycle::showEcho(const QString& result, const Labels& labels)
{
    if (!result.contains(QLatin1String("ms")))
        return {0, PingGraph::PenFailed};
    const qint32 v = result.left(result.size() - 3).trimmed().toInt();
    labels.current->setCaption(QString::number(v));
    if (captionNumber(labels.minimum->caption()) > v && v != 0)
        labels.minimum->setCaption(QString::number(v));
    if (captionNumber(labels.maximum->caption()) < v)
        labels.maximum->setCaption(QString::number(v));
    return {v, v != 0 ? PingGraph::PenValue : PingGraph::PenZero};
}

void PingCycle::PingLoop()
{
    if (bRunning) {
        m_restartCycle = true;
        return;
    }
    bRunning = true;
    // Windows closed while the cycle runs are released in its wait, not when it ends.
    const ui::ReleaseScope releaseClosedWindows;
    do {
        m_restartCycle = false;
        resetMinMax();
        runPasses();
    } while (m_restartCycle && !bStop && m_delay());
    m_restartCycle = false;
    bRunning = false;
}

void PingCycle::runPasses()
{
    while (!bStop && !m_restartCycle && m_delay()) {
        const QString result = pingHost(mPing::kCycleEchoSize, mPing::kCycleEchoTtl);
        const Point point = showEcho(result, m_labels);
        const QColor pen(point.pen);
        m_graph->pctTmp->setPenColor(pen);
        m_graph->pctGraph->setPenColor(pen);
        m_graph->DrawPing(point.value, m_unseen());
        ++m_graph->PointCount;

        // No parameters any more: nothing to wait for.
        const std::optional<qint32> delay = m_delay();
        if (!delay)
            return;
        // Tick differences, not ticks, are compared: the count passing 2^31 or wrapping at
        // 2^32 neither ends the wait early nor stalls it.
        const std::uint32_t start = platform::tickCount();
        const std::uint32_t deadline = start + static_cast<std::uint32_t>(std::max<qint32>(0, *delay));
        for (;;) {
            const std::int32_t left =
                std::max<std::int32_t>(0, static_cast<std::int32_t>(deadline - platform::tickCount()));
            if (ui::waitFor(left, [this] { return bStop || m_restartCycle; }))
                return;
            if (static_cast<std::int32_t>(deadline - platform::tickCount()) <= 0)
                break;
        }
    }
}
