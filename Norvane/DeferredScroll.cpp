#include "Norvane/DeferredScroll.h"

#include "ui/PictureBox.h"

#include <algorithm>
#include <QEvent>

namespace
{
// Above this many steps with no shift (very dense graphs) the steps are drawn.
constexpr std::size_t kMaxPutOff = 4096;
} // namespace

DeferredScroll::DeferredScroll(ui::PictureBox& graph, ui::PictureBox& buffer)
    : QObject(&graph), m_graph(graph), m_buffer(buffer)
{
    // Whatever shows the graph again draws what was put off before it is painted.
    m_graph.installEventFilter(this);
}

bool DeferredScroll::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_graph && event->type() == QEvent::Paint && pending())
        flush();
    return false;
}

void DeferredScroll::apply(const Step& s)
{
    if (m_synced && canMoveInPlace(s)) {
        // The graph holds the buffer's pixels over the buffer's rows, so copying the graph into
        // the buffer is the buffer moving within itself, and the copy back is the graph moving
        // within itself plus the new segment: each picture moves its own pixels, which costs
        // only the columns brought in, and the graph is shown moved, not painted again.
        m_buffer.bitBlt(0, 0, s.width, s.height, m_buffer, s.shift, 0);
        m_buffer.setPenColor(QColor::fromRgb(s.pen));
        m_buffer.moveTo(s.x1, s.y1);
        const QRect segment = m_buffer.lineTo(s.x2, s.y2);
        m_graph.bitBlt(0, 0, s.width, s.height, m_graph, s.shift, 0);
        m_graph.bitBlt(segment.x(), segment.y(), segment.width(), segment.height(), m_buffer, segment.x(),
                       segment.y());
        return;
    }
    m_buffer.bitBlt(0, 0, s.width, s.height, m_graph, s.shift, 0);
    m_buffer.setPenColor(QColor::fromRgb(s.pen));
    m_buffer.moveTo(s.x1, s.y1);
    m_buffer.lineTo(s.x2, s.y2);
    m_graph.bitBlt(0, 0, m_graph.scaleWidth(), m_graph.scaleHeight(), m_buffer, 0, 0);
}

// The shape the arithmetic of flush() relies on: the copy takes the whole buffer but its
// right strip, the graph is as wide as the buffer and at least as high, and the segment
// stays left of the strip.
bool DeferredScroll::canPutOff(const Step& s) const
{
    const int bw = m_buffer.scaleWidth();
    const int bh = m_buffer.scaleHeight();
    return s.shift >= 0 && s.width + s.shift == bw && s.width > 0 && s.height == bh &&
           m_graph.scaleWidth() == bw && m_graph.scaleHeight() >= bh && std::max(s.x1, s.x2) < s.width;
}

// The step moves the whole width of both pictures, as wide as each other, and copies back no
// more rows than the graph has.
bool DeferredScroll::canMoveInPlace(const Step& s) const
{
    const int bw = m_buffer.scaleWidth();
    return s.shift > 0 && s.width > 0 && s.width + s.shift == bw && m_graph.scaleWidth() == bw &&
           s.height <= m_buffer.scaleHeight() && m_graph.scaleHeight() >= m_buffer.scaleHeight();
}

bool DeferredScroll::sameRun(const Step& s) const
{
    return s.shift == m_run.shift && s.width == m_run.width && s.height == m_run.height && s.x1 == m_run.x1 &&
           s.x2 == m_run.x2;
}

void DeferredScroll::scroll(const Step& step, bool putOff)
{
    if (pending() && (!putOff || !sameRun(step) || m_steps.size() >= kMaxPutOff))
        flush();
    if (!putOff || !m_synced || !canPutOff(step) || (pending() && !sameRun(step))) {
        apply(step);
        m_synced = true;
        m_run = step;
        return;
    }
    if (m_count == 0)
        m_run = step;
    ++m_count;
    m_steps.push_back({m_count, step.y1, step.y2, step.pen});
    // A segment moved left past column 0 can no longer be seen.
    if (step.shift > 0) {
        const int right = std::max(step.x1, step.x2);
        while (!m_steps.empty() && (m_count - m_steps.front().index) * step.shift > right)
            m_steps.pop_front();
    }
}

void DeferredScroll::flush()
{
    if (m_count == 0)
        return;
    const Step& r = m_run;
    const int bw = r.width;
    const int h = r.height;
    const std::int64_t moved = m_count * r.shift;

    // Column c ends up holding what was at c + moved, when that is left of the strip; further
    // right, each step brought in the strip again, so it repeats the strip's columns.
    const int kept = int(std::max<std::int64_t>(0, bw - moved));
    if (kept > 0 && moved > 0)
        m_buffer.bitBlt(0, 0, kept, h, m_buffer, int(moved), 0);
    for (int c = kept; c < bw;) {
        const std::int64_t v = c + moved;
        const int from = bw + int((v - bw) % r.shift);
        const int n = std::min(bw - c, bw + r.shift - from);
        m_buffer.bitBlt(c, 0, n, h, m_buffer, from, 0);
        c += n;
    }
    // The segments in order, each moved left by the steps that came after it.
    const Put* last = nullptr;
    for (const Put& p : m_steps) {
        const int back = int((m_count - p.index) * r.shift);
        m_buffer.setPenColor(QColor::fromRgb(p.pen));
        m_buffer.moveTo(r.x1 - back, p.y1);
        m_buffer.lineTo(r.x2 - back, p.y2);
        last = &p;
    }
    if (last) {
        m_buffer.setPenColor(QColor::fromRgb(last->pen));
        m_buffer.moveTo(r.x2, last->y2);
    }
    m_steps.clear();
    m_count = 0;
    m_graph.bitBlt(0, 0, m_graph.scaleWidth(), m_graph.scaleHeight(), m_buffer, 0, 0);
}

void DeferredScroll::settle()
{
    flush();
    m_synced = false;
}

void DeferredScroll::discard()
{
    m_steps.clear();
    m_count = 0;
    m_synced = false;
}
