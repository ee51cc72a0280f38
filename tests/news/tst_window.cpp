// The news window on the offscreen platform, against the web site's news page served by
// nginx on loopback: its look and places, the page it asks for and shows, and a site that
// cannot be reached.
#include "News/FrmMain.h"
#include "NewsTestKit.h"
#include "support/EnvSetting.h"
#include "support/FreePort.h"
#include "ui/Cursors.h"
#include "ui/Fonts.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <memory>
#include <QScreen>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>

using testsupport::EnvSetting;

class TestNewsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowLook();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void titleLabel();
    void asksForTheNewsPageAndShowsIt();
    void unreachableSiteLeavesTheWindowOpen();
    void unreachableSiteShowsAFrenchMessageThatFits_data();
    void unreachableSiteShowsAFrenchMessageThatFits();
    void fermerEndsTheWindow();

private:
    FrmMain* open();

    std::unique_ptr<testsupport::NginxPeer> m_nginx;
    std::unique_ptr<FrmMain> m_win;
};

void TestNewsWindow::initTestCase()
{
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    QVERIFY(newstest::serveNewsPage(*m_nginx));
    NORVANE_START_PEER(*m_nginx);
}

void TestNewsWindow::cleanup()
{
    m_win.reset();
}

FrmMain* TestNewsWindow::open()
{
    m_win = std::make_unique<FrmMain>();
    m_win->load();
    m_win->show();
    return m_win.get();
}

void TestNewsWindow::windowLook()
{
    EnvSetting site("NORVANE_SITE_HOST", testsupport::closedLoopbackHost());
    FrmMain* w = open();
    // The window's size is fixed at 407 by 346, and equal minimum and maximum sizes mean it cannot
    // be resized.
    QCOMPARE(w->size(), QSize(407, 346));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->windowTitle(), QStringLiteral("News @Norvane"));
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    // Masking with Qt::WindowType_Mask keeps only the window-type bits, so comparing with
    // Qt::Window rules out the Tool, Dialog and Popup types while ignoring the hint flags checked
    // above.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window); // a taskbar button, not a tool window
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Integer division puts the top left at the available area's centre minus (203, 173), since
    // 407 / 2 is 203 and 346 / 2 is 173.
    QCOMPARE(w->pos(), screen.center() - QPoint(407 / 2, 346 / 2));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(0, 0, 0));
}

void TestNewsWindow::controlsAtTheirPlaces_data()
{
    // Each row names a control by its object name and gives the exact geometry it must have. The
    // skin row covers the whole 407 by 346 window.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("skin") << "Image1" << QRect(0, 0, 407, 346);
    QTest::newRow("browser") << "WebBrowser1" << newstest::kBrowserPlace;
    QTest::newRow("title") << "lbltitle" << QRect(0, 1, 407, 17);
    QTest::newRow("close") << "Fermer" << QRect(152, 310, 85, 26);
}

void TestNewsWindow::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    EnvSetting site("NORVANE_SITE_HOST", testsupport::closedLoopbackHost());
    FrmMain* w = open();
    // FindDirectChildrenOnly requires each control to be an immediate child of the window, so a
    // control nested inside another widget fails here even if its geometry is right.
    auto* control = w->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    QVERIFY(control->isVisible());
    // Nothing lies over it at its middle: the skin only where no other control is.
    if (name != QLatin1String("Image1")) {
        // childAt returns the deepest widget at that point. It must be the control or one of its
        // children. The skin is skipped because the other controls lie over it.
        QWidget* top = w->childAt(place.center());
        QVERIFY(top == control || control->isAncestorOf(top));
    }
}

void TestNewsWindow::titleLabel()
{
    EnvSetting site("NORVANE_SITE_HOST", testsupport::closedLoopbackHost());
    FrmMain* w = open();
    QCOMPARE(w->lbltitle->text(), QStringLiteral("News @Norvane"));
    QCOMPARE(w->lbltitle->foreColor(), QColor(Qt::white));
    QVERIFY(w->lbltitle->isTransparent());
    QCOMPARE(w->lbltitle->alignment(), Qt::AlignCenter);
    QCOMPARE(w->lbltitle->font().family(), ui::defaultFont().family());
    QCOMPARE(w->lbltitle->font().pointSizeF(), 8.25);
    QVERIFY(!w->lbltitle->font().bold());
    // Cursors are compared through their rendered pixmaps as images, pixel by pixel.
    QCOMPARE(w->Fermer->cursor().pixmap().toImage(), ui::pointingHandCursor().pixmap().toImage());

    // Painted, the caption is whole, white on the band, and centred.
    const QImage shot = w->grab().toImage();
    // left starts past the last column and right at -1, so every light pixel narrows the span. If
    // none is found, painted comes out as -width and the next check fails.
    int left = shot.width(), right = -1;
    // Rows 1 to 17 are the title label's band, which sits at y 1 with height 17.
    for (int y = 1; y < 18; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).lightness() > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const int painted = right - left + 1;
    // The painted span may fall up to 2 px short of the font's advance for the text, which allows
    // for faint anti-aliased edges at either end.
    QVERIFY2(painted >= QFontMetrics(w->lbltitle->font()).horizontalAdvance(w->lbltitle->text()) - 2,
             qPrintable(QString::number(painted)));
    // 203 is the window's centre column, 407 / 2. For example, ink from 170 to 238 has its
    // midpoint at 204, which is 1 px off and passes.
    QVERIFY2(qAbs((left + right) / 2 - 203) <= 2, qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
}

void TestNewsWindow::asksForTheNewsPageAndShowsIt()
{
    // The host carries nginx's port, and newsAddress builds the URL from it, as the next line
    // checks.
    EnvSetting site("NORVANE_SITE_HOST", QStringLiteral("127.0.0.1:%1").arg(m_nginx->port()));
    QCOMPARE(FrmMain::newsAddress(), QStringLiteral("http://127.0.0.1:%1/news/b11/").arg(m_nginx->port()));
    m_win = std::make_unique<FrmMain>();
    // The spy is made before load(), so no loadFinished signal can be missed.
    QSignalSpy loaded(m_win->WebBrowser1, &QWebEngineView::loadFinished);
    m_win->load();
    // The load only asks for the page: the window shows before it comes.
    QVERIFY(loaded.isEmpty());
    m_win->show();
    // Waits up to 30 s until the last loadFinished reports success (its first argument is true).
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 30000);
    QCOMPARE(m_win->WebBrowser1->url(), QUrl(FrmMain::newsAddress()));

    // The first line of nginx's access log must be a GET of the news path answered with status
    // 200.
    const QStringList requests = m_nginx->accessLog().split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!requests.isEmpty());
    QVERIFY2(requests.first().contains(QStringLiteral("\"GET /news/b11/ HTTP/1.1\" 200")),
             qPrintable(requests.first()));

    QString text;
    // toPlainText answers asynchronously. QTRY_COMPARE spins the event loop, which gives the
    // callback its chance to fill text.
    m_win->WebBrowser1->page()->toPlainText([&text](const QString& t) { text = t; });
    QTRY_COMPARE(text.trimmed(), newstest::kPageText);

    // On the screen at the view's place, inside the window's frame.
    QTRY_VERIFY_WITH_TIMEOUT(newstest::showsPage(m_win->grab().toImage(), newstest::kBrowserPlace.topLeft()),
                             10000);
    const QImage shot = m_win->grab().toImage();
    // A screenshot is saved only when NORVANE_TEST_OUTPUT is set and its folder can be made.
    if (const QString out = qEnvironmentVariable("NORVANE_TEST_OUTPUT"); !out.isEmpty() && QDir().mkpath(out))
        shot.save(out + QStringLiteral("/news-window.png"));
    // The points are near the left and right edges at y 100, just under the title band at y 20,
    // and just above the close button at y 308 (the button starts at y 310). The page colour must
    // appear at none of them.
    for (const QPoint p : {QPoint(4, 100), QPoint(403, 100), QPoint(200, 20), QPoint(200, 308)})
        QVERIFY2(shot.pixelColor(p) != newstest::kPageColour,
                 qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
}

void TestNewsWindow::unreachableSiteLeavesTheWindowOpen()
{
    EnvSetting site("NORVANE_SITE_HOST", testsupport::closedLoopbackHost());
    m_win = std::make_unique<FrmMain>();
    QSignalSpy loaded(m_win->WebBrowser1, &QWebEngineView::loadFinished);
    m_win->load();
    m_win->show();
    // The page's load fails; the window's own message may load after it.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(loaded.cbegin(), loaded.cend(),
                                         [](const QList<QVariant>& args) { return !args.at(0).toBool(); }),
                             30000);
    QVERIFY(m_win->isVisible());
    // The form stays loaded after the failure, not just visible.
    QVERIFY(m_win->isFormLoaded());
    // Still at the news address once the window's message has replaced the failed page.
    QTRY_COMPARE_WITH_TIMEOUT(m_win->WebBrowser1->url(), QUrl(FrmMain::newsAddress()), 10000);
}

void TestNewsWindow::unreachableSiteShowsAFrenchMessageThatFits_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("closed port") << false;
    // Accepts the connection and never answers: the window's own time limit ends the wait.
    QTest::newRow("server that never answers") << true;
}

void TestNewsWindow::unreachableSiteShowsAFrenchMessageThatFits()
{
    QFETCH(bool, silent);
    // Declared outside the branch so the listener lives until the end of the test. Only the silent
    // row makes it listen.
    QTcpServer silentServer;
    QString host = testsupport::closedLoopbackHost();
    if (silent) {
        QVERIFY(silentServer.listen(QHostAddress::LocalHost));
        // serverPort gives the port the kernel picked, since listen was called without one.
        host = QStringLiteral("127.0.0.1:%1").arg(silentServer.serverPort());
    }
    EnvSetting site("NORVANE_SITE_HOST", host);
    m_win = std::make_unique<FrmMain>();
    // The time limit is shortened before load(), so the silent row gives up after 1.5 s, well
    // inside the 30 s wait below.
    m_win->pageTimeLimit = std::chrono::milliseconds(1500);
    m_win->load();
    m_win->show();
    QWebEnginePage* page = m_win->WebBrowser1->page();
    // Answers come after the call returns: they go to a place that outlives it.
    const auto text = std::make_shared<QString>();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Each poll asks again and checks the answer from an earlier poll, so the first check
            // sees an empty string.
            page->toPlainText([text](const QString& t) { *text = t; });
            // simplified() collapses line breaks and runs of spaces, so only the words of the
            // message are compared.
            return text->simplified() ==
                   QStringLiteral("Les nouvelles ne peuvent pas être affichées pour le moment.");
        }(),
        30000);

    // Nothing runs over the view: no scrolling in either direction.
    const auto fits = std::make_shared<QVariant>();
    // A document no wider and no taller than the viewport has nothing to scroll in either
    // direction.
    page->runJavaScript(QStringLiteral("document.documentElement.scrollWidth <= innerWidth && "
                                       "document.documentElement.scrollHeight <= innerHeight"),
                        [fits](const QVariant& v) { *fits = v; });
    // The QVariant stays invalid until the callback runs, so waiting for validity tells an answer
    // apart from no answer.
    QTRY_VERIFY(fits->isValid());
    QVERIFY(fits->toBool());

    // On the screen: white text on black, whole inside the view's place, clear of its edges.
    const QRect view = newstest::kBrowserPlace;
    QImage shot;
    QRect ink;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            shot = m_win->grab().toImage();
            ink = QRect();
            // Builds the bounding box of every pixel lighter than 160 inside the view's place. It
            // starts empty on each poll.
            for (int y = view.top(); y <= view.bottom(); ++y)
                for (int x = view.left(); x <= view.right(); ++x)
                    if (shot.pixelColor(x, y).lightness() > 160)
                        ink |= QRect(x, y, 1, 1);
            // The poll ends once the ink is more than 100 px wide and the corner just inside the
            // view is black.
            return ink.width() > 100 && shot.pixelColor(view.topLeft() + QPoint(2, 2)) == QColor(Qt::black);
        }(),
        10000);
    if (const QString out = qEnvironmentVariable("NORVANE_TEST_OUTPUT"); !out.isEmpty() && QDir().mkpath(out))
        shot.save(out + QStringLiteral("/news-unavailable-%1.png")
                            .arg(silent ? QStringLiteral("silent") : QStringLiteral("closed")));
    // The four points are the view's corners, each inset by 2 px. All must stay black.
    for (const QPoint p :
         {view.topLeft() + QPoint(2, 2), view.bottomRight() - QPoint(2, 2),
          QPoint(view.right() - 2, view.top() + 2), QPoint(view.left() + 2, view.bottom() - 2)})
        QCOMPARE(shot.pixelColor(p), QColor(Qt::black));
    // The ink must fit inside the view shrunk by 8 px on every side, which leaves a margin around
    // the text.
    QVERIFY2(view.adjusted(8, 8, -8, -8).contains(ink),
             qPrintable(
                 QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
}

void TestNewsWindow::fermerEndsTheWindow()
{
    EnvSetting site("NORVANE_SITE_HOST", testsupport::closedLoopbackHost());
    FrmMain* w = open();
    // The point (42, 13) is the middle of the 85 by 26 button: 85 / 2 and 26 / 2.
    QTest::mouseClick(w->Fermer, Qt::LeftButton, {}, QPoint(42, 13));
    QVERIFY(!w->isVisible());
    // Closing with the button unloads the form, not just hides it.
    QVERIFY(!w->isFormLoaded());
}

NORVANE_NEWS_TEST_MAIN(TestNewsWindow)
#include "tst_window.moc"
