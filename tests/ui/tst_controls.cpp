/*
 * Qt Test cases for the ui controls: spin button, picture box, label, text box, command button,
 * combo box, check box, progress bar, report list and timer. QTEST_MAIN runs each private slot as
 * a test, and a slot with a `_data` companion runs once per row, reading that row's columns
 * through QFETCH. A test builds a control with a parent and a geometry, drives it through its
 * methods or through QTest key and mouse events, then checks values, QSignalSpy counts or pixels.
 * Pixel checks compare a grab of the control with a reference: a QPainter result, a plain QLabel,
 * the same control showing other text, or a grab taken before a change. Tests that read the
 * screen's copy of a window first show it and wait until it is exposed.
 */
#include "support/EditorPaint.h"
#include "support/PaintedInk.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/PaintTarget.h"
#include "ui/PictureBox.h"
#include "ui/ProgressBar.h"
#include "ui/ReportList.h"
#include "ui/SpinButton.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// Bounding box of the dark pixels of a picture inside `area`: text painted on a light ground.
QRect darkInk(const QImage& picture, const QRect& area)
{
    // Starts as a null rect, and uniting a null rect with a one-pixel rect gives that pixel, so
    // the box grows pixel by pixel from nothing.
    QRect ink;
    // Clipping the scanned area to the image keeps `pixel()` inside the picture even when a caller
    // passes an item rect that reaches past its edges.
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            // "Dark" is a grey level below the midpoint: a gray value of 127 counts as ink and 128
            // does not.
            if (qGray(picture.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // Null when no pixel is dark, which is why callers check `isEmpty()` before they measure the
    // box.
    return ink;
}
} // namespace

// QObject subclass whose private slots QtTest calls in declaration order. Q_OBJECT needs the
// generated moc file, which is included at the end because the class lives in this .cpp.
class TstControls : public QObject
{
    Q_OBJECT

private slots:
    void spinButton_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("presses"); // u = upper arrow, d = lower arrow
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("changes");
        // Each row runs with the step of 10 passed to the constructor. For "up and down", 100 goes
        // to 110, then 120, then back to 110, which makes three changes.
        QTest::newRow("one step up") << 10 << 500 << 100 << u"u"_s << 110 << 1;
        QTest::newRow("up and down") << 10 << 500 << 100 << u"uud"_s << 110 << 3;
        // 490 plus 10 reaches 500. The second press cannot move the value, so it changes once and
        // still emits two SpinUp events.
        QTest::newRow("stops at the maximum") << 10 << 500 << 490 << u"uu"_s << 500 << 1;
        QTest::newRow("stops at the minimum") << 10 << 2000 << 10 << u"d"_s << 10 << 0;
        // 995 plus 10 would give 1005, which is pulled back to the maximum of 1000. That still
        // counts as one change.
        QTest::newRow("a step past the limit lands on it") << 0 << 1000 << 995 << u"u"_s << 1000 << 1;
        // A start of 1000 is outside the 10..500 range and is kept. Up does nothing, and down
        // moves one step, to 990, not to the maximum.
        QTest::newRow("above the range, up stays") << 10 << 500 << 1000 << u"u"_s << 1000 << 0;
        QTest::newRow("above the range, down moves toward it") << 10 << 500 << 1000 << u"d"_s << 990 << 1;
        // A start of 0 lies below the minimum of 10. One press up lands on 10.
        QTest::newRow("below the range, up moves toward it") << 10 << 500 << 0 << u"u"_s << 10 << 1;
    }

    void spinButton()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, start);
        QFETCH(QString, presses);
        QFETCH(int, value);
        QFETCH(int, changes);
        // Arguments are parent, geometry, min, max, step and starting value. A null parent makes a
        // top-level control that is never shown.
        ui::SpinButton sb(nullptr, QRect(0, 0, 17, 17), min, max, 10, start);
        // Change counts only real value moves. SpinUp and SpinDown count presses, which the row's
        // `changes` and the arrow counts below tell apart.
        QSignalSpy change(&sb, &ui::SpinButton::Change);
        QSignalSpy up(&sb, &ui::SpinButton::SpinUp);
        QSignalSpy down(&sb, &ui::SpinButton::SpinDown);
        for (QChar c : presses)
            c == u'u' ? sb.spinUp() : sb.spinDown();
        QCOMPARE(sb.value(), value);
        QCOMPARE(change.count(), changes);
        // Every press has its arrow event, whether the value moved or not.
        QCOMPARE(up.count(), int(presses.count(u'u')));
        QCOMPARE(down.count(), int(presses.count(u'd')));
    }

    void spinArrowEventComesAfterTheValueChanged()
    {
        // The options dialog's rule for its maximum: it reads the already changed value and
        // may take the press back by setting the value itself.
        ui::SpinButton tMin(nullptr, QRect(), 0, 1000, 10, 100);
        ui::SpinButton tMax(nullptr, QRect(), 0, 1000, 10, 110);
        QList<int> seen;
        // The handler records the value it sees. Getting 100 rather than 110 shows that SpinDown
        // fires after the step was applied.
        connect(&tMax, &ui::SpinButton::SpinDown, this, [&] {
            seen << tMax.value();
            // Both values are now 100, so the handler adds one smallChange back: 100 plus 10 gives
            // 110 again.
            if (tMin.value() >= tMax.value())
                tMax.setValue(tMax.value() + tMax.smallChange());
        });
        tMax.spinDown();
        QCOMPARE(seen, QList<int>{100});
        // The press is undone through setValue from inside the signal handler, and the undo
        // sticks.
        QCOMPARE(tMax.value(), 110);
    }

    void spinButtonArrowsByMouse()
    {
        ui::SpinButton sb(nullptr, QRect(0, 0, 17, 17), 0, 100, 10, 50);
        // In a 17-pixel-high button, y = 3 lies in the upper half, so the click steps up: 50
        // becomes 60.
        QTest::mouseClick(&sb, Qt::LeftButton, Qt::NoModifier, QPoint(8, 3));
        QCOMPARE(sb.value(), 60);
        // y = 14 is in the lower half. Two clicks step down twice, from 60 to 40.
        QTest::mouseClick(&sb, Qt::LeftButton, Qt::NoModifier, QPoint(8, 14));
        QTest::mouseClick(&sb, Qt::LeftButton, Qt::NoModifier, QPoint(8, 14));
        QCOMPARE(sb.value(), 40);
    }

    void lineLeavesTheEndPixelOut_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("pixels");
        // Pixels 2..8 are drawn and the end pixel 9 is left out: 7 pixels.
        QTest::newRow("horizontal") << QPoint(2, 5) << QPoint(9, 5) << 7;
        // Going upward from y 9 to y 2 gives 8 pixels, with y 1 left out.
        QTest::newRow("vertical up") << QPoint(4, 9) << QPoint(4, 1) << 8;
        // The longer axis is 9 rows long, so one pixel per row for rows 0..8 gives 9.
        QTest::newRow("steep diagonal") << QPoint(0, 0) << QPoint(3, 9) << 9;
        // Drawn backwards along x, the longer axis of 12 gives 12 pixels, with the end at x 0 left
        // out.
        QTest::newRow("shallow backwards") << QPoint(12, 6) << QPoint(0, 2) << 12;
        QTest::newRow("zero length draws nothing") << QPoint(3, 3) << QPoint(3, 3) << 0;
        // The line covers x -5..3, and only columns 0..3 fall inside the 16-pixel-wide box: 4
        // pixels.
        QTest::newRow("partly outside") << QPoint(-5, 2) << QPoint(4, 2) << 4;
    }

    void lineLeavesTheEndPixelOut()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, pixels);
        ui::PictureBox pb(nullptr, QRect(0, 0, 16, 12));
        pb.setBackColor(Qt::white);
        // An unusual pen colour lets the pixel count below find only line pixels on the white
        // ground.
        pb.setPenColor(QColor(255, 128, 128));
        pb.moveTo(from.x(), from.y());
        pb.lineTo(to.x(), to.y());
        int drawn = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += pb.pixel(x, y) == QColor(255, 128, 128) ? 1 : 0;
        QCOMPARE(drawn, pixels);
        // The end point stays background in every row, including zero length, where start and end
        // are the same pixel.
        QCOMPARE(pb.pixel(to.x(), to.y()), QColor(Qt::white));
        // The first pixel is checked only when it lies inside the image and something was drawn:
        // "partly outside" starts at x -5.
        if (pixels > 0 && pb.image().valid(from))
            QCOMPARE(pb.pixel(from.x(), from.y()), QColor(255, 128, 128));
        // lineTo leaves the current position at the end point, so a following lineTo would
        // continue from there.
        QCOMPARE(QPoint(pb.currentX(), pb.currentY()), to);
    }

    void blockCopyScrollsAndClips()
    {
        ui::PictureBox graph(nullptr, QRect(0, 0, 10, 4));
        ui::PictureBox tmp(nullptr, QRect(0, 0, 10, 4));
        graph.setBackColor(Qt::white);
        tmp.setBackColor(Qt::white);
        // Row 1 gets red values of 0, 20, …, 180, so the column a pixel came from can be read off
        // its red channel after a copy.
        for (int x = 0; x < 10; ++x)
            graph.setPixel(x, 1, QColor(x * 20, 0, 0));
        // Scroll two pixels left through the buffer, as the graph does.
        tmp.bitBlt(0, 0, 8, 4, graph, 2, 0);
        graph.bitBlt(0, 0, 10, 4, tmp, 0, 0);
        // Column 0 now holds what was column 2 (red 40), and column 7 holds column 9 (red 180).
        QCOMPARE(graph.pixel(0, 1), QColor(40, 0, 0));
        QCOMPARE(graph.pixel(7, 1), QColor(180, 0, 0));
        QCOMPARE(graph.pixel(8, 1), QColor(Qt::white)); // the buffer's right strip kept its pixels
        // Out of range: clipped, no crash.
        graph.bitBlt(8, 2, 50, 50, tmp, -3, -1);
        // Writes to pixels outside the box are ignored.
        graph.setPixel(-1, 0, Qt::black);
        graph.setPixel(10, 0, Qt::black);
        // Reading outside the box gives an invalid QColor rather than a colour.
        QCOMPARE(graph.pixel(10, 0), QColor());
        // Cls puts the background picture back.
        QImage back(10, 4, QImage::Format_RGB32);
        back.fill(QColor(0, 66, 128));
        // setPicture sets the background that cls restores, so a later drawing on tmp is wiped
        // back to that picture, not to the back colour.
        tmp.setPicture(back);
        tmp.setPixel(3, 3, Qt::red);
        tmp.cls();
        QCOMPARE(tmp.pixel(3, 3), QColor(0, 66, 128));
    }

    // What the window shows of a picture box and of a label lying on it: the box's pixels at
    // its place, the label's caption over them, nothing over the opaque sibling that covers a
    // part, and after a partial update only what was asked for. The window's buffer (where both
    // write their pixels themselves) must hold what a grab through a painter shows.
    void pictureShownAsDrawn()
    {
        QWidget window;
        window.resize(200, 120);
        ui::PictureBox pb(&window, QRect(30, 20, 100, 60));
        pb.setBackColor(Qt::white);
        // A diagonal of distinct colours from box (20, 0) to (79, 59): any offset or stretch in
        // what the window shows would move or change these pixels.
        for (int i = 0; i < 60; ++i)
            pb.setPixel(i + 20, i, QColor(i * 4, 255 - i * 4, 128));
        pb.setPenColor(QColor(0, 66, 128));
        pb.moveTo(0, 30);
        pb.lineTo(100, 30);
        // The label is a child of the box, so its window place is its own geometry shifted by the
        // box's position, as worked out below.
        ui::Label caption(&pb, QRect(3, 2, 90, 14), u"t Max (240 ms)"_s);
        caption.setForeColor(QColor(0, 66, 128));
        // An opaque red sibling at window (100..159, 50..99) covers the box's lower right corner,
        // which reaches to (129, 79).
        QWidget cover(&window);
        cover.setGeometry(100, 50, 60, 50);
        cover.setAutoFillBackground(true);
        QPalette red = cover.palette();
        red.setColor(QPalette::Window, Qt::red);
        cover.setPalette(red);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Runs the pending paint events, so the window's buffer is filled before it is read.
        QCoreApplication::processEvents();

        // `buffer` reads what the screen holds for the window. `painted` renders the widgets anew
        // through a painter. The two must agree.
        const auto buffer = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
        const auto painted = [&] { return window.grab().toImage(); };
        QCOMPARE(buffer(), painted());
        const QRect coverPlace = cover.geometry();
        const QRect captionPlace = caption.geometry().translated(pb.pos());
        const QImage shown = buffer();
        int inked = 0;
        for (int y = 20; y < 80; ++y)
            for (int x = 30; x < 130; ++x) {
                // Window coordinates map to box coordinates by subtracting the box's position of
                // (30, 20).
                const QColor want = coverPlace.contains(x, y) ? QColor(Qt::red) : pb.pixel(x - 30, y - 20);
                // Inside the caption's rect, pixels that differ from the box are the caption's
                // text and are only counted. Anywhere else a difference fails the test.
                if (captionPlace.contains(x, y))
                    inked += shown.pixelColor(x, y) != want ? 1 : 0;
                else if (shown.pixelColor(x, y) != want)
                    QFAIL(qPrintable(u"(%1, %2) is %3"_s.arg(x).arg(y).arg(shown.pixelColor(x, y).name())));
            }
        // Requiring more than 20 differing pixels makes sure the caption really was drawn over the
        // picture.
        QVERIFY(inked > 20);

        // Three pixels change: one is shown again, one is not asked for, one lies under the cover.
        pb.setPixel(5, 40, Qt::green);
        // Box (90, 10) is window (120, 30). No update rect covers it, so the window must still
        // show white there.
        pb.setPixel(90, 10, Qt::blue);
        // Box (80, 40) is window (110, 60). It lies inside the second update rect but under the
        // red cover, so red must remain.
        pb.setPixel(80, 40, Qt::blue);
        pb.update(QRect(4, 39, 3, 3));
        pb.update(QRect(78, 38, 5, 5));
        QCoreApplication::processEvents();
        const QImage after = buffer();
        QCOMPARE(after.pixelColor(35, 60), QColor(Qt::green));
        QCOMPARE(after.pixelColor(120, 30), QColor(Qt::white));
        QCOMPARE(after.pixelColor(110, 60), QColor(Qt::red));
        // The whole box again, the caption over it as before.
        pb.setPixel(90, 10, Qt::white);
        // refresh repaints the whole box, so the buffer must again match a full painted grab.
        pb.refresh();
        QCoreApplication::processEvents();
        QCOMPARE(buffer(), painted());
    }

    // The label's own blending into a window buffer of either 32-bit layout gives what the
    // raster painter gives: every alpha over every kind of pixel, inside a region with a hole,
    // placed partly outside the target.
    void blendsAsThePainter_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("opaque buffer") << QImage::Format_RGB32;
        QTest::newRow("buffer with alpha") << QImage::Format_ARGB32_Premultiplied;
    }

    void blendsAsThePainter()
    {
        QFETCH(QImage::Format, format);
        QImage source(64, 64, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Alpha runs through every value from 0 to 255 across the grid, since x*4 + y
                // covers 0..315 and is masked to 8 bits.
                const int a = (x * 4 + y) & 255;
                source.setPixel(
                    x, y,
                    qRgba((x * 37) % 256 * a / 255, (y * 53) % 256 * a / 255, (x * y) % 256 * a / 255, a));
            }
        QImage back(80, 80, format);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                // The RGB32 buffer is opaque. The premultiplied buffer's alpha rises from 100 at
                // row 0 to 255 at row 79.
                const int a = format == QImage::Format_RGB32 ? 255 : 100 + y * 155 / 79;
                back.setPixel(x, y, qRgba(x * 3 * a / 255, (x + y) % 256 * a / 255, y * 3 * a / 255, a));
            }
        // Placed at (40, 30), the 64×64 source reaches (103, 93), past the 80×80 target on both
        // axes.
        const QPoint place(40, 30); // the source's origin in the target: partly outside it
        QRegion region(0, 0, 64, 64);
        // The 20×5 hole at (10, 10) must keep the target's own pixels.
        region -= QRegion(10, 10, 20, 5);

        QImage expected = back;
        {
            QPainter p(&expected);
            // The painter works in target coordinates, so the region, which is given in source
            // coordinates, is shifted by the place.
            p.setClipRegion(region.translated(place));
            p.drawImage(place, source);
        }
        QImage ours = back;
        // blendPixels takes the target's origin relative to the source, hence the negated place,
        // and the region in source coordinates. It must report success.
        QVERIFY(ui::blendPixels(ours, -place, source, region));
        QCOMPARE(ours, expected);

        // Opaque pixels are copied the same way, as the picture box does.
        const QImage opaque = source.convertToFormat(QImage::Format_RGB32);
        expected = back;
        {
            QPainter p(&expected);
            p.setClipRegion(region.translated(place));
            p.drawImage(place, opaque);
        }
        ours = back;
        ui::copyPixels(ours, -place, opaque, region);
        QCOMPARE(ours, expected);
    }

    void reportList()
    {
        ui::ReportList list(nullptr, QRect(0, 0, 568, 305));
        const QList<std::pair<QString, int>> headers = {{u"Protocole"_s, 65},
                                                        {u"Applications"_s, 128},
                                                        {u"Adresses distantes"_s, 128},
                                                        {u"Adresses Locales"_s, 128},
                                                        {u"Statut"_s, 90}};
        for (const auto& [text, width] : headers)
            list.addColumnHeader(text, width);
        QCOMPARE(list.columnHeaderCount(), 5);
        QCOMPARE(list.headerItem()->text(2), u"Adresses distantes"_s);
        QCOMPARE(list.columnWidth(4), 90);
        // addItem returns the new row's index. The first text fills column 0 and the list fills
        // columns 1 onward.
        QCOMPARE(list.addItem(u"TCP"_s, {u"nginx"_s, u"*:*"_s, u"127.0.0.1:80"_s, u"LISTENING"_s}), 0);
        QCOMPARE(list.addItem(u"UDP"_s, {u"avahi"_s, u"*:*"_s, u"0.0.0.0:5353"_s, u" "_s}), 1);
        QCOMPARE(list.itemText(1, 3), u"0.0.0.0:5353"_s);
        QCOMPARE(list.itemText(0, 4), u"LISTENING"_s);
        // clearItems removes the rows only. The five column headers stay, as the next check shows.
        list.clearItems();
        QCOMPARE(list.itemCount(), 0);
        QCOMPARE(list.columnHeaderCount(), 5);
        // Asking for a row that does not exist gives an empty QString.
        QCOMPARE(list.itemText(0), QString());
    }

    void textBoxKeyPress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("passes keys on") << u"ab"_s << u"ab"_s;
        QTest::newRow("swallows digits") << u"a1b2"_s << u"ab"_s;
        QTest::newRow("upper-cases") << u"xyz"_s << u"XyZ"_s;
    }

    void textBoxKeyPress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        ui::TextBox box(nullptr, QRect(0, 0, 100, 20));
        // The handler receives the key by reference and may rewrite it. Setting 0 swallows the
        // key, and subtracting 32 turns an ASCII lower-case letter into its capital: 'x' (120)
        // becomes 'X' (88).
        connect(&box, &ui::TextBox::KeyPress, this, [](int& k) {
            if (k >= '0' && k <= '9')
                k = 0;
            else if (k == 'x' || k == 'z')
                k -= 32;
        });
        QTest::keyClicks(box.editor(), typed);
        QCOMPARE(box.text(), expected);
    }

    // A single-line box shows control characters as marks of its own; editing around them
    // changes the text itself, the characters kept as they are, and an edit next to a typed
    // character that equals what holds a mark's place takes the character at the caret.
    void textBoxEditsAroundControlCharacters_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed"); // "<" stands for Backspace, ">" for Delete
        QTest::addColumn<QString>("expected");
        // The caret at 4 is after 'c', the end of the text, so 'x' is appended after the Backspace
        // character.
        QTest::newRow("typed after a Backspace character") << u"ab\bc"_s << 4 << u"x"_s << u"ab\bcx"_s;
        // The caret at 1 sits between 'a' and Escape, so 'z' goes before the control character.
        QTest::newRow("typed before an Escape character") << u"a\x1b"_s << 1 << u"z"_s << u"az\x1b"_s;
        // Backspace at the end removes the control character itself, not a display mark of it.
        QTest::newRow("erasing the character itself") << u"ab\b"_s << 3 << u"<"_s << u"ab"_s;
        // The caret at 1 is after 'a', so Backspace removes 'a' and keeps the Tab.
        QTest::newRow("erasing next to it") << u"a\tb"_s << 1 << u"<"_s << u"\tb"_s;
        QTest::newRow("a typed picture stays a picture") << u"a\b"_s << 2 << u"\u2408"_s << u"a\b\u2408"_s;
        QTest::newRow("a typed middle dot stays a dot") << u"a\b"_s << 2 << u"\u00b7"_s << u"a\b\u00b7"_s;
        // The typed middle dot is at index 9 and the Backspace character at 10. Backspace with the
        // caret at 10 removes the dot.
        QTest::newRow("erasing a typed dot before a Backspace character")
            << u"127.0.0.1\u00b7\b"_s << 10 << u"<"_s << u"127.0.0.1\b"_s;
        // Delete with the caret at 9 removes the same dot, from the other side.
        QTest::newRow("deleting a typed dot before a Backspace character")
            << u"127.0.0.1\u00b7\b"_s << 9 << u">"_s << u"127.0.0.1\b"_s;
        QTest::newRow("erasing a typed picture before its character")
            << u"a\u2408\b"_s << 2 << u"<"_s << u"a\b"_s;
        QTest::newRow("erasing a typed blank before a mark") << u"a\u2003\x1b"_s << 2 << u"<"_s << u"a\x1b"_s;
        // The caret at 2 is between the typed dot and the control character. The new dot lands
        // there, giving two dots before the Backspace character.
        QTest::newRow("a dot typed between a dot and a mark")
            << u"a\u00b7\b"_s << 2 << u"\u00b7"_s << u"a\u00b7\u00b7\b"_s;
    }

    void textBoxEditsAroundControlCharacters()
    {
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Bold, as the monitor's address box.
        ui::TextBox box(nullptr, QRect(0, 0, 200, 20));
        box.setBold(true);
        int changes = 0;
        connect(&box, &ui::TextBox::Change, this, [&] { ++changes; });
        // setText takes the raw text. text() gives it back unchanged while the editor shows
        // shownText() of it.
        box.setText(start);
        QCOMPARE(box.text(), start);
        auto* line = qobject_cast<QLineEdit*>(box.editor());
        QVERIFY(line);
        QCOMPARE(line->text(), box.shownText(start));
        line->setCursorPosition(caret);
        for (const QChar c : typed) {
            if (c == u'<')
                QTest::keyClick(line, Qt::Key_Backspace);
            else if (c == u'>')
                QTest::keyClick(line, Qt::Key_Delete);
            else
                QTest::sendKeyEvent(QTest::KeyAction::Click, line, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
        QCOMPARE(box.text(), expected);
        QCOMPARE(line->text(), box.shownText(expected));
        // Change fires once for setText and once for each key in the row.
        QCOMPARE(changes, 1 + int(typed.size()));
        // And it looks as the text it holds.
        ui::TextBox fresh(nullptr, QRect(0, 0, 200, 20));
        fresh.setBold(true);
        fresh.setText(expected);
        // A box edited to the expected text must look exactly like a fresh box given that text.
        QCOMPARE(box.grab().toImage(), fresh.grab().toImage());
    }

    // The mark of a control character is drawn by the box, inverted, between its neighbours:
    // no character that can be typed there looks the same.
    void textBoxMarkLooksLikeNoTypedCharacter_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("centred");
        QTest::newRow("Backspace in the address box") << u"\b"_s << true << true;
        QTest::newRow("Escape in the address box") << u"\x1b"_s << true << true;
        QTest::newRow("Backspace, plain, to the left") << u"\b"_s << false << false;
        QTest::newRow("Tab, plain, to the left") << u"\t"_s << false << false;
        QTest::newRow("Delete, bold, to the left") << u"\x7f"_s << true << false;
    }

    void textBoxMarkLooksLikeNoTypedCharacter()
    {
        QFETCH(QString, character);
        QFETCH(bool, bold);
        QFETCH(bool, centred);
        ui::TextBox box(nullptr, QRect(0, 0, 200, 18));
        box.setBorder(false);
        box.setBold(bold);
        box.setForeColor(QColor(64, 64, 64));
        box.setBackColor(Qt::white);
        if (centred)
            box.setAlignment(Qt::AlignCenter);
        const auto look = [&box](const QString& text) {
            box.setText(text);
            return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage marked = look(u"a"_s + character + u"b"_s);
        // The Unicode Control Pictures character for the control character: code plus 0x2400, so
        // Backspace (8) gives U+2408, and Delete uses U+2421.
        const char16_t picture =
            character == u"\x7f"_s ? u'\u2421' : char16_t(0x2400 + character.at(0).unicode());
        // Caret-notation letter: XOR with 0x40 turns Backspace (0x08) into 'H' and Escape (0x1B)
        // into '['.
        const QChar letter(character.at(0).unicode() ^ 0x40);
        // None of these characters, typed between the same two letters, may give the same image as
        // the marked control character.
        for (const QString& typed : {u"\u00b7"_s, QString(QChar(picture)), QString(letter), u"\u2003"_s,
                                     u" "_s, u"?"_s, u"\u25a0"_s, u"\u25a1"_s, u"\u2588"_s, u"\ufffd"_s})
            QVERIFY2(look(u"a"_s + typed + u"b"_s) != marked,
                     qPrintable(u"looks like U+%1"_s.arg(typed.at(0).unicode(), 4, 16, QLatin1Char('0'))));

        // Where a blank stands between the two letters, the mark: a cell of the text's colour
        // as tall as the letters, clear of their ink.
        const QImage blank = look(u"a\u2003b"_s);
        const QImage empty = look(QString());
        QRect cell;
        // The mark's cell is every pixel where the marked text differs from the text with an em
        // space in its place.
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x)
                if (marked.pixel(x, y) != blank.pixel(x, y))
                    cell |= QRect(x, y, 1, 1);
        QVERIFY(!cell.isEmpty());
        QRect letters;
        // Pixels where the em-space text differs from an empty box are the letters' ink. None may
        // fall in the cell's columns.
        for (int y = 0; y < blank.height(); ++y)
            for (int x = 0; x < blank.width(); ++x)
                if (blank.pixel(x, y) != empty.pixel(x, y)) {
                    letters |= QRect(x, y, 1, 1);
                    QVERIFY2(x < cell.left() || x > cell.right(),
                             qPrintable(u"the mark %1..%2 covers a letter at %3"_s.arg(cell.left())
                                            .arg(cell.right())
                                            .arg(x)));
                }
        // The letters' ink reaches out on both sides of the cell, so the mark sits between 'a' and
        // 'b'.
        QVERIFY(letters.left() < cell.left() && letters.right() > cell.right());
        // The cell is at least as tall as the font's ascent.
        QVERIFY2(cell.height() >= QFontMetrics(box.font()).ascent(),
                 qPrintable(QString::number(cell.height())));
        int ground = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                ground += QColor(marked.pixel(x, y)) == QColor(64, 64, 64);
        // More than half of the cell is filled with the foreground colour: the mark is drawn
        // inverted.
        QVERIFY2(ground * 2 > cell.width() * cell.height(),
                 qPrintable(u"%1 of %2 pixels in the text's colour"_s.arg(ground).arg(cell.width() *
                                                                                      cell.height())));
    }

    // A command button's caption in its own font: on one line when it fits between the
    // margins (an access key's "&" takes no room), on two when it does not, never cut.
    void commandButtonCaptionLines_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("extra"); // width beyond the shown caption's and the margins
        QTest::addColumn<int>("lines");
        QTest::newRow("access key, just room") << u"&System Info..."_s << 0 << 1;
        QTest::newRow("plain, just room") << u"Annuler"_s << 0 << 1;
        QTest::newRow("one pixel short") << u"Paramètres par défaut"_s << -1 << 2;
        QTest::newRow("access key, short") << u"&Recommencer le test"_s << -10 << 2;
    }

    void commandButtonCaptionLines()
    {
        QFETCH(QString, caption);
        QFETCH(int, extra);
        QFETCH(int, lines);
        const QFont font = ui::defaultFont();
        const QFontMetrics metrics(font);
        // The width is the caption's advance without '&', plus 4 pixels of margin on each side,
        // plus the row's extra. At extra 0 the caption just fits.
        const int width = metrics.horizontalAdvance(QString(caption).remove(u'&')) + 8 + extra;
        QWidget back;
        back.resize(width + 20, 60);
        ui::CommandButton button(&back, QRect(10, 10, width, 36), caption);
        // Grabs taken with and without the caption differ only where the caption was painted.
        const QImage with = back.grab().toImage();
        button.setCaption(QString());
        const QImage bare = back.grab().toImage();
        QRect ink;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != bare.pixel(x, y))
                    ink |= QRect(x, y, 1, 1);
        // The ink must stay inside the button, at least 4 pixels in from its left and right edges,
        // so no line is cut.
        QVERIFY(QRect(14, 10, width - 8, 36).contains(ink));
        // Ink taller than one line height means the caption was wrapped onto a second line.
        const int shownLines = ink.height() > metrics.height() ? 2 : 1;
        QCOMPARE(shownLines, lines);
    }

    void enterReachesKeyPressAs13()
    {
        ui::ComboBox combo(nullptr, QRect(0, 0, 100, 21), {u"ADSL 512 K"_s, u"Débit supérieur"_s});
        QList<int> keys;
        connect(&combo, &ui::ComboBox::KeyPress, this, [&](int& k) { keys << k; });
        // Return reaches KeyPress as 13 and Backspace as 8. Left produces no character and is not
        // reported.
        QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
        QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(combo.lineEdit(), Qt::Key_Left); // no character: no KeyPress
        QCOMPARE(keys, (QList<int>{13, 8}));

        // The keyboard's keys go to the focus widget, the combo itself, which hands the
        // text on to its editor: they reach KeyPress once as well.
        keys.clear();
        // Sent to the combo rather than to its editor, the keys must still be reported exactly
        // once each, and the text must reach the editor.
        QTest::keyClicks(&combo, u"a"_s);
        QTest::keyClick(&combo, Qt::Key_Return);
        QCOMPARE(keys, (QList<int>{'a', 13}));
        QCOMPARE(combo.text(), u"a"_s);
    }

    void comboKeepsTypedText()
    {
        ui::ComboBox combo(nullptr, QRect(0, 0, 100, 21), {u"ADSL 512 K"_s, u"ADSL 1024 K"_s});
        QCOMPARE(combo.text(), QString());
        // Setting a text that equals an entry selects that entry's index.
        combo.setText(u"ADSL 1024 K"_s);
        QCOMPARE(combo.listIndex(), 1);
        combo.setText(u"Fibre 1 G"_s);
        QCOMPARE(combo.text(), u"Fibre 1 G"_s);
        // A text not in the list is kept, with the index -1. The list itself is not extended.
        QCOMPARE(combo.listIndex(), -1);
        QCOMPARE(combo.listCount(), 2);
        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), u"ADSL"_s);
        QCOMPARE(combo.text(), u"ADSL"_s); // no completion from the list
    }

    void comboShowsEveryEntryWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("chosen"); // chosen in the list rather than set as the text
        QTest::addColumn<bool>("inFace"); // fits the box in the box's own font
        const QStringList entries{u"ADSL 512 K"_s,  u"ADSL 1024 K"_s, u"ADSL 2048 K"_s,
                                  u"ADSL 4096 K"_s, u"ADSL 8192 K"_s, u"Débit supérieur"_s};
        // Two widths, six entries and set or chosen give 24 rows. At 105 pixels only "Débit
        // supérieur" is expected not to fit in the box's own font.
        for (int width : {105, 169}) {
            for (const QString& e : entries) {
                for (bool chosen : {false, true}) {
                    const QString tag = u"%1 px, %2, %3"_s.arg(width).arg(e, chosen ? u"chosen"_s : u"set"_s);
                    QTest::newRow(qPrintable(tag))
                        << width << e << chosen << (width > 105 || e.startsWith(u"ADSL"));
                }
            }
        }
    }

    // The entry as the editor paints it: from its first letter to its last, inside the box,
    // in the box's own font unless it does not fit, and the caret before it clear of its ink.
    void comboShowsEveryEntryWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, entry);
        QFETCH(bool, chosen);
        QFETCH(bool, inFace);
        const QStringList entries{u"ADSL 512 K"_s,  u"ADSL 1024 K"_s, u"ADSL 2048 K"_s,
                                  u"ADSL 4096 K"_s, u"ADSL 8192 K"_s, u"Débit supérieur"_s};
        QWidget window;
        window.resize(width + 20, 40);
        ui::ComboBox combo(&window, QRect(10, 10, width, 21), entries);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (chosen)
            combo.setCurrentIndex(int(entries.indexOf(entry)));
        else
            combo.setText(entry);
        QCOMPARE(combo.text(), entry);
        QLineEdit* editor = combo.lineEdit();
        // The editor's own grab, converted to RGB32 for the grey-level test in darkInk.
        const QImage shot = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect ink = darkInk(shot, shot.rect());
        QVERIFY(!ink.isEmpty());
        const int whole = testsupport::inkWidth(editor->font(), entry);
        // The painted ink may differ from the entry's full ink width in the editor's font by at
        // most 2 pixels.
        QVERIFY2(qAbs(ink.width() - whole) <= 2,
                 qPrintable(u"painted %1 of %2 pixels"_s.arg(ink.width()).arg(whole)));
        // Ink keeps at least one pixel clear of each edge of the editor.
        QVERIFY2(ink.left() >= 1 && ink.right() < editor->width() - 1,
                 qPrintable(u"ink %1..%2 in %3"_s.arg(ink.left()).arg(ink.right()).arg(editor->width())));
        // A font used to make an entry fit must not go below 6.5 points.
        QVERIFY(editor->font().pointSizeF() >= 6.5);
        const int wholeInFace = testsupport::inkWidth(combo.font(), entry);
        if (inFace) {
            QVERIFY2(
                qAbs(ink.width() - wholeInFace) <= 2,
                qPrintable(u"painted %1 wide, %2 in the box's font"_s.arg(ink.width()).arg(wholeInFace)));
        } else {
            // An entry that does not fit in the box's font must be painted more than 2 pixels
            // narrower than it would be in that font.
            QVERIFY2(ink.width() < wholeInFace - 2,
                     qPrintable(u"painted %1 wide, wider than the box"_s.arg(ink.width())));
        }
        const testsupport::EditorPaint painted = testsupport::editorPaint(editor);
        QVERIFY(!painted.caret.isEmpty());
        // The caret ends more than a pixel left of the text's ink and does not touch the left
        // edge.
        QVERIFY2(painted.caret.right() < painted.text.left() - 1 && painted.caret.left() >= 1,
                 qPrintable(u"caret %1..%2, text from %3"_s.arg(painted.caret.left())
                                .arg(painted.caret.right())
                                .arg(painted.text.left())));

        // And in the open list, on the entry's own row.
        combo.showPopup();
        QAbstractItemView* list = combo.view();
        QTRY_VERIFY(list->isVisible());
        const QModelIndex row = combo.model()->index(int(entries.indexOf(entry)), 0);
        // Moves the current row to another entry, so the measured row is not drawn as the current
        // one.
        list->setCurrentIndex(combo.model()->index(0, 0) == row ? combo.model()->index(1, 0)
                                                                : combo.model()->index(0, 0));
        const QImage open = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Only the entry's own row rect of the viewport grab is searched for ink.
        const QRect inList = darkInk(open, list->visualRect(row));
        // The list paints its entries in the box's own font.
        const int wholeInList = testsupport::inkWidth(combo.font(), entry);
        QVERIFY2(qAbs(inList.width() - wholeInList) <= 2,
                 qPrintable(u"listed %1 of %2 pixels"_s.arg(inList.width()).arg(wholeInList)));
        // The row's ink ends before the viewport's last pixel column.
        QVERIFY(inList.right() < list->viewport()->width() - 1);
        combo.hidePopup();
    }

    void checkBoxValueAndClick()
    {
        ui::CheckBox check(nullptr, QRect(0, 0, 200, 20), u"Utiliser un Proxy"_s);
        QSignalSpy click(&check, &ui::CheckBox::Click);
        QCOMPARE(check.value(), 0);
        // A change from 0 to 1 emits Click. Setting the same value again emits nothing, so the
        // count stays at 1.
        check.setValue(1);
        QCOMPARE(check.value(), 1);
        check.setValue(1);
        QCOMPARE(click.count(), 1);
    }

    void progressBarKeepsItsValueInRange()
    {
        ui::ProgressBar bar(nullptr, QRect(0, 0, 200, 17));
        bar.setMax(2000);
        // setValue clamps to 0..max: 2500 becomes 2000 and -4 becomes 0.
        bar.setValue(2500);
        QCOMPARE(bar.value(), 2000);
        bar.setValue(-4);
        QCOMPARE(bar.value(), 0);
        bar.setValue(1500);
        // Lowering max below the current value pulls the value down with it: 1500 becomes 1000.
        bar.setMax(1000);
        QCOMPARE(bar.value(), 1000);
    }

    void labelAutoSize()
    {
        ui::Label l(nullptr, QRect(0, 0, 10, 17), QString());
        // With auto-size on, each new caption resizes the label, growing or shrinking it from the
        // starting width of 10.
        l.setAutoSize(true);
        l.setCaption(u"2 min 30 s"_s);
        const int wide = l.width();
        QVERIFY(wide > 30);
        l.setCaption(u"3 s"_s);
        QVERIFY(l.width() < wide);
    }

    // A label sized to its text shows the whole text however it changes, as painted.
    void labelSizedToItsTextRefits_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("caption") << u"caption"_s;
        QTest::newRow("text") << u"text"_s;
        QTest::newRow("cleared, then text") << u"clear"_s;
        QTest::newRow("made bold") << u"bold"_s;
        QTest::newRow("font set") << u"font"_s;
    }

    void labelSizedToItsTextRefits()
    {
        QFETCH(QString, how);
        QWidget window;
        window.resize(300, 40);
        // Raw new is fine here: the window is the parent and deletes the label with itself. The
        // label starts 0 pixels wide.
        auto* l = new ui::Label(&window, QRect(10, 10, 0, 17), QString());
        l->setAutoSize(true);
        l->setCaption(u"0"_s); // sized to one character, as before a test
        const QString text = u"00:01:15"_s;
        if (how == u"caption"_s) {
            l->setCaption(text);
        } else if (how == u"text"_s) {
            l->setText(text);
        } else if (how == u"clear"_s) {
            l->clear();
            l->setText(text);
        } else {
            l->setText(text);
            // Both branches give a bold font. One goes through setBold and the other through
            // setFont, and each must refit the width.
            QFont f = l->font();
            f.setBold(true);
            if (how == u"bold"_s)
                l->setBold(true);
            else
                l->setFont(f);
        }
        // paintedInk measures what the label really painted, and showsWholeText checks it against
        // the full text in the label's current font.
        const testsupport::PaintedInk ink = testsupport::paintedInk(l);
        QVERIFY2(
            testsupport::showsWholeText(ink, l->font(), text),
            qPrintable(
                u"painted %1 of %2"_s.arg(ink.rect.width()).arg(testsupport::inkWidth(l->font(), text))));
    }

    // A disabled label is drawn unlike the enabled one, whatever its colour, and stays
    // readable.
    void labelShrunkToFit_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrower"); // painted in a narrower face than the label's font
        // `narrower` is true exactly for the rows whose caption is too wide for its width in the
        // label's font.
        QTest::newRow("fits as it is") << u"390,63 Ko"_s << 63 << false;
        // U+00A0 is a no-break space used as the thousands separator.
        QTest::newRow("grouped thousands") << u"2\u00A0097,15 Mo"_s << 63 << true;
        // The leading blank paints no ink and is trimmed away before the ink is compared.
        QTest::newRow("long unit") << u" Bytes/s"_s << 34 << true;
    }

    // A caption wider than its label shows whole inside it, in the same place.
    void labelShrunkToFit()
    {
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(bool, narrower);
        QWidget window;
        window.resize(width + 40, 30);
        ui::Label label(&window, QRect(20, 5, width, 17), caption);
        label.setWordWrap(false);
        label.setShrinkToFit(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const testsupport::PaintedInk ink = testsupport::paintedInk(&label);
        const QString text = caption.trimmed();
        QVERIFY2(testsupport::showsWholeText(ink, label.paintedFont(), text),
                 qPrintable(u"painted %1 of %2"_s.arg(ink.rect.width())
                                .arg(testsupport::inkWidth(label.paintedFont(), text))));
        // The ink stays within the label's own horizontal span.
        QVERIFY(ink.rect.left() >= label.x() && ink.rect.right() <= label.geometry().right());
        // The face used to paint differs from the label's font exactly when the row expects it to
        // be narrower.
        QCOMPARE(label.paintedFont() != label.font(), narrower);
        // Shrinking changes only the painted face. The label keeps its geometry.
        QCOMPARE(label.geometry(), QRect(20, 5, width, 17));
    }

    void disabledLabelLooksDisabled_data()
    {
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("back");
        QTest::newRow("black") << QColor(Qt::black) << QColor(235, 233, 237);
        QTest::newRow("dark grey") << QColor(64, 64, 64) << QColor(240, 245, 250);
        QTest::newRow("red") << QColor(255, 0, 0) << QColor(235, 233, 237);
        QTest::newRow("the disabled grey itself") << QColor(109, 109, 109) << QColor(235, 233, 237);
        QTest::newRow("white on the band") << QColor(Qt::white) << QColor(0, 78, 153);
    }

    void disabledLabelLooksDisabled()
    {
        QFETCH(QColor, ink);
        QFETCH(QColor, back);
        QWidget window;
        window.resize(200, 40);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, back);
        window.setPalette(p);
        window.setAutoFillBackground(true);
        auto* l = new ui::Label(&window, QRect(10, 10, 150, 17), u"Server Proxy: "_s);
        l->setForeColor(ink);
        const testsupport::PaintedInk on = testsupport::paintedInk(l);
        l->setEnabled(false);
        const testsupport::PaintedInk off = testsupport::paintedInk(l);
        // Disabling keeps the ink in the same place.
        QCOMPARE(off.rect, on.rect);
        // Colour distance is the largest difference on any one channel.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                             std::abs(a.blue() - b.blue())});
        };
        // The disabled core colour must differ by at least 40 on some channel, even when the ink
        // already is the grey of the "disabled grey" row.
        QVERIFY2(distance(on.core, off.core) >= 40, qPrintable(on.core.name() + u" / "_s + off.core.name()));
        // It must also stay at least 60 from the background, for example white on the dark band.
        QVERIFY2(distance(off.core, back) >= 60, qPrintable(off.core.name())); // not faded away
    }

    // A label draws its caption once and shows that drawing again at each repaint: what it
    // shows must be what the toolkit's own label draws, pixel for pixel, also after a change.
    void labelDrawsAsQLabel_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<bool>("enabled");
        const int topLeft = Qt::AlignLeft | Qt::AlignTop;
        // The transparent rows blend the text over the picture. The opaque row fills its own
        // background with light grey.
        QTest::newRow("scale label over the graph") << u"t Max (250 ms)"_s << u"t Max (1000 ms)"_s << 7.0
                                                    << false << topLeft << true << QColor(Qt::white) << true;
        QTest::newRow("value, bold, right")
            << u"12"_s << u"999"_s << 8.25 << true << int(Qt::AlignRight | Qt::AlignVCenter) << true
            << QColor(0, 0, 128) << true;
        QTest::newRow("opaque, centred") << u"Adresse IP indisponible"_s << u"192.0.2.10"_s << 8.25 << false
                                         << int(Qt::AlignCenter) << false << QColor(Qt::black) << true;
        QTest::newRow("wrapped over three lines")
            << u"Votre connexion semble lente : vérifiez les réglages du modem et recommencez."_s
            << u"Terminé."_s << 8.25 << false << topLeft << true << QColor(Qt::black) << true;
        QTest::newRow("disabled") << u"Valider"_s << u"Annuler"_s << 8.25 << false << topLeft << true
                                  << QColor(Qt::black) << false;
        // The caption is empty at first and gains one through setCaption.
        QTest::newRow("empty, then a caption")
            << QString() << u"0 ms"_s << 8.25 << false << topLeft << true << QColor(Qt::black) << true;
    }

    void labelDrawsAsQLabel()
    {
        QFETCH(QString, caption);
        QFETCH(QString, changed);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        QFETCH(int, align);
        QFETCH(bool, transparent);
        QFETCH(QColor, ink);
        QFETCH(bool, enabled);
        const QRect place(3, 4, 150, 40);
        // A picture of many colours under the label: its text is blended over each of them.
        auto makeBack = [] {
            // The picture: red rises across x, green rises by 5 a row, and blue is (x + y) mod
            // 256, so every text pixel lies over a different colour.
            auto* w = new ui::PictureBox(nullptr, QRect(0, 0, 160, 50));
            QImage picture(160, 50, QImage::Format_RGB32);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 160; ++x)
                    picture.setPixel(x, y, qRgb(x * 255 / 159, y * 5, (x + y) % 256));
            w->setPicture(picture);
            return w;
        };
        // The two top-level backs are owned here. Labels created with new are their children and
        // are deleted with them.
        std::unique_ptr<QWidget> oursBack(makeBack()), theirsBack(makeBack());
        // Ours against the toolkit's label, both through a painter: the caption is drawn once
        // and then laid over the picture, which may round a channel of an edge pixel the other
        // way (never more than 1). In the window's buffer, where the label writes its pixels
        // itself, ours must show exactly what its painter shows.
        auto sameAsTheirs = [&]() -> QString {
            QCoreApplication::processEvents();
            const QImage mine = oursBack->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage toolkit = theirsBack->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < mine.height(); ++y)
                for (int x = 0; x < mine.width(); ++x) {
                    const QRgb p = mine.pixel(x, y), q = toolkit.pixel(x, y);
                    // A difference of more than 1 on any channel fails the comparison.
                    if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))}) > 1)
                        return u"grab differs at (%1, %2)"_s.arg(x).arg(y);
                }
            // The window's buffer must equal our grab exactly, with no tolerance.
            const QImage shown = oursBack->screen()->grabWindow(oursBack->winId()).toImage();
            if (shown.convertToFormat(QImage::Format_RGB32) != mine)
                return u"the window's buffer differs"_s;
            return QString();
        };
        auto* ours = new ui::Label(oursBack.get(), place, caption);
        ours->setPointSize(points);
        ours->setBold(bold);
        ours->setAlignment(Qt::Alignment(align));
        ours->setForeColor(ink);
        if (!transparent)
            ours->setBackColor(QColor(230, 230, 230));
        ours->setEnabled(enabled);
        auto* theirs = new QLabel(theirsBack.get());
        // Copies every property our label has into the QLabel, so both draw the same caption in
        // the same way. It is called again after each change.
        auto copy = [&] {
            theirs->setGeometry(ours->geometry());
            theirs->setTextFormat(Qt::PlainText);
            theirs->setWordWrap(ours->wordWrap());
            theirs->setAlignment(ours->alignment());
            theirs->setFont(ours->font());
            theirs->setPalette(ours->palette());
            theirs->setAutoFillBackground(ours->autoFillBackground());
            theirs->setEnabled(ours->isEnabled());
            theirs->setText(ours->caption());
        };
        copy();
        oursBack->show();
        // Screen grabs need an exposed window, so without one the test is skipped rather than
        // failed.
        if (!QTest::qWaitForWindowExposed(oursBack.get()))
            QSKIP("the window is never shown");
        QCOMPARE(sameAsTheirs(), QString());
        // The check is repeated after the caption changes and after the colour changes, since the
        // label redraws its stored drawing.
        ours->setCaption(changed);
        copy();
        QCOMPARE(sameAsTheirs(), QString());
        ours->setForeColor(QColor(200, 30, 30));
        copy();
        QCOMPARE(sameAsTheirs(), QString());
    }

    void timer()
    {
        // Interval 0 with enabled set to true: the timer must not tick.
        ui::Timer t(nullptr, 0, true);
        QSignalSpy ticks(&t, &ui::Timer::Tick);
        QTest::qWait(20);
        QCOMPARE(ticks.count(), 0); // interval 0: stopped
        // A 5 ms interval starts the ticks. QTRY_VERIFY keeps processing events until at least two
        // arrive or its timeout runs out.
        t.setInterval(5);
        QTRY_VERIFY(ticks.count() >= 2);
        // Once disabled, no tick may arrive during a further 20 ms wait.
        t.setEnabled(false);
        const int seen = ticks.count();
        QTest::qWait(20);
        QCOMPARE(ticks.count(), seen);
    }
};

// Generates main, which creates the application object and runs every test slot of TstControls.
QTEST_MAIN(TstControls)
#include "tst_controls.moc"
