// The multi-line tool tip on the toolkit's real tool tips: what is painted, the size, the
// place, and when it takes over. Its first attachment is once per program, so the two ways
// it can happen each run in a fresh copy of this test.
#include "ui/Bubble.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QToolTip>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{

// The label the tip shows now, or null when none is shown or the tip window is not a QLabel.
QLabel* shownTip()
{
    return qobject_cast<QLabel*>(ui::currentTipWindow());
}

// Columns holding ink (not the tip's background) in rows [top, top + height) of the tip.
QPair<int, int> inkColumns(const QImage& img, int top, int height, QRgb background)
{
    // Scans columns from the left, skipping a two-pixel edge; in each column the first pixel in
    // the band that differs from the background marks it as ink, so left ends as the first inked
    // column and right as the last, both -1 when the band is blank.
    int left = -1, right = -1;
    for (int x = 2; x < img.width() - 2; ++x)
        for (int y = top; y < top + height && y < img.height() - 2; ++y)
            if (img.pixel(x, y) != background) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

// The first attachment, in a program where no tip was shown yet or where one is shown now.
int attachScenario(const QString& which)
{
    // Run in a child process, since attaching happens once per program; each non-zero return names
    // the first check that failed, and the parent only compares the exit code with 0.
    QWidget w;
    w.setGeometry(100, 100, 200, 100);
    w.show();
    const QPoint at(300, 300);
    QCursor::setPos(at);
    const QString text = QStringLiteral("un\r\ndeux lignes");
    if (which == QLatin1String("while-a-tip-is-shown")) {
        QToolTip::showText(at, text, &w);
        if (!shownTip())
            return 2;
        if (shownTip()->size() == ui::CalcBubbleSize(text, ui::bubbleFont()))
            return 3; // still the toolkit's own tip: not sized by us
        // Attaching while a tip is up must take it over at once, whereas in the other branch the
        // state stays Waiting until the next showText.
        if (!ui::AttachBubble() || ui::bubbleState() != ui::BubbleState::TakenOver)
            return 4;
    } else {
        if (!ui::AttachBubble() || ui::bubbleState() != ui::BubbleState::Waiting)
            return 5;
        QToolTip::showText(at, text, &w);
        if (ui::bubbleState() != ui::BubbleState::TakenOver)
            return 6;
    }
    // Either way the label shown must end with exactly the size CalcBubbleSize gives for the text
    // in the bubble font.
    if (!shownTip() || shownTip()->size() != ui::CalcBubbleSize(text, ui::bubbleFont()))
        return 7;
    if (ui::AttachBubble() || ui::bubbleState() != ui::BubbleState::TakenOver)
        return 8; // a second call does nothing
    return 0;
}

} // namespace

class TstBubble : public QObject
{
    Q_OBJECT

private slots:
    void firstAttachment_data();
    void firstAttachment();
    void markers_data();
    void markers();
    void placeOnTheScreen_data();
    void placeOnTheScreen();
    void paintedTips_data();
    void paintedTips();
    void tipFollowsThePointer_data();
    void tipFollowsThePointer();
    void fontChangeShowsInTheNextTip();

private:
    void showTip(const QPoint& at, const QString& text);
    QWidget m_owner;
};

void TstBubble::firstAttachment_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("before any tip existed") << "before-any-tip";
    QTest::newRow("while a tip is shown") << "while-a-tip-is-shown";
}

void TstBubble::firstAttachment()
{
    QFETCH(QString, scenario);
    // The child is this same executable started with --attach, which main sends to attachScenario
    // instead of the test runner; forwarded channels put its output in this run's log.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--attach"), scenario});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
}

void TstBubble::markers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("alignment");
    QTest::newRow("<c>") << "<c>un"
                         << "un" << int(Qt::AlignHCenter);
    QTest::newRow("<C>") << "<C>un"
                         << "un" << int(Qt::AlignHCenter);
    QTest::newRow("<r>") << "<r>un"
                         << "un" << int(Qt::AlignRight);
    QTest::newRow("<R> alone") << "<R>"
                               << "" << int(Qt::AlignRight);
    QTest::newRow("no marker") << "un\r\ndeux"
                               << "un\r\ndeux" << int(Qt::AlignLeft);
    // Only a full three-character marker counts: an unclosed "<c" or another tag such as "<b>"
    // stays in the text and leaves the alignment left.
    QTest::newRow("short, not a marker") << "<c"
                                         << "<c" << int(Qt::AlignLeft);
    QTest::newRow("other tag") << "<b>x"
                               << "<b>x" << int(Qt::AlignLeft);
}

void TstBubble::markers()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, alignment);
    const ui::BubbleText t = ui::splitBubbleMarker(text);
    QCOMPARE(t.text, shown);
    QCOMPARE(t.alignment, alignment);
}

void TstBubble::placeOnTheScreen_data()
{
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("x");
    // Worked cases: centred is the pointer minus half the width (500 − 100/2 = 450, and 101/2
    // truncates to 50); pointer 10 would give −40, pulled to 0; pointer 1004 would end at 1054,
    // past 1024, so it sits at 1024 − 100 = 924; a tip wider than the screen gets 1024 − 1100 =
    // −76, the right edge winning over the left.
    QTest::newRow("near the left edge") << 10 << 100 << 1024 << 0;
    QTest::newRow("20 pixels from the right edge") << 1004 << 100 << 1024 << 924;
    QTest::newRow("centred") << 500 << 100 << 1024 << 450;
    QTest::newRow("odd width truncates") << 500 << 101 << 1024 << 450;
    QTest::newRow("wider than the screen") << 10 << 1100 << 1024 << -76;
}

void TstBubble::placeOnTheScreen()
{
    QFETCH(int, pointer);
    QFETCH(int, width);
    QFETCH(int, screen);
    QFETCH(int, x);
    QCOMPARE(ui::bubbleX(pointer, width, screen), x);
}

void TstBubble::showTip(const QPoint& at, const QString& text)
{
    // Attaches on first use only, since a later AttachBubble call returns false, as attachScenario
    // checks.
    if (ui::bubbleState() == ui::BubbleState::NotInstalled)
        QVERIFY(ui::AttachBubble());
    // Hides any earlier tip and waits until it is gone, so the label checked below belongs to this
    // text and not to the previous call.
    QToolTip::hideText();
    QTRY_VERIFY(!shownTip());
    QCursor::setPos(at);
    QToolTip::showText(at, text, &m_owner);
    QVERIFY(shownTip());
    QCOMPARE(shownTip()->text(), text);
}

void TstBubble::paintedTips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("alignment");
    QTest::newRow("<c>, two lines of different lengths")
        << "<c>Norvane\r\n* Ping = 1234 ms" << QStringList{u"Norvane"_s, u"* Ping = 1234 ms"_s}
        << int(Qt::AlignHCenter);
    QTest::newRow("<C> the same") << "<C>Norvane\r\n* Ping = 1234 ms"
                                  << QStringList{u"Norvane"_s, u"* Ping = 1234 ms"_s}
                                  << int(Qt::AlignHCenter);
    QTest::newRow("<r>") << "<r>ab\r\nabcdefghij" << QStringList{u"ab"_s, u"abcdefghij"_s}
                         << int(Qt::AlignRight);
    QTest::newRow("two CR LF, three lines")
        << "Norvane\r\n* Ping = 12 ms\r\n* Descendant = Test Non effectué "
        << QStringList{u"Norvane"_s, u"* Ping = 12 ms"_s, u"* Descendant = Test Non effectué "_s}
        << int(Qt::AlignLeft);
    QTest::newRow("short, not a marker") << "<c" << QStringList{u"<c"_s} << int(Qt::AlignLeft);
}

void TstBubble::paintedTips()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(int, alignment);
    showTip(QPoint(400, 300), text);
    QLabel* tip = shownTip();
    const QFontMetrics fm(ui::bubbleFont());
    int widest = 0;
    for (const QString& l : lines)
        widest = qMax(widest, fm.horizontalAdvance(l));
    // Exactly the longest line plus border and margin on each side, and the lines' height.
    QCOMPARE(tip->width(), widest + 4);
    // One font line for each text line plus the same 4 pixels, so three lines in a 15-pixel font
    // make 49.
    QCOMPARE(tip->height(), int(lines.size()) * fm.height() + 4);

    const QImage img = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The pixel at (2, 2) is inside the border and margin and is taken as the background; the
    // corner pixel must differ because the border is painted there.
    const QRgb background = img.pixel(2, 2);
    QVERIFY(img.pixel(0, 0) != background); // the border
    for (int i = 0; i < lines.size(); ++i) {
        const auto [left, right] = inkColumns(img, 2 + i * fm.height(), fm.height(), background);
        QVERIFY2(left >= 0, qPrintable(QStringLiteral("line %1 not painted").arg(i)));
        const int lineWidth = fm.horizontalAdvance(lines[i]);
        // Where the line's box starts for its alignment; ink lies within a few pixels of it.
        const int start = alignment == Qt::AlignLeft    ? 2
                          : alignment == Qt::AlignRight ? 2 + widest - lineWidth
                                                        : 2 + (widest - lineWidth) / 2;
        // For "<r>ab" under "abcdefghij", the short line starts at 2 plus the width difference;
        // centring takes half of that difference, truncated.
        QVERIFY2(qAbs(left - start) <= 2,
                 qPrintable(QStringLiteral("line %1 at %2, expected %3").arg(i).arg(left).arg(start)));
        QVERIFY(right <= start + lineWidth + 1);
    }
    // The marker is never shown: a first line "<c>..." would be wider than measured.
    QVERIFY(inkColumns(img, 2, fm.height(), background).second < tip->width() - 2);
}

void TstBubble::tipFollowsThePointer_data()
{
    QTest::addColumn<int>("pointerFromLeft"); // negative: from the right edge
    QTest::newRow("pointer at x 10") << 10;
    QTest::newRow("pointer 20 pixels from the right edge") << -20;
    QTest::newRow("pointer in the middle") << 400;
}

void TstBubble::tipFollowsThePointer()
{
    QFETCH(int, pointerFromLeft);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // A negative row value counts from the right edge, so −20 on a 1024-wide screen puts the
    // pointer at 1004.
    const int px = pointerFromLeft >= 0 ? pointerFromLeft : screenWidth + pointerFromLeft;
    const QString text = QStringLiteral("* Descendant = Test Non effectué ");
    showTip(QPoint(px, 200), text);
    const QRect place = shownTip()->geometry(); // the window itself, not a frame around it
    QVERIFY(place.width() > 40);
    // The place must match bubbleX for the label's real width, and the whole tip must lie on the
    // screen.
    QCOMPARE(place.x(), ui::bubbleX(px, place.width(), screenWidth));
    QVERIFY(place.left() >= 0 && place.right() < screenWidth);
}

void TstBubble::fontChangeShowsInTheNextTip()
{
    // The bubble's font is expected to follow the application font set for QStatusBar, so doubling
    // it must show in the next tip's size; the old font is set back at the end.
    const QFont before = QApplication::font("QStatusBar");
    QFont bigger = before;
    bigger.setPointSizeF(before.pointSizeF() * 2);
    QApplication::setFont(bigger, "QStatusBar");
    const QString text = QStringLiteral("un\r\ndeux");
    showTip(QPoint(400, 300), text);
    QCOMPARE(shownTip()->size(), ui::CalcBubbleSize(text, bigger));
    QVERIFY(ui::CalcBubbleSize(text, bigger).height() > ui::CalcBubbleSize(text, before).height());
    QApplication::setFont(before, "QStatusBar");
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The position of --attach among the arguments; when it is present the program runs the named
    // attachment scenario and exits with its code instead of running the tests.
    const int i = int(args.indexOf(QStringLiteral("--attach")));
    if (i >= 0)
        return attachScenario(args.value(i + 1));
    TstBubble test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bubble.moc"
