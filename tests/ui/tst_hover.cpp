/*
 * Checks the hover-picture rule that ui::wireHoverPictures installs on a skinned window.
 * HoverWindow builds a background Image from a SkinLayout and an ImageButton for each named
 * rectangle. Every button except Playping gets a normal/high PictureArray, and a table lists which
 * pictures to set when the pointer enters each control. hoverRule replays the pointer moves,
 * presses and enable toggles of each data row, then reads each button's current picture back as
 * none, normal or high by comparing pixmap cache keys. The other slots check that a disabled
 * button shows neither the hand cursor nor its tool tip, and that a click leaves the pictures
 * unchanged and reaches Click only while the button is enabled.
 */
#include "ui/Cursors.h"
#include "ui/Form.h"
#include "ui/Hover.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Skin.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMap>
#include <QTest>
#include <QToolTip>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace
{

// The monitor's left column, its two top-right buttons, the logo and a label, with the
// main window's table of hover assignments.
class HoverWindow : public ui::Form
{
public:
    // Keyed by the skin button names in places; arrays uses the same keys, except Playping.
    QMap<QString, ui::ImageButton*> buttons;
    // Index 0 is the normal picture and index 1 the highlighted one, as state() reads them.
    QMap<QString, ui::PictureArray> arrays;
    ui::Image* Interface = nullptr;
    ui::Label* label = nullptr;
    ui::SkinLayout look;

    HoverWindow()
    {
        setClientSize(488, 415);
        look.key = u"test/hover"_s;
        look.size = QSize(488, 415);
        // Each name serves both as the skin button name and as its painted caption, all with the
        // Info glyph.
        const QList<std::pair<QString, QRect>> places = {
            {u"About"_s, {23, 4, 62, 61}},       {u"Options"_s, {342, 41, 72, 20}},
            {u"News"_s, {415, 41, 66, 20}},      {u"Download"_s, {16, 94, 85, 55}},
            {u"Upload"_s, {16, 148, 85, 54}},    {u"Palloxs"_s, {16, 202, 85, 54}},
            {u"Raz"_s, {16, 256, 85, 56}},       {u"Quit"_s, {16, 310, 85, 54}},
            {u"Playping"_s, {128, 245, 65, 20}},
        };
        for (const auto& [name, rect] : places)
            look.buttons.push_back({name, rect, name, ui::Glyph::Info});
        // Created before the buttons, so the buttons, as later siblings, lie above it and receive
        // the pointer over their rectangles.
        Interface = new ui::Image(this, QRect(0, 0, 488, 415), ui::skinPicture(look));
        label = new ui::Label(this, QRect(200, 120, 100, 20), u"label"_s);
        for (const auto& [name, rect] : places) {
            buttons[name] = new ui::ImageButton(this, rect);
            // Playping gets no array and no entry in the table below, so its picture is expected
            // to stay null.
            if (name != u"Playping"_s)
                arrays[name] = ui::buttonPictures(look, name);
        }
        // Builds one assignment: the button, its picture array and the index to show, looked up by
        // name when each table row is built.
        const auto set = [this](const char* button, int index) {
            const QString n = QString::fromLatin1(button);
            return ui::HoverAssignment{buttons[n], arrays[n], index};
        };
        // Each row names a control and the pictures to set when the pointer enters it. Entering
        // Upload sets Download to 0, Upload to 1 and Palloxs to 0, so only direct neighbours are
        // restored. A jump from Download to Palloxs therefore leaves Download high, and entering
        // Interface restores all eight buttons.
        ui::wireHoverPictures({
            {buttons[u"Download"_s], {set("Download", 1), set("Upload", 0)}},
            {buttons[u"Upload"_s], {set("Download", 0), set("Upload", 1), set("Palloxs", 0)}},
            {buttons[u"Palloxs"_s], {set("Upload", 0), set("Palloxs", 1), set("Raz", 0)}},
            {buttons[u"Raz"_s], {set("Palloxs", 0), set("Raz", 1), set("Quit", 0)}},
            {buttons[u"Quit"_s], {set("Raz", 0), set("Quit", 1)}},
            {buttons[u"Options"_s], {set("Options", 1), set("News", 0)}},
            {buttons[u"News"_s], {set("News", 1), set("Options", 0)}},
            {buttons[u"About"_s], {set("About", 1)}},
            {Interface,
             {set("Download", 0), set("Upload", 0), set("Palloxs", 0), set("Raz", 0), set("Quit", 0),
              set("Options", 0), set("News", 0), set("About", 0)}},
        });
    }

    // "none" (no picture yet), "normal" or "high".
    QString state(const QString& name) const
    {
        // A button that no assignment has touched yet has a null picture, reported as "none".
        const QPixmap& p = buttons[name]->picture();
        if (p.isNull())
            return u"none"_s;
        const ui::PictureArray& a = arrays[name];
        // cacheKey matches only the very pixmap the array holds, so a differently made picture
        // with the same pixels reads as "other".
        if (p.cacheKey() == a[1].cacheKey())
            return u"high"_s;
        return p.cacheKey() == a[0].cacheKey() ? u"normal"_s : u"other"_s;
    }

    QPoint centreOf(const QString& target) const
    {
        // This point lies outside every button rectangle and the label, so the pointer lands on
        // the background image itself.
        if (target == u"Interface"_s)
            return QPoint(300, 380);
        if (target == u"label"_s)
            return label->geometry().center();
        return buttons[target]->geometry().center();
    }
};

} // namespace

class TstHover : public QObject
{
    Q_OBJECT

private slots:
    void hoverRule_data()
    {
        QTest::addColumn<QStringList>("disabled");
        // Each step: a target, '+' in front when the left button is held over it; or '!' and a
        // disabled button enabled where it stands, the pointer not moving.
        QTest::addColumn<QStringList>("moves");
        // name=state for the buttons checked afterwards.
        QTest::addColumn<QStringList>("expected");

        // Each step lights the new button and restores the one before it, so only Quit is left
        // high.
        QTest::newRow("down the column, one after the other")
            << QStringList{} << QStringList{u"Download"_s, u"Upload"_s, u"Palloxs"_s, u"Raz"_s, u"Quit"_s}
            << QStringList{u"Download=normal"_s, u"Upload=normal"_s, u"Palloxs=normal"_s, u"Raz=normal"_s,
                           u"Quit=high"_s};
        QTest::newRow("fast move skipping a button keeps the first lit")
            << QStringList{} << QStringList{u"Download"_s, u"Palloxs"_s}
            << QStringList{u"Download=high"_s, u"Upload=normal"_s, u"Palloxs=high"_s, u"Raz=normal"_s};
        QTest::newRow("the background restores every button")
            << QStringList{} << QStringList{u"Download"_s, u"Options"_s, u"About"_s, u"Interface"_s}
            << QStringList{u"Download=normal"_s, u"Options=normal"_s, u"About=normal"_s, u"News=normal"_s};
        QTest::newRow("neighbours side by side") << QStringList{} << QStringList{u"Options"_s, u"News"_s}
                                                 << QStringList{u"Options=normal"_s, u"News=high"_s};
        // The label is not in the table, so entering it changes no picture.
        QTest::newRow("a move onto a label restores nothing")
            << QStringList{} << QStringList{u"Download"_s, u"label"_s} << QStringList{u"Download=high"_s};
        // The moves after a press go to the pressed button. Pressed where the pointer came to
        // rest while it was disabled, it has not shown its row yet: the drag must not show it.
        QTest::newRow("a drag with the button held changes nothing")
            << QStringList{u"Upload"_s} << QStringList{u"Download"_s, u"Upload"_s,   u"!Upload"_s,
                                                       u"+Upload"_s,  u"+Palloxs"_s, u"+Interface"_s}
            << QStringList{u"Download=high"_s, u"Upload=normal"_s, u"Palloxs=none"_s};
        QTest::newRow("a press then a drag over the others changes nothing")
            << QStringList{} << QStringList{u"Download"_s, u"+Download"_s, u"+Upload"_s, u"+Interface"_s}
            << QStringList{u"Download=high"_s, u"Upload=normal"_s};
        // The move onto the disabled Upload leaves Download lit, because disabled Upload gets no
        // move.
        QTest::newRow("a disabled button gets no move")
            << QStringList{u"Upload"_s} << QStringList{u"Download"_s, u"Upload"_s}
            << QStringList{u"Download=high"_s, u"Upload=normal"_s};
        QTest::newRow("a disabled button does not restore its neighbour")
            << QStringList{u"Raz"_s} << QStringList{u"Quit"_s, u"Raz"_s}
            << QStringList{u"Quit=high"_s, u"Raz=normal"_s};
        QTest::newRow("buttons start without a picture")
            << QStringList{} << QStringList{u"label"_s}
            << QStringList{u"Download=none"_s, u"Quit=none"_s, u"Playping=none"_s};
        // Entering Playping or the background never gives Playping a picture, since it has no
        // array.
        QTest::newRow("a button without an array never changes")
            << QStringList{} << QStringList{u"Playping"_s, u"Interface"_s, u"Playping"_s}
            << QStringList{u"Playping=none"_s};
    }

    void hoverRule()
    {
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, moves);
        QFETCH(QStringList, expected);

        HoverWindow w;
        w.setBorderStyle(ui::BorderStyle::None);
        // Disables the row's buttons before showing, so the pointer meets them already disabled.
        for (const QString& d : disabled)
            w.buttons[d]->setEnabled(false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWindow* win = w.windowHandle();
        bool held = false;
        for (QString target : moves) {
            // A '!' step enables the named button without moving the pointer, then processes
            // events so the change takes effect before the next step.
            if (target.startsWith(u'!')) {
                w.buttons[target.mid(1)]->setEnabled(true);
                QCoreApplication::processEvents();
                continue;
            }
            const bool wantHeld = target.startsWith(u'+');
            if (wantHeld)
                target.remove(0, 1);
            const QPoint at = w.centreOf(target);
            // A press is sent only when a '+' step follows an unheld one, and a release only on
            // the reverse, so the button stays down across consecutive '+' steps.
            if (wantHeld && !held)
                QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, at);
            else if (!wantHeld && held)
                QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, at);
            held = wantHeld;
            // The move comes after any press, so with the button held it is delivered as a drag.
            QTest::mouseMove(win, at);
        }
        // Leaves the button up at the end, at the last target with its '+' removed.
        if (held)
            QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, w.centreOf(moves.last().mid(1)));
        for (const QString& e : expected) {
            const QStringList parts = e.split(u'=');
            // The button name is added to both sides, so a failing comparison shows which button
            // it was.
            QCOMPARE(w.state(parts[0]) + u' ' + parts[0], parts[1] + u' ' + parts[0]);
        }
    }

    void disabledButtonIsNotThereForThePointer_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("disabledThenEnabled");
        QTest::newRow("enabled") << true << false;
        QTest::newRow("disabled") << false << false;
        // Disabled and then enabled again, to show that re-enabling restores both the cursor and
        // the tool tip.
        QTest::newRow("enabled again") << true << true;
    }

    // Disabled, a button shows neither its tool tip nor the hand (its clicks: below).
    void disabledButtonIsNotThereForThePointer()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, disabledThenEnabled);
        HoverWindow w;
        ui::ImageButton* b = w.buttons[u"Quit"_s];
        b->setToolTip(u"Quitter"_s);
        if (disabledThenEnabled)
            b->setEnabled(false);
        b->setEnabled(enabled);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint at = w.centreOf(u"Quit"_s);
        // The first move goes where the last window left the pointer off: it must reach
        // this one.
        QTest::mouseMove(w.windowHandle(), w.centreOf(u"label"_s));
        // Passing through the background first means the final move really enters the button.
        QTest::mouseMove(w.windowHandle(), w.centreOf(u"Interface"_s));
        QTest::mouseMove(w.windowHandle(), at);
        // An enabled button shows the pointing hand, and a disabled one leaves the plain arrow.
        QCOMPARE(w.windowHandle()->cursor().shape(),
                 enabled ? ui::pointingHandCursor().shape() : Qt::ArrowCursor);

        QToolTip::hideText();
        // Sends the tool-tip request straight to the button, in its own coordinates and in global
        // ones, instead of waiting for the hover delay.
        QHelpEvent help(QEvent::ToolTip, b->mapFromParent(at), w.mapToGlobal(at));
        QApplication::sendEvent(b, &help);
        QCOMPARE(QToolTip::isVisible(), enabled);
        if (enabled)
            QCOMPARE(QToolTip::text(), u"Quitter"_s);
        QToolTip::hideText();
        // A move to where the pointer already is would not reach the next window.
        QTest::mouseMove(w.windowHandle(), w.centreOf(u"Interface"_s));
    }

    void clickChangesNoPicture()
    {
        HoverWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int clicks = 0;
        connect(w.buttons[u"Quit"_s], &ui::Image::Click, this, [&] { ++clicks; });
        QTest::mouseMove(w.windowHandle(), w.centreOf(u"Quit"_s));
        // Entering Quit lights it; the click afterwards must keep it high and leave Raz normal.
        QCOMPARE(w.state(u"Quit"_s), u"high"_s);
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, w.centreOf(u"Quit"_s));
        QCOMPARE(clicks, 1);
        QCOMPARE(w.state(u"Quit"_s), u"high"_s);
        QCOMPARE(w.state(u"Raz"_s), u"normal"_s);
        w.buttons[u"Quit"_s]->setEnabled(false);
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, w.centreOf(u"Quit"_s));
        // Once Quit is disabled, the second click does not reach Click, so the count stays at 1.
        QCOMPARE(clicks, 1);
    }
};

QTEST_MAIN(TstHover)
#include "tst_hover.moc"
