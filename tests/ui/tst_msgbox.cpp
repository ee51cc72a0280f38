/*
 * Tests the program's message box in two modes. While a MessageBoxSeam is in scope, each call is
 * recorded and answered from answers pushed in advance, or else with the style's first button, and
 * no one has to press anything. Without a seam, a real modal QMessageBox opens. BoxPresser polls
 * for it from the box's own event loop, notes what it shows, and clicks a captioned button. So a
 * presser must be armed before msgBox is called, because msgBox only returns once the box is
 * closed.
 */
#include "ui/Events.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/Timer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace
{

// Presses the button captioned `caption` of the modal box once it is open; records what it saw.
struct BoxPresser {
    // The caption is compared with each button's text exactly as it stands, mnemonic ampersand
    // included, as in "&Non".
    explicit BoxPresser(const QString& press) : caption(press) {}
    QString caption;
    QString seenTitle;
    QString seenText;
    QStringList seenButtons;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    // Width of the box widget itself, without the window frame, read before any button is clicked.
    int seenWidth = 0;
    QRect seenBox;      // on the screen
    QRect seenButton;   // on the screen
    QRect seenScreen;   // the screen's room for windows
    QImage seenPicture; // the box as painted
    // Top-left of the pressed button in the box's own coordinates, which are also the coordinates
    // of seenPicture, since grab paints the box from its origin.
    QPoint buttonInPicture;
    // Set only just before a matching button is clicked. If the open box has no such caption,
    // polling stops and this stays false.
    bool pressed = false;

    // The zero-delay shot fires only once the event loop turns again, which happens inside the
    // modal box's loop after msgBox has opened it.
    void arm()
    {
        QTimer::singleShot(0, [this] { poll(); });
    }
    void poll()
    {
        // The active modal widget is null, or not a QMessageBox, until the box is shown, so
        // polling repeats every 5 ms with no limit.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(5, [this] { poll(); });
            return;
        }
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        seenWidth = box->width();
        seenBox = box->frameGeometry();
        seenScreen = box->screen()->availableGeometry();
        // Grabbed before the click so the picture shows the open box with its button still in
        // place.
        seenPicture = box->grab().toImage();
        // All captions are listed in the box's own order before searching, so a test can compare
        // the whole set, as with Oui then Non.
        for (QAbstractButton* b : box->buttons())
            seenButtons << b->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == caption) {
                // Kept in global coordinates so it can be checked against the screen's available
                // geometry.
                seenButton = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
                buttonInPicture = b->mapTo(box, QPoint(0, 0));
                pressed = true;
                // The click closes the box, and msgBox then returns the answer of this button.
                b->click();
                return;
            }
        }
    }
};

} // namespace

class TstMsgBox : public QObject
{
    Q_OBJECT

private slots:
    // Calls that pass no title are expected to show this one, as with "Norvane" in the seam
    // records and on the real box.
    void initTestCase() { ui::setProgramTitle(u"Norvane"_s); }

    // Each row expects the first button of its style. Icon bits ORed into the style do not change
    // the answer.
    void seamAnswersWithTheFirstButton_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << (ui::mb::Ok | ui::mb::Information) << int(ui::MsgAnswer::Ok);
        QTest::newRow("ok cancel") << ui::mb::OkCancel << int(ui::MsgAnswer::Ok);
        QTest::newRow("yes no") << (ui::mb::YesNo | ui::mb::Question) << int(ui::MsgAnswer::Yes);
        QTest::newRow("yes no cancel") << ui::mb::YesNoCancel << int(ui::MsgAnswer::Yes);
        QTest::newRow("retry cancel") << ui::mb::RetryCancel << int(ui::MsgAnswer::Retry);
        QTest::newRow("abort retry ignore") << ui::mb::AbortRetryIgnore << int(ui::MsgAnswer::Abort);
    }

    void seamAnswersWithTheFirstButton()
    {
        QFETCH(int, style);
        QFETCH(int, answer);
        ui::MessageBoxSeam seam;
        QCOMPARE(int(ui::msgBox(u"texte"_s, style)), answer);
        QCOMPARE(seam.count(), 1);
        // The record keeps the style exactly as passed, icon bits included.
        QCOMPARE(seam.records().first().style, style);
    }

    void seamRecordsAndAnswersInOrder()
    {
        ui::MessageBoxSeam seam;
        // Pushed answers are used in order. The third call finds none left and gets Ok, from a
        // style that has only icon and Foreground bits.
        seam.pushAnswer(ui::MsgAnswer::No);
        seam.pushAnswer(ui::MsgAnswer::Yes);
        QCOMPARE(ui::msgBox(u"Un"_s, ui::mb::YesNo), ui::MsgAnswer::No);
        QCOMPARE(ui::msgBox(u"Deux"_s, ui::mb::YesNo, u"Norvane Live Update"_s), ui::MsgAnswer::Yes);
        QCOMPARE(ui::msgBox(u"Trois"_s, ui::mb::Critical | ui::mb::Foreground), ui::MsgAnswer::Ok);
        QCOMPARE(seam.count(), 3);
        QCOMPARE(seam.records()[0].title, u"Norvane"_s);
        QCOMPARE(seam.records()[1].title, u"Norvane Live Update"_s);
        QCOMPARE(seam.records()[2].text, u"Trois"_s);
        QVERIFY(seam.records()[2].style & ui::mb::Foreground);
        // IconMask strips every bit but the icon, so Foreground set beside it does not disturb the
        // comparison.
        QCOMPARE(seam.records()[2].style & ui::mb::IconMask, ui::mb::Critical);
    }

    void seamBoxInsideNestedWaitKeepsTimersRunning()
    {
        // A box opened from a timer inside a wait; while it stands open (the seam's hook runs
        // a wait of its own) the timers go on; after it, the outer wait ends on its flag.
        ui::MessageBoxSeam seam;
        int ticks = 0;
        int ticksDuringBox = -1;
        // The hook runs as the box is shown and waits up to 2000 ms for three more ticks, which
        // can only come if timers keep firing under the box.
        seam.setOnShow([&](const ui::MessageBoxRecord&) {
            const int before = ticks;
            ui::waitFor(2000, [&] { return ticks >= before + 3; });
            ticksDuringBox = ticks - before;
        });
        ui::Timer ticker(nullptr, 2, true);
        connect(&ticker, &ui::Timer::Tick, this, [&] { ++ticks; });
        bool done = false;
        // The box is opened from a timer fired during the outer waitFor, so its hook's wait is
        // nested inside that one.
        QTimer::singleShot(5, [&] {
            ui::msgBox(u"Boîte"_s, ui::mb::Exclamation);
            done = true;
        });
        // Only done ends the outer wait. If the nested wait blocked it, the 5000 ms limit would
        // run out and this would fail.
        QVERIFY(ui::waitFor(5000, [&] { return done; }));
        QVERIFY(ticksDuringBox >= 3);
        QCOMPARE(seam.count(), 1);
    }

    void realBoxShowsFrenchButtonsAndReturnsThePressedOne()
    {
        BoxPresser presser(u"&Non"_s);
        presser.arm();
        const ui::MsgAnswer answer = ui::msgBox(u"Continuer ?"_s, ui::mb::YesNo | ui::mb::Question);
        QVERIFY(presser.pressed);
        QCOMPARE(answer, ui::MsgAnswer::No);
        QCOMPARE(presser.seenTitle, u"Norvane"_s);
        QCOMPARE(presser.seenText, u"Continuer ?"_s);
        QCOMPARE(presser.seenIcon, QMessageBox::Question);
        // Captions are French and keep their mnemonic ampersands, in the order Oui, Non.
        QCOMPARE(presser.seenButtons, (QStringList{u"&Oui"_s, u"&Non"_s}));
    }

    // A box with a short text is as wide as its title needs in a title bar: the title in a
    // bold face of the application's size, beside the window's icon and three buttons about
    // as wide as the bar is high.
    void shortBoxKeepsItsTitleWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("press");
        QTest::newRow("updater") << u"Norvane Live Update"_s << u"Erreur"_s
                                 << (ui::mb::Critical | ui::mb::Foreground) << u"OK"_s;
        QTest::newRow("updater question") << u"Norvane Live Update"_s << u"Installer ?"_s
                                          << (ui::mb::YesNo | ui::mb::Question) << u"&Non"_s;
        QTest::newRow("download test")
            << u"Norvane - Test Download"_s << u"OK"_s << ui::mb::Information << u"OK"_s;
        QTest::newRow("monitor") << u"Norvane"_s << u"x"_s << ui::mb::Information << u"OK"_s;
    }

    void shortBoxKeepsItsTitleWhole()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(QString, press);
        BoxPresser presser(press);
        presser.arm();
        ui::msgBox(text, style, title);
        QVERIFY(presser.pressed);
        QCOMPARE(presser.seenTitle, title);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // The title's advance plus four slots, one for the window icon and three for the title-bar
        // buttons, each one font height plus 4. For example, a 120 px title with a 16 px height
        // needs 120 + 4 × 20 = 200 px.
        const int needed = metrics.horizontalAdvance(title) + 4 * (metrics.height() + 4);
        QVERIFY2(presser.seenWidth >= needed,
                 qPrintable(u"%1 wide, the title needs %2"_s.arg(presser.seenWidth).arg(needed)));
    }

    // A text far longer than a screen: the box stays on the screen with its button, and the
    // text keeps its start and its end around an ellipsis.
    void longTextIsCutToTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        // The rows give 300,000 characters with no break, 75,000 words, and 50,000 lines with LF
        // or CR LF. Each is far beyond any screen.
        QTest::newRow("one line with no space") << u"DEBUT"_s + QString(300'000, u'x') + u"FIN"_s;
        QTest::newRow("one line of words") << u"DEBUT "_s + u"mot "_s.repeated(75'000) + u"FIN"_s;
        QTest::newRow("many short lines") << u"DEBUT\n"_s + u"ligne\n"_s.repeated(50'000) + u"FIN"_s;
        QTest::newRow("CR LF lines") << u"DEBUT\r\n"_s + u"ligne\r\n"_s.repeated(50'000) + u"FIN"_s;
    }

    void longTextIsCutToTheScreen()
    {
        QFETCH(QString, text);
        BoxPresser presser(u"OK"_s);
        presser.arm();
        ui::msgBox(text, ui::mb::Critical | ui::mb::Foreground, u"Norvane Live Update"_s);
        QVERIFY(presser.pressed);
        const QString shown = u"%1,%2 %3x%4 on %5x%6"_s.arg(presser.seenBox.x())
                                  .arg(presser.seenBox.y())
                                  .arg(presser.seenBox.width())
                                  .arg(presser.seenBox.height())
                                  .arg(presser.seenScreen.width())
                                  .arg(presser.seenScreen.height());
        // The whole frame must lie inside the screen's room for windows, and so must the button,
        // so it can still be pressed.
        QVERIFY2(presser.seenScreen.contains(presser.seenBox), qPrintable(shown));
        QVERIFY2(presser.seenScreen.contains(presser.seenButton), qPrintable(shown));
        QVERIFY(presser.seenText.startsWith(u"DEBUT"_s));
        QVERIFY(presser.seenText.endsWith(u"FIN"_s));
        QVERIFY(presser.seenText.contains(u"\u2026"_s));
        // The cut text keeps its ends and an ellipsis but falls from hundreds of thousands of
        // characters to fewer than 20,000.
        QVERIFY(presser.seenText.size() < 20'000);
        // The button is painted inside the box's picture: its caption's pixels differ from the
        // button's face.
        const QRect button(presser.buttonInPicture, presser.seenButton.size());
        QVERIFY(presser.seenPicture.rect().contains(button));
        const QImage face = presser.seenPicture.copy(button);
        // The pixel at the middle of the fourth row is taken as the button's face. Every pixel
        // that differs counts as ink, and more than 20 means a caption was drawn.
        const QRgb ground = face.pixel(face.width() / 2, 3);
        int ink = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x)
                ink += face.pixel(x, y) != ground;
        }
        QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    }

    // A text that fits is shown as it is.
    void fittingTextIsShownWhole()
    {
        const QString text = u"Erreur\r\n"_s +
                             u"Le fichier ne peut pas être supprimé : /tmp/x "_s.repeated(6) +
                             u"\r\nDEL \\x"_s;
        const QFont font = ui::defaultFont();
        // The same text comes back unchanged for both an 800×600 and a 1920×1080 screen rectangle.
        QCOMPARE(ui::fitToScreen(text, font, QRect(0, 0, 800, 600)), text);
        QCOMPARE(ui::fitToScreen(text, font, QRect(0, 0, 1920, 1080)), text);
    }

    void realModalBoxInsideNestedWait()
    {
        int ticks = 0;
        ui::Timer ticker(nullptr, 2, true);
        connect(&ticker, &ui::Timer::Tick, this, [&] { ++ticks; });
        BoxPresser presser(u"OK"_s);
        int ticksWhenPressed = 0;
        bool boxReturned = false;
        QTimer::singleShot(5, [&] {
            // Press only after the timer has ticked a few times under the open box.
            const int before = ticks;
            // Scheduled before msgBox blocks, this fires 30 ms later under the open box and only
            // then arms the presser. Ticks counted by then show the timer ran while the box was
            // open.
            QTimer::singleShot(30, [&] {
                ticksWhenPressed = ticks - before;
                presser.arm();
            });
            ui::msgBox(u"Erreur"_s, ui::mb::Critical, u"pallox"_s);
            boxReturned = true;
        });
        QVERIFY(ui::waitFor(5000, [&] { return boxReturned; }));
        QVERIFY(presser.pressed);
        QCOMPARE(presser.seenTitle, u"pallox"_s);
        QCOMPARE(presser.seenIcon, QMessageBox::Critical);
        QVERIFY(ticksWhenPressed > 0);
        // Once the box and every wait have returned, no nesting level is left open.
        QCOMPARE(ui::nestingDepth(), 0);
    }
};

QTEST_MAIN(TstMsgBox)
#include "tst_msgbox.moc"
