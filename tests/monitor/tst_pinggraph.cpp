#include "MonitorTestKit.h"
#include "Norvane/frmMain.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"

#include <memory>
#include <QtTest>

using monitortest::ScriptedEchoes;

// The ping cycle and its graph, read back pixel by pixel from the graph's image.
class TstPingGraph : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepAndRounding();
    void verticalPlaces_data();
    void verticalPlaces();
    void valueAboveTheTopLeavesTheGraph();
    void scrollAtTheLastPoint();
    void restartAfterLoadPictures();
    void labelSequence();
    void scaleLabels();
    void unusableParametersKeepTheGraphUsable_data();
    void unusableParametersKeepTheGraphUsable();
    void valueUnderPointer_data();
    void valueUnderPointer();

private:
    void run(const QStringList& results);
    QRgb px(int x, int y) const { return m_win->pctGraph->image().pixel(x, y) & 0xffffff; }

    std::unique_ptr<monitortest::Surroundings> m_env;
    std::unique_ptr<frmMain> m_win;
    ScriptedEchoes m_echoes;
};

static constexpr QRgb kWhite = 0xffffff;
static constexpr QRgb kGrid = 0x004280;
static constexpr QRgb kYellow = 0xffff00;
static constexpr QRgb kPink = 0xff8080;
static constexpr QRgb kRed = 0xff0000;

void TstPingGraph::init()
{
    m_env = std::make_unique<monitortest::Surroundings>();
    QVERIFY(m_env->folder.isValid());
    m_win = std::make_unique<frmMain>();
    m_win->load();
    QVERIFY(m_win->cConfig);
    m_win->cConfig->Delay = 0;
    m_echoes = ScriptedEchoes();
    m_echoes.attach(*m_win);
}

void TstPingGraph::cleanup()
{
    m_win.reset();
    m_env.reset();
}

// Runs the cycle over the given results, as the resume button does.
void TstPingGraph::run(const QStringList& results)
{
    m_echoes.results = results;
    m_echoes.calls = 0;
    m_win->bStop = true;
    m_win->resumePing();
    QCOMPARE(m_echoes.calls, results.size());
    QVERIFY(!m_win->bRunning);
}

void TstPingGraph::stepAndRounding()
{
    QCOMPARE(m_win->StepX, 1.75);
    QCOMPARE(m_win->pctGraph->scaleWidth(), 350);
    QCOMPARE(m_win->pctGraph->scaleHeight(), 161);
    // Seven points of 100 ms: the seventh is at x = 10 (10.5 rounds to even), and the line
    // towards it leaves its end pixel out.
    run(QStringList(7, QStringLiteral("100 ms")));
    QCOMPARE(m_win->PointCount, 7);
    QCOMPARE(px(0, 94), kPink); // the first pixel, drawn over by the first line
    QCOMPARE(px(2, 94), kPink);
    QCOMPARE(px(9, 94), kPink);
    QCOMPARE(px(10, 94), kWhite);
    QCOMPARE(px(5, 93), kWhite);
    QCOMPARE(m_win->LastY, 94);
}

void TstPingGraph::verticalPlaces_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("100 ms") << QStringLiteral("100 ms") << 94 << kPink;
    QTest::newRow("0 ms on the last row but one") << QStringLiteral("0 ms") << 159 << kRed;
    QTest::newRow("240 ms at the top") << QStringLiteral("240 ms") << 0 << kPink;
    QTest::newRow("time-out as 0") << QStringLiteral("Timeout") << 159 << kYellow;
    QTest::newRow("error as 0") << QStringLiteral("Err") << 159 << kYellow;
    QTest::newRow("reply too big as 0") << QStringLiteral("SZErr") << 159 << kYellow;
}

void TstPingGraph::verticalPlaces()
{
    QFETCH(QString, result);
    QFETCH(int, y);
    QFETCH(QRgb, colour);
    run({result});
    // The first point of a graph is one yellow pixel, whatever the result.
    QCOMPARE(px(0, y), kYellow);
    QCOMPARE(px(1, y), y == 0 || y == 159 ? kGrid : kWhite);
    run({result});
    QCOMPARE(px(0, y), colour);
    QCOMPARE(px(1, y), colour);
}

void TstPingGraph::valueAboveTheTopLeavesTheGraph()
{
    run({QStringLiteral("100 ms"), QStringLiteral("500 ms")});
    QVERIFY(m_win->LastY < 0);
    // The segment climbs from (0, 94) out through the top row.
    QCOMPARE(px(0, 94), kPink);
    int topHits = 0;
    for (int x = 0; x < 3; ++x)
        topHits += px(x, 0) == kPink;
    QCOMPARE(topHits, 1);
}

void TstPingGraph::scrollAtTheLastPoint()
{
    QStringList results(199, QStringLiteral("100 ms"));
    results << QStringLiteral("0 ms");
    run(results);
    // The 200th point scrolled the graph two pixels left and drew 344 -> 346.
    QCOMPARE(m_win->PointCount, 199);
    QCOMPARE(px(0, 94), kPink);    // was x = 2: the yellow first pixel is gone
    QCOMPARE(px(343, 94), kPink);  // the old curve, moved left
    QCOMPARE(px(344, 94), kRed);   // start of the new segment
    QCOMPARE(px(345, 94), kWhite); // the old end pixel (346) moved to 344 and was drawn over
    QCOMPARE(px(346, 159), kGrid); // the end pixel is left out
    QCOMPARE(px(345, 126), kRed);
    QCOMPARE(px(349, 94), kWhite);
    QCOMPARE(m_win->LastY, 159);

    // Every further point moves the graph one more step.
    run({QStringLiteral("100 ms")});
    QCOMPARE(m_win->PointCount, 199);
    QCOMPARE(px(342, 94), kRed);
    QCOMPARE(px(344, 159), kPink); // the new segment, in the new pen
    QCOMPARE(m_win->LastY, 94);
}

void TstPingGraph::restartAfterLoadPictures()
{
    run(QStringList(250, QStringLiteral("30 ms")));
    m_win->LoadPictures();
    QCOMPARE(m_win->PointCount, 0);
    const QImage& img = m_win->pctGraph->image();
    for (int y = 0; y < img.height(); ++y) {
        const bool grid = y < 160 && (y % 20 == 0 || y == 159);
        for (int x = 0; x < img.width(); ++x)
            QCOMPARE(img.pixel(x, y) & 0xffffff, grid ? kGrid : kWhite);
    }
    // The next point starts a new curve: a single pixel at x = 0.
    run({QStringLiteral("100 ms")});
    QCOMPARE(px(0, 94), kYellow);
    QCOMPARE(px(1, 94), kWhite);
    QCOMPARE(px(2, 94), kWhite);
}

void TstPingGraph::labelSequence()
{
    struct Labels {
        QString current, min, max;
    };
    QList<Labels> seen;
    m_echoes.beforeEach = [&](int call) {
        if (call > 0)
            seen.append({m_win->vping2->caption(), m_win->vpingmin->caption(), m_win->vpingmax->caption()});
    };
    run({QStringLiteral("12 ms"), QStringLiteral("Timeout"), QStringLiteral("8 ms"), QStringLiteral("0 ms"),
         QStringLiteral("15 ms")});
    seen.append({m_win->vping2->caption(), m_win->vpingmin->caption(), m_win->vpingmax->caption()});
    const QList<Labels> expected = {
        {QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("12")},
        {QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("12")},
        {QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("12")},
        {QStringLiteral("0"), QStringLiteral("8"), QStringLiteral("12")},
        {QStringLiteral("15"), QStringLiteral("8"), QStringLiteral("15")},
    };
    QCOMPARE(seen.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(seen[i].current, expected[i].current);
        QCOMPARE(seen[i].min, expected[i].min);
        QCOMPARE(seen[i].max, expected[i].max);
    }
    // A new start sets the minimum and maximum back, and keeps the current value.
    run({QStringLiteral("Timeout")});
    QCOMPARE(m_win->vpingmin->caption(), QStringLiteral("999"));
    QCOMPARE(m_win->vpingmax->caption(), QStringLiteral("0"));
    QCOMPARE(m_win->vping2->caption(), QStringLiteral("15"));
}

void TstPingGraph::scaleLabels()
{
    m_win->cConfig->tMin = 20;
    m_win->cConfig->tMax = 180;
    m_win->cConfig->NbPing = 70;
    m_win->InitParams();
    QCOMPARE(m_win->lblPing->caption(), QStringLiteral("(70)"));
    QCOMPARE(m_win->lblMs[0]->caption(), QStringLiteral("t Max (180 ms)"));
    QCOMPARE(m_win->lblMs[1]->caption(), QStringLiteral("t Min (20 ms)"));
    QCOMPARE(m_win->StepX, 5.0);
    QCOMPARE(m_win->MsScale, 161.0 / 160.0);
}

void TstPingGraph::unusableParametersKeepTheGraphUsable_data()
{
    QTest::addColumn<int>("nbPing");
    QTest::addColumn<int>("tMin");
    QTest::addColumn<int>("tMax");
    QTest::addColumn<QString>("pingLabel");
    QTest::newRow("no pings per page") << 0 << 0 << 240 << QStringLiteral("(0)");
    QTest::newRow("negative pings per page") << -5 << 0 << 240 << QStringLiteral("(-5)");
    QTest::newRow("empty range") << 200 << 50 << 50 << QStringLiteral("(200)");
    QTest::newRow("both") << 0 << 7 << 7 << QStringLiteral("(0)");
}

void TstPingGraph::unusableParametersKeepTheGraphUsable()
{
    QFETCH(int, nbPing);
    QFETCH(int, tMin);
    QFETCH(int, tMax);
    QFETCH(QString, pingLabel);
    m_win->cConfig->NbPing = nbPing;
    m_win->cConfig->tMin = tMin;
    m_win->cConfig->tMax = tMax;
    m_win->InitParams();
    m_win->LoadPictures();
    // Stored values are shown as they are; the graph falls back to 200 pings and 240 ms:
    // 1.75 pixels a ping, and 60 ms above the bottom is row 121 (161 - 60 * 161 / 240).
    QCOMPARE(m_win->lblPing->caption(), pingLabel);
    QCOMPARE(m_win->StepX, 1.75);
    QCOMPARE(m_win->MsScale, 161.0 / 240.0);
    run(QStringList(210, QStringLiteral("%1 ms").arg(tMin + 60)));
    QCOMPARE(px(100, 121), kPink);
    QCOMPARE(m_win->PointCount, 199);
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
    m_win->cConfig->tMin = tMin;
    m_win->cConfig->tMax = tMax;
    m_win->InitParams();
    // With a button down too: the tip follows every move.
    for (Qt::MouseButtons buttons : {Qt::MouseButtons(Qt::NoButton), Qt::MouseButtons(Qt::LeftButton)}) {
        m_win->pctGraph->setToolTip(QString());
        QMouseEvent move(QEvent::MouseMove, QPointF(123, y), m_win->pctGraph->mapToGlobal(QPointF(123, y)),
                         Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_win->pctGraph, &move);
        QCOMPARE(m_win->pctGraph->toolTip(), tip);
    }
}

QTEST_MAIN(TstPingGraph)
#include "tst_pinggraph.moc"
