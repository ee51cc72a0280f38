#include "GraphFixture.h"
#include "Norvane/PingGraph.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"

#include <memory>
#include <QtTest>

// The ping graph, read back pixel by pixel from its image.
class TstPingGraph : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepAndRounding();
    void valueAboveTheTopLeavesTheGraph();
    void scrollAtTheLastPoint();
    void scrollMovesTheGraphOneStep_data();
    void scrollMovesTheGraphOneStep();
    void restartAfterLoadPictures();
    void scaleLabels();
    void unusableParametersKeepTheGraphUsable_data();
    void unusableParametersKeepTheGraphUsable();
    void valueUnderPointer_data();
    void valueUnderPointer();

private:
    void plot(int count, qint32 v, QRgb pen)
    {
        for (int i = 0; i < count; ++i)
            m_fix->plot(v, pen);
    }
    PingGraph& graph() { return m_fix->graph; }
    QRgb px(int x, int y) const { return m_fix->graph.pctGraph->image().pixel(x, y) & 0xffffff; }

    std::unique_ptr<monitortest::GraphFixture> m_fix;
};

static constexpr QRgb kWhite = 0xffffff;
static constexpr QRgb kGrid = 0x004280;
static constexpr QRgb kYellow = 0xffff00;
static constexpr QRgb kPink = 0xff8080;
static constexpr QRgb kRed = 0xff0000;

void TstPingGraph::init()
{
    m_fix = std::make_unique<monitortest::GraphFixture>();
}

void TstPingGraph::cleanup()
{
    m_fix.reset();
}

void TstPingGraph::stepAndRounding()
{
    QCOMPARE(graph().StepX, 1.75);
    QCOMPARE(graph().pctGraph->scaleWidth(), 350);
    QCOMPARE(graph().pctGraph->scaleHeight(), 161);
    // Seven points of 100 ms: the seventh is at x = 10 (10.5 rounds to even), and the line
    // towards it leaves its end pixel out.
    plot(7, 100, kPink);
    QCOMPARE(graph().PointCount, 7);
    QCOMPARE(px(0, 94), kPink); // the first pixel, drawn over by the first line
    QCOMPARE(px(2, 94), kPink);
    QCOMPARE(px(9, 94), kPink);
    QCOMPARE(px(10, 94), kWhite);
    QCOMPARE(px(5, 93), kWhite);
    QCOMPARE(graph().LastY, 94);
}

void TstPingGraph::valueAboveTheTopLeavesTheGraph()
{
    plot(1, 100, kPink);
    plot(1, 500, kPink);
    QVERIFY(graph().LastY < 0);
    // The segment climbs from (0, 94) out through the top row.
    QCOMPARE(px(0, 94), kPink);
    int topHits = 0;
    for (int x = 0; x < 3; ++x)
        topHits += px(x, 0) == kPink;
    QCOMPARE(topHits, 1);
}

void TstPingGraph::scrollAtTheLastPoint()
{
    plot(199, 100, kPink);
    plot(1, 0, kRed);
    // The 200th point scrolled the graph two pixels left and drew 344 -> 346.
    QCOMPARE(graph().PointCount, 199);
    QCOMPARE(px(0, 94), kPink);    // was x = 2: the yellow first pixel is gone
    QCOMPARE(px(343, 94), kPink);  // the old curve, moved left
    QCOMPARE(px(344, 94), kRed);   // start of the new segment
    QCOMPARE(px(345, 94), kWhite); // the old end pixel (346) moved to 344 and was drawn over
    QCOMPARE(px(346, 159), kGrid); // the end pixel is left out
    QCOMPARE(px(345, 126), kRed);
    QCOMPARE(px(349, 94), kWhite);
    QCOMPARE(graph().LastY, 159);

    // Every further point moves the graph one more step.
    plot(1, 100, kPink);
    QCOMPARE(graph().PointCount, 199);
    QCOMPARE(px(342, 94), kRed);
    QCOMPARE(px(344, 159), kPink); // the new segment, in the new pen
    QCOMPARE(graph().LastY, 94);
}

void TstPingGraph::scrollMovesTheGraphOneStep_data()
{
    QTest::addColumn<int>("nbPing");
    QTest::addColumn<int>("shift"); // round(350 / nbPing)
    QTest::addColumn<int>("start"); // where the new segment starts
    QTest::addColumn<int>("end");   // its end pixel, left out
    // The last point is at x = round((nbPing - 1) * StepX); the segment goes from
    // round(x - 2 StepX - 1) to round(x - StepX), halves to even.
    QTest::newRow("30 per page") << 30 << 12 << 314 << 326;
    QTest::newRow("100 per page") << 100 << 4 << 338 << 342;
    QTest::newRow("150 per page") << 150 << 2 << 342 << 346;
    QTest::newRow("200 per page") << 200 << 2 << 344 << 346;
    QTest::newRow("500 per page") << 500 << 1 << 347 << 348;
}

// A flat curve, then points in new pens: each scroll must show the graph as it stood moved
// left by one step, the buffer's right strip behind it, and the new segment exactly in place.
void TstPingGraph::scrollMovesTheGraphOneStep()
{
    QFETCH(int, nbPing);
    QFETCH(int, shift);
    QFETCH(int, start);
    QFETCH(int, end);
    m_fix->scale = {nbPing, 0, 240};
    graph().InitParams();
    graph().LoadPictures();
    plot(nbPing - 1, 100, kPink);
    const int row = 94;

    for (const QRgb pen : {kRed, kYellow}) {
        // Copies: the pictures move their pixels in place.
        const QImage before = graph().pctGraph->image().copy();
        const QImage buffer = graph().pctTmp->image().copy();
        plot(1, 100, pen);
        QCOMPARE(graph().PointCount, nbPing - 1);
        const QImage& after = graph().pctGraph->image();
        const int width = after.width() - shift;
        int wrong = 0;
        QString first;
        // The buffer is one row shorter than the graph: its rows are the ones the scroll sets.
        for (int y = 0; y < buffer.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                QRgb want = x < width ? before.pixel(x + shift, y) : buffer.pixel(x, y);
                if (y == row && x >= start && x < end)
                    want = pen;
                if ((after.pixel(x, y) & 0xffffff) != (want & 0xffffff)) {
                    if (wrong++ == 0)
                        first = QStringLiteral("(%1, %2)").arg(x).arg(y);
                }
            }
        }
        QVERIFY2(wrong == 0,
                 qPrintable(QStringLiteral("%1 pixels differ, first at %2").arg(wrong).arg(first)));
    }
}

void TstPingGraph::restartAfterLoadPictures()
{
    plot(250, 30, kPink);
    graph().LoadPictures();
    QCOMPARE(graph().PointCount, 0);
    const QImage& img = graph().pctGraph->image();
    for (int y = 0; y < img.height(); ++y) {
        const bool grid = y < 160 && (y % 20 == 0 || y == 159);
        for (int x = 0; x < img.width(); ++x)
            QCOMPARE(img.pixel(x, y) & 0xffffff, grid ? kGrid : kWhite);
    }
    // The next point starts a new curve: a single pixel at x = 0.
    plot(1, 100, kPink);
    QCOMPARE(px(0, 94), kYellow);
    QCOMPARE(px(1, 94), kWhite);
    QCOMPARE(px(2, 94), kWhite);
}

void TstPingGraph::scaleLabels()
{
    m_fix->scale = {70, 20, 180};
    graph().InitParams();
    QCOMPARE(graph().lblMs[0]->caption(), QStringLiteral("t Max (180 ms)"));
    QCOMPARE(graph().lblMs[1]->caption(), QStringLiteral("t Min (20 ms)"));
    QCOMPARE(graph().StepX, 5.0);
    QCOMPARE(graph().MsScale, 161.0 / 160.0);
}

void TstPingGraph::unusableParametersKeepTheGraphUsable_data()
{
    QTest::addColumn<int>("nbPing");
    QTest::addColumn<int>("tMin");
    QTest::addColumn<int>("tMax");
    QTest::newRow("no pings per page") << 0 << 0 << 240;
    QTest::newRow("negative pings per page") << -5 << 0 << 240;
    QTest::newRow("empty range") << 200 << 50 << 50;
    QTest::newRow("both") << 0 << 7 << 7;
}

void TstPingGraph::unusableParametersKeepTheGraphUsable()
{
    QFETCH(int, nbPing);
    QFETCH(int, tMin);
    QFETCH(int, tMax);
    m_fix->scale = {nbPing, tMin, tMax};
    graph().InitParams();
    graph().LoadPictures();
    // The graph falls back to 200 pings and 240 ms: 1.75 pixels a ping, and 60 ms above the
    // bottom is row 121 (161 - 60 * 161 / 240).
    QCOMPARE(graph().StepX, 1.75);
    QCOMPARE(graph().MsScale, 161.0 / 240.0);
    plot(210, tMin + 60, kPink);
    QCOMPARE(px(100, 121), kPink);
    QCOMPARE(graph().PointCount, 199);
}

void TstPingGraph::valueUnderPointer_data()
{
    QTest::addColumn<int>("tMin");
    QTest::addColumn<int>("tMax");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("tip");
    QTest::newRow("top edge") << 0 << 240 << 0.0 << QStringLiteral("240 ms");
    QTest::newRow("bottom edge") << 0 << 240 << 161.0 << QStringLiteral("0 ms");
    QTest::newRow("halfway") << 0 << 240 << 80.5 << QStringLiteral("120 ms");
    QTest::newRow("one row down") << 0 << 240 << 1.0 << QStringLiteral("239 ms");
    QTest::newRow("shifted range") << 100 << 110 << 80.5 << QStringLiteral("105 ms");
}

void TstPingGraph::valueUnderPointer()
{
    QFETCH(int, tMin);
    QFETCH(int, tMax);
    QFETCH(double, y);
    QFETCH(QString, tip);
    m_fix->scale.tMin = tMin;
    m_fix->scale.tMax = tMax;
    graph().InitParams();
    ui::PictureBox* box = graph().pctGraph;
    // With a button down too: the tip follows every move.
    for (Qt::MouseButtons buttons : {Qt::MouseButtons(Qt::NoButton), Qt::MouseButtons(Qt::LeftButton)}) {
        box->setToolTip(QString());
        QMouseEvent move(QEvent::MouseMove, QPointF(123, y), box->mapToGlobal(QPointF(123, y)), Qt::NoButton,
                         buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &move);
        QCOMPARE(box->toolTip(), tip);
    }
}

QTEST_MAIN(TstPingGraph)
#include "tst_pinggraph.moc"
