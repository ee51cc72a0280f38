// The built "ombrel.exe" on a display of the test's own, with and without a window manager,
// moved and closed with real pointer events: the X server's window places, the screen and
// the process's end are all the test sees.
#include "NewsTestKit.h"
#include "support/BuildFolders.h"
#include "support/XDisplay.h"

#include <memory>
#include <QTcpServer>
#include <QTemporaryDir>
#include <vector>

namespace
{

// waitForWindow matches this title together with a viewer's process id.
const QString kTitle = QStringLiteral("News @Norvane");
const QSize kWindowSize(407, 346);
// A point on the title label, clear of its caption, and the middle of the close button.
const QPoint kOnTitle(60, 9);
// Both points are offsets from the window's corner as windowCorner reports it, so they are added
// to it before each pointer action.
const QPoint kOnFermer(152 + 42, 310 + 13);

} // namespace

// One X display is kept across tests and is replaced only when a test asks for the other window
// manager setting. Viewers a test starts go to m_viewers and are killed in cleanup. The drag rows
// instead share one viewer, which lives until the display changes, a row fails or the test case
// ends.
class TestNewsProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void dragByTheTitle_data();
    void dragByTheTitle();
    void pageShowsAtItsPlace();
    void fermerWhileThePageLoadsEndsWithZero();
    void twoStartsGiveTwoWindows();

private:
    testsupport::XDisplay* display(bool windowManager);
    QProcess* startViewer(const QString& siteHost, std::vector<std::unique_ptr<QProcess>>& into);
    QProcess* startViewer(const QString& siteHost) { return startViewer(siteHost, m_viewers); }
    void stopViewers(std::vector<std::unique_ptr<QProcess>>& viewers);
    QString nginxHost() const { return QStringLiteral("127.0.0.1:%1").arg(m_nginx->port()); }
    void leftDrag(QPoint from, QPoint by);

    std::unique_ptr<testsupport::NginxPeer> m_nginx;
    std::unique_ptr<testsupport::XDisplay> m_display;
    bool m_windowManager = false;
    QTemporaryDir m_runtime;
    std::vector<std::unique_ptr<QProcess>> m_viewers;
    // The viewer and window the drag rows share while the display stays the same.
    std::vector<std::unique_ptr<QProcess>> m_dragViewer;
    // Zero means there is no drag window yet, so the next drag row starts a viewer and waits for
    // its window.
    quint64 m_dragWindow = 0;
};

void TestNewsProgram::initTestCase()
{
    if (!testsupport::XDisplay::isInstalled())
        QSKIP("Xvfb, openbox and the X tools are not installed (scripts/install-deps.sh installs them)");
    QVERIFY(m_runtime.isValid());
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    QVERIFY(newstest::serveNewsPage(*m_nginx));
    NORVANE_START_PEER(*m_nginx);
}

void TestNewsProgram::cleanup()
{
    stopViewers(m_viewers);
    // The drag rows share their window unless one of them failed.
    if (QTest::currentTestFailed())
        stopViewers(m_dragViewer);
}

void TestNewsProgram::cleanupTestCase()
{
    stopViewers(m_dragViewer);
}

void TestNewsProgram::stopViewers(std::vector<std::unique_ptr<QProcess>>& viewers)
{
    // Each running viewer is killed and awaited, so it has ended before clear destroys its
    // QProcess.
    for (auto& viewer : viewers)
        if (viewer->state() != QProcess::NotRunning) {
            viewer->kill();
            viewer->waitForFinished();
        }
    viewers.clear();
    // With the drag viewer gone, its window id is cleared, so no later row drags a window whose
    // process has ended.
    if (&viewers == &m_dragViewer)
        m_dragWindow = 0;
}

testsupport::XDisplay* TestNewsProgram::display(bool windowManager)
{
    // A display is reused while its window manager setting matches. Otherwise every viewer is
    // stopped first, since they all run on the old display.
    if (m_display && m_windowManager == windowManager)
        return m_display.get();
    stopViewers(m_viewers);
    stopViewers(m_dragViewer);
    m_display = std::make_unique<testsupport::XDisplay>();
    m_windowManager = windowManager;
    // A display that fails to start yields null, which the calling test's QVERIFY turns into a
    // failure.
    return m_display->start(windowManager) ? m_display.get() : nullptr;
}

QProcess* TestNewsProgram::startViewer(const QString& siteHost, std::vector<std::unique_ptr<QProcess>>& into)
{
    auto viewer = std::make_unique<QProcess>();
    QProcessEnvironment env = m_display->environment();
    env.insert(QStringLiteral("NORVANE_SITE_HOST"), siteHost);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    viewer->setProcessEnvironment(env);
    viewer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer->start(testsupport::builtProgramFolder() + QStringLiteral("/ombrel.exe"), {});
    // A viewer that fails to start is not kept: the unique_ptr destroys it and the caller gets
    // null.
    if (!viewer->waitForStarted())
        return nullptr;
    into.push_back(std::move(viewer));
    return into.back().get();
}

void TestNewsProgram::leftDrag(QPoint from, QPoint by)
{
    m_display->pointerTo(from);
    QTest::qWait(20);
    m_display->button(1, true);
    m_display->glide(from, from + by);
    m_display->button(1, false);
}

void TestNewsProgram::dragByTheTitle_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QPoint>("moved");
    const QPoint by(60, 45);
    // Each of the five gestures is added for both settings, those without a window manager first,
    // so the drag rows change display only once. Only the plain and shift left drags expect a move
    // by (60, 45); the others expect none.
    for (const bool wm : {false, true}) {
        const char* where = wm ? "openbox" : "no window manager";
        QTest::addRow("%s: left button", where) << wm << "left" << by;
        QTest::addRow("%s: left button with shift", where) << wm << "shift+left" << by;
        QTest::addRow("%s: right button", where) << wm << "right" << QPoint();
        QTest::addRow("%s: no button", where) << wm << "none" << QPoint();
        QTest::addRow("%s: left and right buttons", where) << wm << "left+right" << QPoint();
    }
}

void TestNewsProgram::dragByTheTitle()
{
    QFETCH(bool, windowManager);
    QFETCH(QString, gesture);
    QFETCH(QPoint, moved);
    QVERIFY(display(windowManager));
    // Only the first row on a display, or one after a failed row, starts the viewer; later rows
    // reuse its window.
    if (!m_dragWindow) {
        QProcess* viewer = startViewer(nginxHost(), m_dragViewer);
        QVERIFY(viewer);
        m_dragWindow = m_display->waitForWindow(viewer->processId(), kTitle);
        QVERIFY(m_dragWindow);
    }
    // The corner is read afresh in each row, since earlier rows leave the window moved.
    const QPoint corner = m_display->windowCorner(m_dragWindow);
    const QPoint from = corner + kOnTitle;
    const QPoint by(60, 45);

    if (gesture == QLatin1String("left")) {
        leftDrag(from, by);
        // Released, the window stays where it is while the pointer goes on.
        m_display->glide(from + by, from + by + QPoint(30, 30));
    } else if (gesture == QLatin1String("shift+left")) {
        m_display->key(QStringLiteral("shift"), true);
        leftDrag(from, by);
        m_display->key(QStringLiteral("shift"), false);
    } else if (gesture == QLatin1String("right")) {
        m_display->pointerTo(from);
        m_display->button(3, true);
        m_display->glide(from, from + by);
        m_display->button(3, false);
    } else if (gesture == QLatin1String("none")) {
        m_display->pointerTo(from);
        m_display->glide(from, from + by);
    } else {
        m_display->pointerTo(from);
        m_display->button(1, true);
        m_display->button(3, true);
        m_display->glide(from, from + by);
        m_display->button(3, false);
        m_display->button(1, false);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_display->windowCorner(m_dragWindow), corner + moved, 10000);

    // A left drag after it, by the title where the window now is: seen to end where it should,
    // it also shows that every event of the gesture had been dealt with.
    const QPoint back(-50, -40);
    // After a moving row the window sits (10, 5) from where the row began; after a still one it
    // sits (-50, -40) from there.
    leftDrag(corner + moved + kOnTitle, back);
    QTRY_COMPARE_WITH_TIMEOUT(m_display->windowCorner(m_dragWindow), corner + moved + back, 10000);
}

void TestNewsProgram::pageShowsAtItsPlace()
{
    QVERIFY(display(true));
    QProcess* viewer = startViewer(nginxHost());
    QVERIFY(viewer);
    const quint64 window = m_display->waitForWindow(viewer->processId(), kTitle);
    QVERIFY(window);
    // With the display taken as 800 by 600, QRect's centre is (399, 299). Less half of 407 by 346,
    // which is (203, 173), the corner must be (196, 126).
    const QPoint corner = m_display->windowCorner(window);
    // Centred on the screen, the frame the window manager may add aside.
    QCOMPARE(corner,
             QRect(0, 0, 800, 600).center() - QPoint(kWindowSize.width() / 2, kWindowSize.height() / 2));
    // The page's place is (8, 24) from the corner, and the engine gets up to 20 s to paint it
    // there.
    QTRY_VERIFY_WITH_TIMEOUT(
        newstest::showsPage(m_display->screen(), corner + newstest::kBrowserPlace.topLeft()), 20000);
    QVERIFY2(m_nginx->accessLog().contains(QStringLiteral("\"GET /news/b11/ HTTP/1.1\" 200")),
             qPrintable(m_nginx->accessLog()));
    // A picture of the screen is kept only when NORVANE_TEST_OUTPUT names a folder that can be
    // made.
    if (const QString out = qEnvironmentVariable("NORVANE_TEST_OUTPUT"); !out.isEmpty() && QDir().mkpath(out))
        m_display->screen().save(out + QStringLiteral("/news-screen.png"));
}

void TestNewsProgram::fermerWhileThePageLoadsEndsWithZero()
{
    // A site that takes the request and never answers: the page stays loading.
    QTcpServer silent;
    // The server takes any free loopback port, and the viewer is pointed at it instead of nginx.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QVERIFY(display(false));
    QProcess* viewer = startViewer(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    QVERIFY(viewer);
    const quint64 window = m_display->waitForWindow(viewer->processId(), kTitle);
    QVERIFY(window);
    QVERIFY(silent.waitForNewConnection(30000));
    QTcpSocket* request = silent.nextPendingConnection();
    QVERIFY(request);
    // Inside the retry loop each waitForReadyRead waits up to 100 ms, so bytes that come late are
    // still seen within the 10 s limit.
    QTRY_VERIFY_WITH_TIMEOUT(request->bytesAvailable() > 0 || request->waitForReadyRead(100), 10000);
    QVERIFY(request->readAll().startsWith("GET /news/b11/ HTTP/1.1"));

    // The close is clicked only once the request is known to be pending, so the exit with code 0
    // is tested while the page still loads.
    m_display->click(m_display->windowCorner(window) + kOnFermer);
    QVERIFY(viewer->waitForFinished(30000));
    QCOMPARE(viewer->exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer->exitCode(), 0);
}

void TestNewsProgram::twoStartsGiveTwoWindows()
{
    QVERIFY(display(false));
    QProcess* first = startViewer(nginxHost());
    QProcess* second = startViewer(nginxHost());
    QVERIFY(first && second);
    const quint64 a = m_display->waitForWindow(first->processId(), kTitle);
    const quint64 b = m_display->waitForWindow(second->processId(), kTitle);
    QVERIFY(a && b);
    QVERIFY(a != b);

    // Both at the centre, one over the other: closing the top one leaves the other open.
    m_display->click(m_display->windowCorner(a) + kOnFermer);
    // The test does not assume which viewer owned the top window; whichever ended first is the
    // closed one.
    QTRY_VERIFY_WITH_TIMEOUT(
        first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning, 30000);
    QProcess* left = first->state() == QProcess::NotRunning ? second : first;
    QProcess* gone = left == first ? second : first;
    QCOMPARE(gone->exitCode(), 0);
    QCOMPARE(left->state(), QProcess::Running);
    // The remaining viewer must still run and still have its window on the display.
    QVERIFY(m_display->waitForWindow(left->processId(), kTitle));
}

NORVANE_NEWS_TEST_MAIN(TestNewsProgram)
#include "tst_program.moc"
