#pragma once
#include <cstdint>
#include <deque>
#include <QObject>
#include <QRgb>

namespace ui
{
class PictureBox;
}

// The scroll of the full graph, drawn at once or, while nobody can see the graph, put off
// and drawn in one go when it is next shown. Drawing it later gives the same pixels as
// drawing every step: a step moves the graph left by `shift` columns through the buffer,
// whose right strip stays as it is, and draws one segment on the buffer; over many steps
// each column of the result comes from one known column, and the segments keep their order.
class DeferredScroll : public QObject
{
public:
    // One scroll step: copy the graph from column `shift` into the buffer (`width` x `height`
    // pixels), draw (x1, y1)-(x2, y2) on the buffer in `pen`, copy the buffer back whole.
    struct Step {
        int shift = 0;
        int width = 0;
        int height = 0;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        QRgb pen = 0;
    };

    DeferredScroll(ui::PictureBox& graph, ui::PictureBox& buffer);

    void scroll(const Step& step, bool putOff);
    // Draws the steps put off.
    void flush();
    // Something else is drawn on the graph or the buffer: draw what was put off first.
    void settle();
    // The graph was erased: what was put off is gone with it.
    void discard();
    bool pending() const { return !m_steps.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Put {
        std::int64_t index;
        int y1, y2;
        QRgb pen;
    };
    void apply(const Step& step);
    bool canPutOff(const Step& step) const;
    bool canMoveInPlace(const Step& step) const;
    bool sameRun(const Step& step) const;

    ui::PictureBox& m_graph;
    ui::PictureBox& m_buffer;
    // Graph and buffer hold the same pixels where the buffer copies back to the graph.
    bool m_synced = false;
    Step m_run;               // the step every put-off step shares but its y and pen
    std::int64_t m_count = 0; // steps put off since the last drawing
    std::deque<Put> m_steps;  // those of them whose segment can still be seen
};
