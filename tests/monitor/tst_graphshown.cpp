// What the shown main window puts on screen while the cycle draws, echo after echo, against a
// full repaint of the same window; and the graph moved within its own pictures against the
// scroll done by two block copies. Runs offscreen, and on an X server of its own when
// NORVANE_TEST_DISPLAY is "xvfb" (the screen is then read back from the server).
#include "GraphFixture.h"
#include "MonitorTestKit.h"
#include "Norvane/DeferredScroll.h"
#include "Norvane/frmMain.h"
#include "support/TrayDesktop.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"

#include <cmath>
#include <memory>
#include <QApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QtTest>

namespace
{

QString g_skip;

// Opaque pixels only: the two sides may differ in what they keep in the alpha byte.
QImage opaque(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] |= 0xff000000u;
    }
    return out;
}

// Where two pictures first differ, for the failure message.
QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'));
    return QString();
}

} // namespace

class TstGraphShown : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void screenShowsEveryEcho_data();
    void screenShowsEveryEcho();
    void movedInPlaceAsTwoCopies_data();
    void movedInPlaceAsTwoCopies();

private:
    // What the screen shows of the window, and what a full repaint of it gives.
    QImage onScreen() const;
    QImage repainted() const;

    std::unique_ptr<monitortest::Surroundings> m_env;
    std::unique_ptr<frmMain> m_win;
};

void TstGraphShown::init()
{
    if (!g_skip.isEmpty())
        QSKIP(qPrintable(g_skip));
    m_env = std::make_unique<monitortest::Surroundings>();
    QVERIFY(m_env->folder.isValid());
}

void TstGraphShown::cleanup()
{
    m_win.reset();
    m_env.reset();
}

QImage TstGraphShown::onScreen() const
{
    // Every update asked for is painted and sent; reading the server's pixels waits for it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QRect client(QPoint(0, 0), m_win->size());
    return opaque(
        m_win->screen()->grabWindow(m_win->winId(), 0, 0, client.width(), client.height()).toImage());
}

QImage TstGraphShown::repainted() const
{
    return opaque(m_win->grab().toImage());
}

void TstGraphShown::screenShowsEveryEcho_data()
{
    QTest::addColumn<int>("nbPing");
    QTest::addColumn<int>("echoes");
    QTest::addColumn<int>("scaleChangeAt"); // echo after which tMax changes, -1: never
    QTest::addColumn<int>("restartAt");     // echo after which the graph starts again, -1: never
    QTest::newRow("200 pings, step 1.75: filling, then scrolling") << 200 << 230 << -1 << -1;
    QTest::newRow("140 pings, step 2.5") << 140 << 170 << -1 << -1;
    QTest::newRow("100 pings, step 3.5") << 100 << 130 << -1 << -1;
    QTest::newRow("350 pings, step 1") << 350 << 380 << -1 << -1;
    QTest::newRow("7 pings, step 50") << 7 << 40 << -1 << -1;
    QTest::newRow("scale label text changes while scrolling") << 60 << 120 << 80 << -1;
    QTest::newRow("scale label text changes while filling") << 60 << 90 << 20 << -1;
    QTest::newRow("graph restarted while scrolling") << 50 << 130 << -1 << 70;
}

// Values move the three value labels up and down, fall below and above the scale, and time
// out; after every echo the screen must be what a full repaint gives.
void TstGraphShown::screenShowsEveryEcho()
{
    QFETCH(int, nbPing);
    QFETCH(int, echoes);
    QFETCH(int, scaleChangeAt);
    QFETCH(int, restartAt);
    m_win = std::make_unique<frmMain>();
    m_win->load();
    m_win->cConfig->NbPing = nbPing;
    m_win->cConfig->Delay = 0;
    m_win->InitParams();
    m_win->LoadPictures();
    m_win->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));

    QRandomGenerator random(quint32(nbPing * 31 + echoes));
    QStringList results;
    for (int i = 0; i < echoes; ++i) {
        const int pick = int(random.bounded(20));
        results << (pick == 0   ? QStringLiteral("Timeout")
                    : pick == 1 ? QStringLiteral("0 ms")
                                : QStringLiteral("%1 ms").arg(random.bounded(-20, 420)));
    }
    monitortest::ScriptedEchoes echoes_;
    echoes_.results = results;
    QStringList faults;
    echoes_.beforeEach = [&](int call) {
        if (call == 0)
            return;
        const QImage shown = onScreen();
        const QImage full = repainted();
        if (shown != full && faults.size() < 3)
            faults << QStringLiteral("after echo %1 (point %2): %3")
                          .arg(call)
                          .arg(m_win->graph.PointCount)
                          .arg(firstDifference(shown, full));
        if (call == scaleChangeAt) {
            m_win->cConfig->tMax += 60;
            m_win->InitParams();
        }
        if (call == restartAt)
            m_win->LoadPictures();
    };
    echoes_.attach(*m_win);
    m_win->bStop = true;
    m_win->resumePing();
    QCOMPARE(echoes_.calls, echoes);
    QVERIFY2(m_win->graph.PointCount == qMin(echoes, nbPing - 1) || restartAt >= 0,
             "the graph did not scroll");
    const QImage shown = onScreen();
    const QImage full = repainted();
    if (shown != full)
        faults << QStringLiteral("at the end: ") + firstDifference(shown, full);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TstGraphShown::movedInPlaceAsTwoCopies_data()
{
    QTest::addColumn<int>("nbPing");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("redrawEvery"); // the graph drawn on directly now and then, 0: never
    QTest::newRow("200 pings, step 1.75") << 200 << 400 << 0;
    QTest::newRow("140 pings, step 2.5 rounds down") << 140 << 400 << 0;
    QTest::newRow("100 pings, step 3.5 rounds up") << 100 << 300 << 0;
    QTest::newRow("350 pings, step 1: the store wraps often") << 350 << 1200 << 0;
    QTest::newRow("7 pings, wide steps") << 7 << 60 << 0;
    QTest::newRow("2 pings, the segment reaches past the left edge") << 2 << 30 << 0;
    QTest::newRow("700 pings, step 0.5 rounds to 0: nothing moves") << 700 << 50 << 0;
    QTest::newRow("200 pings, the graph drawn on between scrolls") << 200 << 400 << 37;
}

// The scroll as the graph's two pictures move within themselves, against the same steps done
// by the two block copies (graph into buffer, segment on the buffer, buffer back onto the
// graph), compared pixel for pixel after every step.
void TstGraphShown::movedInPlaceAsTwoCopies()
{
    QFETCH(int, nbPing);
    QFETCH(int, steps);
    QFETCH(int, redrawEvery);
    monitortest::GraphFixture movedGraph, copiedGraph;
    PingGraph& moved = movedGraph.graph;
    PingGraph& copied = copiedGraph.graph;
    DeferredScroll& scroll = moved.scroll();
    const double stepX = 350.0 / nbPing;
    const double msScale = 161.0 / 240.0;
    for (PingGraph* p : {&moved, &copied}) {
        p->pctGraph->setPenColor(QColor(255, 128, 128));
        p->pctGraph->moveTo(0, 160); // the graph's last row is outside the buffer: it must not move
        p->pctGraph->lineTo(349, 20);
    }
    QRandomGenerator random(quint32(nbPing * 7 + steps));
    const int x = int(std::nearbyint((nbPing - 1) * stepX));
    int lastY = 150;
    for (int i = 0; i < steps; ++i) {
        int y = int(std::nearbyint(161 - random.bounded(-50, 400) * msScale));
        if (y >= 161)
            y = 159;
        const QRgb pens[] = {qRgb(255, 128, 128), qRgb(255, 0, 0), qRgb(255, 255, 0)};
        DeferredScroll::Step s;
        s.shift = int(std::nearbyint(stepX));
        s.width = int(std::nearbyint(350 - stepX));
        s.height = 160;
        s.x1 = int(std::nearbyint(x - 2 * stepX - 1));
        s.y1 = lastY;
        s.x2 = int(std::nearbyint(x - stepX));
        s.y2 = y;
        s.pen = pens[random.bounded(3)];
        if (redrawEvery > 0 && i % redrawEvery == redrawEvery - 1) {
            // As the filling phase draws: straight on the graph, the buffer left alone.
            scroll.settle();
            const int from = int(random.bounded(350));
            const int fromY = int(random.bounded(161));
            const int to = int(random.bounded(350));
            for (PingGraph* p : {&moved, &copied}) {
                p->pctGraph->moveTo(from, fromY);
                p->pctGraph->lineTo(to, 160);
            }
        }
        scroll.scroll(s, false);
        copied.pctTmp->bitBlt(0, 0, s.width, s.height, *copied.pctGraph, s.shift, 0);
        copied.pctTmp->setPenColor(QColor::fromRgb(s.pen));
        copied.pctTmp->moveTo(s.x1, s.y1);
        copied.pctTmp->lineTo(s.x2, s.y2);
        copied.pctGraph->bitBlt(0, 0, 350, 161, *copied.pctTmp, 0, 0);
        lastY = y;
        const QString graph = firstDifference(moved.pctGraph->image(), copied.pctGraph->image());
        QVERIFY2(graph.isEmpty(), qPrintable(QStringLiteral("graph, step %1: %2").arg(i).arg(graph)));
        const QString buffer = firstDifference(moved.pctTmp->image(), copied.pctTmp->image());
        QVERIFY2(buffer.isEmpty(), qPrintable(QStringLiteral("buffer, step %1: %2").arg(i).arg(buffer)));
    }
}

int main(int argc, char** argv)
{
    testsupport::TrayDesktop desktop;
    if (qEnvironmentVariable("NORVANE_TEST_DISPLAY") == QLatin1String("xvfb")) {
        if (desktop.start()) {
            qputenv("DISPLAY", desktop.display().toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "xcb");
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        } else {
            g_skip = QStringLiteral("no X desktop: ") + desktop.reason();
        }
    }
    QApplication app(argc, argv);
    TstGraphShown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphshown.moc"
