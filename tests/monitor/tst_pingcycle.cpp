/*
 * Drives the main window's ping cycle through scripted echo results and reads back what it shows:
 * the current, minimum and maximum labels, the graph's pixels, and the scale taken from the
 * window's parameters. Each test gets fresh surroundings and a freshly loaded window with the
 * delay between echoes set to 0, and the scripted echoes are attached to it. run() plays a list of
 * results the way the resume button does. After each run it checks that each result got exactly
 * one echo and that the cycle has ended.
 */
#include "MonitorTestKit.h"
#include "Norvane/frmMain.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"

#include <memory>
#include <QtTest>

using monitortest::ScriptedEchoes;

// The ping cycle of the main window: what each echo's result puts in the value labels and on
// the graph, and the graph's scale taken from the window's parameters.
class TstPingCycle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void verticalPlaces_data();
    void verticalPlaces();
    void labelSequence();
    void scaleFromTheParameters();
    void storedValuesShownAsTheyAre_data();
    void storedValuesShownAsTheyAre();

private:
    void run(const QStringList& results);
    // Masks off the alpha byte so pixels compare with the 0xRRGGBB constants below.
    QRgb px(int x, int y) const { return m_win->pctGraph->image().pixel(x, y) & 0xffffff; }

    std::unique_ptr<monitortest::Surroundings> m_env;
    std::unique_ptr<frmMain> m_win;
    ScriptedEchoes m_echoes;
};

// Colours read back from the graph. A failed echo and the first point of a curve show yellow, a
// value pink and 0 ms red.
static constexpr QRgb kGrid = 0x004280;
static constexpr QRgb kWhite = 0xffffff;
static constexpr QRgb kYellow = 0xffff00;
static constexpr QRgb kPink = 0xff8080;
static constexpr QRgb kRed = 0xff0000;

void TstPingCycle::init()
{
    m_env = std::make_unique<monitortest::Surroundings>();
    QVERIFY(m_env->folder.isValid());
    m_win = std::make_unique<frmMain>();
    m_win->load();
    QVERIFY(m_win->cConfig);
    // No wait between echoes, so each run goes through its results without pausing.
    m_win->cConfig->Delay = 0;
    // A fresh object drops the counters and any beforeEach hook from the previous test.
    // labelSequence's hook holds a reference to one of its own locals.
    m_echoes = ScriptedEchoes();
    m_echoes.attach(*m_win);
}

void TstPingCycle::cleanup()
{
    // The window goes before the surroundings it was loaded in.
    m_win.reset();
    m_env.reset();
}

// Runs the cycle over the given results, as the resume button does.
void TstPingCycle::run(const QStringList& results)
{
    m_echoes.results = results;
    m_echoes.calls = 0;
    // resumePing starts only a stopped cycle, so the stop flag is set first. The count is cleared
    // just above so the check below covers this run only.
    m_win->bStop = true;
    m_win->resumePing();
    QCOMPARE(m_echoes.calls, results.size());
    QVERIFY(!m_win->bRunning);
}

void TstPingCycle::verticalPlaces_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRgb>("colour");
    // On the default 0 to 240 ms over 161 rows, 100 ms lands on row 161 - 100 × 161 / 240 ≈ 93.9,
    // rounded to 94. Failed results go on the 0 ms row, 159, but in the yellow pen.
    QTest::newRow("100 ms") << QStringLiteral("100 ms") << 94 << kPink;
    QTest::newRow("0 ms on the last row but one") << QStringLiteral("0 ms") << 159 << kRed;
    QTest::newRow("240 ms at the top") << QStringLiteral("240 ms") << 0 << kPink;
    QTest::newRow("time-out as 0") << QStringLiteral("Timeout") << 159 << kYellow;
    QTest::newRow("error as 0") << QStringLiteral("Err") << 159 << kYellow;
    QTest::newRow("reply too big as 0") << QStringLiteral("SZErr") << 159 << kYellow;
}

void TstPingCycle::verticalPlaces()
{
    QFETCH(QString, result);
    QFETCH(int, y);
    QFETCH(QRgb, colour);
    run({result});
    // The first point of a graph is one yellow pixel, whatever the result.
    QCOMPARE(px(0, y), kYellow);
    // Only x = 0 is drawn so far, so x = 1 still shows the background. That is grid colour on rows
    // 0 and 159 and white elsewhere.
    QCOMPARE(px(1, y), y == 0 || y == 159 ? kGrid : kWhite);
    // A second run continues the curve. Its point falls at x = round(1.75) = 2, and the line
    // towards it leaves out its end pixel, so it covers x = 0 and 1 in the result's pen.
    run({result});
    QCOMPARE(px(0, y), colour);
    QCOMPARE(px(1, y), colour);
}

void TstPingCycle::labelSequence()
{
    struct Labels {
        QString current, min, max;
    };
    QList<Labels> seen;
    // Runs before each echo. From the second call on, it records the labels as the previous echo
    // left them; the state after the last echo is taken once run() returns.
    m_echoes.beforeEach = [&](int call) {
        if (call > 0)
            seen.append({m_win->vping2->caption(), m_win->vpingmin->caption(), m_win->vpingmax->caption()});
    };
    run({QStringLiteral("12 ms"), QStringLiteral("Timeout"), QStringLiteral("8 ms"), QStringLiteral("0 ms"),
         QStringLiteral("15 ms")});
    seen.append({m_win->vping2->caption(), m_win->vpingmin->caption(), m_win->vpingmax->caption()});
    // Timeout leaves all three labels as they were. 0 ms changes only the current value, never the
    // minimum.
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

// The window's parameters are the graph's scale, read when it is used: the labels, the steps
// and the value under the pointer follow them.
void TstPingCycle::scaleFromTheParameters()
{
    m_win->cConfig->tMin = 20;
    m_win->cConfig->tMax = 180;
    m_win->cConfig->NbPing = 70;
    // StepX is the graph's 350 pixels over NbPing: 350 / 70 = 5. MsScale is its 161 rows over tMax
    // - tMin = 160.
    m_win->InitParams();
    QCOMPARE(m_win->lblPing->caption(), QStringLiteral("(70)"));
    QCOMPARE(m_win->lblMs[0]->caption(), QStringLiteral("t Max (180 ms)"));
    QCOMPARE(m_win->lblMs[1]->caption(), QStringLiteral("t Min (20 ms)"));
    QCOMPARE(m_win->graph.StepX, 5.0);
    QCOMPARE(m_win->graph.MsScale, 161.0 / 160.0);
    // Row 80.5 reads back as tMax - 80.5 / MsScale = 180 - 80 = 100 ms.
    QMouseEvent move(QEvent::MouseMove, QPointF(123, 80.5), m_win->pctGraph->mapToGlobal(QPointF(123, 80.5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_win->pctGraph, &move);
    QCOMPARE(m_win->pctGraph->toolTip(), QStringLiteral("100 ms"));
}

void TstPingCycle::storedValuesShownAsTheyAre_data()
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

// Unusable parameters are shown as stored; the graph falls back to its defaults.
void TstPingCycle::storedValuesShownAsTheyAre()
{
    QFETCH(int, nbPing);
    QFETCH(int, tMin);
    QFETCH(int, tMax);
    QFETCH(QString, pingLabel);
    m_win->cConfig->NbPing = nbPing;
    m_win->cConfig->tMin = tMin;
    m_win->cConfig->tMax = tMax;
    m_win->InitParams();
    // LoadPictures clears the graph, so the run below starts a new curve on the fallback scale.
    m_win->LoadPictures();
    QCOMPARE(m_win->lblPing->caption(), pingLabel);
    // The fallback is 200 pings and 240 ms, so 350 / 200 = 1.75 pixels a ping.
    QCOMPARE(m_win->graph.StepX, 1.75);
    QCOMPARE(m_win->graph.MsScale, 161.0 / 240.0);
    // A value 60 ms above tMin lands on row 161 - 60 × 161 / 240 = 120.75, rounded to 121. 210
    // echoes overrun the 200-point page, which scrolls and holds the count at 199.
    run(QStringList(210, QStringLiteral("%1 ms").arg(tMin + 60)));
    QCOMPARE(px(100, 121), kPink);
    QCOMPARE(m_win->graph.PointCount, 199);
}

QTEST_MAIN(TstPingCycle)
#include "tst_pingcycle.moc"
