// The full graph's scroll, put off while hidden and drawn in one go later, against the same
// steps drawn one by one: the same pixels in the graph and in its buffer.
#include "GraphFixture.h"
#include "Norvane/DeferredScroll.h"
#include "ui/PictureBox.h"

#include <cmath>
#include <QApplication>
#include <QRandomGenerator>
#include <QtTest>

namespace
{

// Rounds half-way values to the even neighbour under the default rounding mode, so 2.5 becomes 2
// and 3.5 becomes 4, which the rows at 140 and 100 pings rely on.
int roundCoord(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

class TstDeferredScroll : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsEveryStepDrawn_data();
    void samePixelsAsEveryStepDrawn();
};

void TstDeferredScroll::samePixelsAsEveryStepDrawn_data()
{
    // nbPing sets the horizontal step as 350 / nbPing, steps is the number of scroll steps, and
    // shownEvery picks which steps the deferred graph must draw at once.
    QTest::addColumn<int>("nbPing");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("shownEvery"); // 0: hidden all along
    QTest::newRow("200 pings, a few steps") << 200 << 5 << 0;
    QTest::newRow("200 pings, the graph moved further than its width") << 200 << 900 << 0;
    QTest::newRow("200 pings, shown now and then") << 200 << 700 << 97;
    QTest::newRow("140 pings, step 2.5 rounds down") << 140 << 400 << 0;
    QTest::newRow("100 pings, step 3.5 rounds up") << 100 << 400 << 0;
    QTest::newRow("350 pings, step 1") << 350 << 600 << 0;
    QTest::newRow("700 pings, the segment at the right edge: drawn at once") << 700 << 300 << 0;
    QTest::newRow("1000 pings, step 0.35: drawn at once") << 1000 << 5000 << 0;
    QTest::newRow("7 pings, wide steps") << 7 << 50 << 0;
    QTest::newRow("2 pings, the segment reaches past the left edge") << 2 << 30 << 0;
    QTest::newRow("one step") << 200 << 1 << 0;
}

void TstDeferredScroll::samePixelsAsEveryStepDrawn()
{
    QFETCH(int, nbPing);
    QFETCH(int, steps);
    QFETCH(int, shownEvery);
    monitortest::GraphFixture drawn, later;
    // The graph's 350 pixels spread over nbPing points: 200 pings give 1.75, 140 give 2.5, 100
    // give 3.5, and 1000 give 0.35, whose shift rounds to 0.
    const double stepX = 350.0 / nbPing;
    // Maps a value onto the 161 rows of the graph, 240 units spanning the whole height.
    const double msScale = 161.0 / 240.0;
    // A curve to start from, drawn on the graph alone, as the filling phase leaves it.
    for (monitortest::GraphFixture* g : {&drawn, &later}) {
        g->graph.pctGraph->setPenColor(QColor(255, 128, 128));
        g->graph.pctGraph->moveTo(0, 80);
        g->graph.pctGraph->lineTo(349, 20);
    }
    // Seeded from the row's own numbers, so each row replays the same values and pens, and the two
    // fixtures get identical steps.
    QRandomGenerator random(quint32(nbPing * 7919 + steps));
    // The last point's x: for 200 pings, 199 * 1.75 = 348.25, which rounds to 348.
    const int x = roundCoord((nbPing - 1) * stepX);
    int lastY = 150;
    for (int i = 0; i < steps; ++i) {
        const int v = int(random.bounded(-50, 400)); // beyond both ends of the scale too
        // A value of -50 gives 161 + 33.54, which rounds to 195 and is then clamped to 159; a
        // value of 400 gives about -107 and stays above the top edge.
        int y = roundCoord(161 - v * msScale);
        if (y >= 161)
            y = 159;
        const QRgb pens[] = {qRgb(255, 128, 128), qRgb(255, 0, 0), qRgb(255, 255, 0)};
        DeferredScroll::Step s;
        s.shift = roundCoord(stepX);
        s.width = roundCoord(350 - stepX);
        s.height = 160;
        // The segment runs from two steps back to one step back of the last point: for 200 pings
        // x1 = round(343.5) = 344 and x2 = round(346.25) = 346.
        s.x1 = roundCoord(x - 2 * stepX - 1);
        s.y1 = lastY;
        s.x2 = roundCoord(x - stepX);
        s.y2 = y;
        s.pen = pens[random.bounded(3)];
        // Both fixtures get the same pen before each step, so the pen colours left on the buffers
        // can be compared at the end.
        for (monitortest::GraphFixture* g : {&drawn, &later}) {
            g->graph.pctTmp->setPenColor(QColor::fromRgb(s.pen));
            g->graph.pctGraph->setPenColor(QColor::fromRgb(s.pen));
        }
        // The reference graph draws every step as it comes.
        drawn.graph.scroll().scroll(s, false);
        const bool shown = shownEvery > 0 && i % shownEvery == 0;
        // The deferred graph is told to draw at once only on shown steps; with shownEvery 97 those
        // are steps 0, 97, 194 and so on.
        later.graph.scroll().scroll(s, !shown);
        lastY = y;
    }
    // Draws whatever is still put off, after which nothing may remain pending.
    later.graph.scroll().flush();
    QVERIFY(!later.graph.scroll().pending());
    QCOMPARE(later.graph.pctGraph->image(), drawn.graph.pctGraph->image());
    QCOMPARE(later.graph.pctTmp->image(), drawn.graph.pctTmp->image());
    // The buffer's pen must also end up as the last step left it.
    QCOMPARE(later.graph.pctTmp->penColor(), drawn.graph.pctTmp->penColor());
}

QTEST_MAIN(TstDeferredScroll)
#include "tst_deferredscroll.moc"
