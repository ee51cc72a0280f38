/*
 * Tests the ping cycle on its own, with a graph fixture and three labels built on the fixture's
 * window. echoOnTheLabels feeds one result to the static showEcho from set label texts. It checks
 * the texts it leaves and the value and pen it returns for the graph. startsAndStops runs PingLoop
 * or resume over a scripted pingHost, which ends the cycle after its last result and can start the
 * cycle again from inside an echo. It then counts echoes and plotted points, reads the minimum and
 * maximum, and checks that no echo ran inside another.
 */
#include "GraphFixture.h"
#include "Norvane/mPing.h"
#include "Norvane/PingCycle.h"
#include "ui/Label.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <QtTest>

// The ping cycle on its own: what one echo's result puts in the three value labels, and how the
// cycle starts, begins again from inside its own wait, and stops.
class TstPingCycleUnit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void echoOnTheLabels_data();
    void echoOnTheLabels();
    void startsAndStops_data();
    void startsAndStops();

private:
    // The labels are built on graph.window, so they must be declared after graph. Members are
    // built in declaration order and destroyed in reverse.
    struct Fixture {
        monitortest::GraphFixture graph;
        ui::Label current{&graph.window};
        ui::Label minimum{&graph.window};
        ui::Label maximum{&graph.window};
        // Same order as the tables' columns: current, minimum, maximum.
        PingCycle::Labels labels() { return {&current, &minimum, &maximum}; }
    };
    std::unique_ptr<Fixture> m_fix;
};

// "a|b|c" as a list, for the tables.
static QStringList texts(const char* joined)
{
    // Empty parts are kept, so "|999|0" gives an empty current value, then 999 and 0.
    return QString::fromUtf8(joined).split(QLatin1Char('|'));
}

void TstPingCycleUnit::init()
{
    m_fix = std::make_unique<Fixture>();
}

void TstPingCycleUnit::cleanup()
{
    m_fix.reset();
}

void TstPingCycleUnit::echoOnTheLabels_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("before"); // current, minimum, maximum
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("value");
    QTest::addColumn<uint>("pen");

    // One pen each for a measured value, for 0 ms and for a failed echo.
    const uint value = PingGraph::PenValue;
    const uint zero = PingGraph::PenZero;
    const uint failed = PingGraph::PenFailed;
    // The texts a start leaves: no current value, minimum 999, maximum 0.
    const QStringList start = texts("|999|0");
    QTest::newRow("first time after a start") << "42 ms" << start << texts("42|42|42") << 42 << value;
    QTest::newRow("lower value is the minimum")
        << "8 ms" << texts("12|12|12") << texts("8|8|12") << 8 << value;
    QTest::newRow("higher value is the maximum")
        << "15 ms" << texts("8|8|12") << texts("15|8|15") << 15 << value;
    // As text "9" sorts after "10"; as numbers 9 is lower and becomes the minimum.
    QTest::newRow("minimum compared as a number")
        << "9 ms" << texts("10|10|10") << texts("9|9|10") << 9 << value;
    QTest::newRow("maximum compared as a number")
        << "100 ms" << texts("99|20|99") << texts("100|20|100") << 100 << value;
    // 12 < 12.5, so the minimum becomes 12 even though the stored text is not a whole number.
    QTest::newRow("minimum written as a decimal fraction")
        << "12 ms" << texts("13|12.5|13") << texts("12|12|13") << 12 << value;
    // 0 ms updates only the current value and keeps the minimum and maximum.
    QTest::newRow("zero is shown, never the minimum")
        << "0 ms" << texts("12|8|12") << texts("0|8|12") << 0 << zero;
    QTest::newRow("zero right after a start") << "0 ms" << start << texts("0|999|0") << 0 << zero;
    // A failure changes no label and yields value 0 in the failed pen.
    for (const char* failure : {"Timeout", "Err", "SZErr"})
        QTest::newRow(failure) << failure << texts("12|8|15") << texts("12|8|15") << 0 << failed;
}

void TstPingCycleUnit::echoOnTheLabels()
{
    QFETCH(QString, result);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, value);
    QFETCH(uint, pen);
    m_fix->current.setCaption(before[0]);
    m_fix->minimum.setCaption(before[1]);
    m_fix->maximum.setCaption(before[2]);
    // showEcho is static and takes no graph. It only updates the labels and returns where the
    // point goes and in which pen.
    const PingCycle::Point point = PingCycle::showEcho(result, m_fix->labels());
    QCOMPARE(point.value, value);
    QCOMPARE(uint(point.pen), pen);
    const QStringList shown{m_fix->current.caption(), m_fix->minimum.caption(), m_fix->maximum.caption()};
    QCOMPARE(shown, after);
}

// Each row runs the cycle over fixed echoes and stops it after the last one.
void TstPingCycleUnit::startsAndStops_data()
{
    QTest::addColumn<bool>("byResume"); // the resume button instead of a plain start
    QTest::addColumn<bool>("stoppedFirst");
    QTest::addColumn<bool>("parameters");  // the window has its parameters loaded
    // Row 664 uses 1: the new start comes during the second echo.
    QTest::addColumn<int>("startAgainAt"); // echo during which a new start comes; -1: none
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<int>("echoes");
    QTest::addColumn<QStringList>("minMax");

    const QStringList three = texts("12 ms|30 ms|8 ms");
    QTest::newRow("runs until stopped") << false << false << true << -1 << three << 3 << texts("8|30");
    // The new start resets the minimum and maximum, so only the last echo, 8 ms, counts in them.
    // The echo total stays at 3.
    QTest::newRow("a start while it runs begins again")
        << false << false << true << 1 << three << 3 << texts("8|8");
    // Without parameters no echo is asked, yet the start still sets the minimum and maximum to 999
    // and 0.
    QTest::newRow("no parameters, no echo") << false << false << false << -1 << three << 0 << texts("999|0");
    QTest::newRow("resume after a stop") << true << true << true << -1 << three << 3 << texts("8|30");
    // Resuming a cycle that was not stopped starts nothing and leaves both labels empty.
    QTest::newRow("resume when not paused is no start")
        << true << false << true << -1 << three << 0 << texts("|");
}

void TstPingCycleUnit::startsAndStops()
{
    QFETCH(bool, byResume);
    QFETCH(bool, stoppedFirst);
    QFETCH(bool, parameters);
    QFETCH(int, startAgainAt);
    QFETCH(QStringList, results);
    QFETCH(int, echoes);
    QFETCH(QStringList, minMax);

    PingCycle cycle;
    // The third argument gives the window's parameters, std::nullopt meaning they are not loaded.
    cycle.attach(
        m_fix->labels(), m_fix->graph.graph,
        [parameters] { return parameters ? std::optional<qint32>(0) : std::nullopt; }, [] { return false; });
    int calls = 0;
    int depth = 0;
    int deepest = 0;
    bool echoAsked = true;
    cycle.pingHost = [&](qint32 size, qint32 ttl) {
        // Every echo must ask for the cycle's own size and TTL.
        echoAsked &= size == mPing::kCycleEchoSize && ttl == mPing::kCycleEchoTtl;
        // depth counts echoes in progress. A value above 1 would mean one echo ran inside another.
        deepest = std::max(deepest, ++depth);
        // A start from inside the wait of a running cycle.
        if (calls == startAgainAt)
            cycle.PingLoop();
        const QString r = results.value(calls);
        // Setting the stop flag after the last result makes the loop end once that result is
        // shown.
        if (++calls >= results.size())
            cycle.bStop = true;
        --depth;
        return r;
    };
    // resume starts only when this flag is already set.
    cycle.bStop = stoppedFirst;
    if (byResume)
        cycle.resume();
    else
        cycle.PingLoop();

    QCOMPARE(calls, echoes);
    QVERIFY(echoAsked);
    // One point on the graph for each echo.
    QCOMPARE(m_fix->graph.graph.PointCount, echoes);
    QCOMPARE(QStringList({m_fix->minimum.caption(), m_fix->maximum.caption()}), minMax);
    QVERIFY(!cycle.bRunning);
    QVERIFY(deepest <= 1); // cycles never nest
}

QTEST_MAIN(TstPingCycleUnit)
#include "tst_pingcycle_unit.moc"
