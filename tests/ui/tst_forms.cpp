/*
 * Exercises the ui form layer through Qt Test. Most slots drive a Probe or Other form through the
 * ui free functions form, unload, waitFor, doEvents and exec. Probe records its lifecycle and key
 * events in order, can refuse to unload, and can swallow or rewrite keys. ui::form<T>() returns a
 * default instance that is created and loaded on first use and replaced by a fresh one after
 * unload, while the old object is destroyed later, which the tests observe through QPointer.
 * cleanup unloads both default instances after each slot so the next one starts with nothing
 * loaded. Several tests nest event loops (waits, modal shows, key handlers) and check which forms
 * survive while such a loop lies beneath them.
 */
#include "platform/Clock.h"
#include "ui/Events.h"
#include "ui/Form.h"
#include "ui/MessageBox.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

#include <functional>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace
{

// Records its events; refuses to unload while `refuse` is set.
class Probe : public ui::Form
{
public:
    // Each Form_* override appends here in call order, so tests compare whole sequences such as
    // Initialize followed by Load.
    QStringList events;
    // Read by Form_Unload: while true it sets cancel to 1, and the tests expect the form to stay
    // loaded and visible.
    bool refuse = false;
    // Characters whose key code Form_KeyPress sets to 0; with key preview on, the tests expect
    // these keys never to reach the text box.
    QString swallowed;
    ui::TextBox* box = nullptr;

    Probe()
    {
        setClientSize(200, 100);
        // The text box that the key tests type into; it is a child of this form, so the form owns
        // it.
        box = new ui::TextBox(this, QRect(10, 10, 120, 20));
    }
    void Form_Initialize() override { events << QStringLiteral("Initialize"); }
    void Form_Load() override { events << QStringLiteral("Load"); }
    void Form_Activate() override { events << QStringLiteral("Activate"); }
    // A non-zero cancel refuses the unload. Both unload() and the window's close() reach this
    // handler, which is why refusedUnloadKeepsTheWindow counts two Unload entries.
    void Form_Unload(int& cancel) override
    {
        events << QStringLiteral("Unload");
        cancel = refuse ? 1 : 0;
    }
    // Called before the swallow and rewrite below, so a test can nest a long wait inside a key
    // press.
    std::function<void(int)> onKey;
    void Form_KeyPress(int& keyAscii) override
    {
        events << QStringLiteral("KeyPress %1").arg(keyAscii);
        if (onKey)
            onKey(keyAscii);
        // Swallowing is checked first and wins over the rewrite. With swallowed "b", typing "abc"
        // leaves "ac"; with nothing swallowed, "axa" becomes "aya".
        if (swallowed.contains(QChar(keyAscii)))
            keyAscii = 0;
        else if (keyAscii == 'x')
            keyAscii = 'y';
    }
};

// A second form type with the same behaviour, so it has a default instance separate from Probe's.
class Other : public Probe
{
};

} // namespace

class TstForms : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every slot; doEvents lets already unloaded forms finish their deferred release
    // before the next slot.
    void cleanup()
    {
        ui::unloadForm<Probe>();
        ui::unloadForm<Other>();
        ui::doEvents();
    }

    void defaultInstanceLoadsOnceAndIsFreshAfterUnload()
    {
        Probe* first = ui::form<Probe>();
        QCOMPARE(first->events, (QStringList{QStringLiteral("Initialize"), QStringLiteral("Load")}));
        QVERIFY(ui::isLoaded<Probe>());
        QCOMPARE(ui::form<Probe>(), first);

        // The QPointer becomes null only when the object is destroyed, which tells destruction
        // apart from being unloaded.
        QPointer<Probe> old(first);
        QVERIFY(first->unload());
        QVERIFY(!ui::isLoaded<Probe>());
        QVERIFY(old); // released later, not under the caller's feet
        QTRY_VERIFY(!old);
        // After the unload, the next form<Probe>() call constructs a new object whose event list
        // starts again from Initialize.
        Probe* second = ui::form<Probe>();
        QCOMPARE(second->events, (QStringList{QStringLiteral("Initialize"), QStringLiteral("Load")}));
    }

    void refusedUnloadKeepsTheWindow()
    {
        Probe* f = ui::form<Probe>();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        f->refuse = true;
        // unload() returns false when Form_Unload sets cancel, and the form stays visible and
        // loaded.
        QVERIFY(!f->unload());
        QVERIFY(f->isVisible());
        QVERIFY(ui::isLoaded<Probe>());
        // The title bar's close box goes through the same handler.
        f->close();
        QVERIFY(f->isVisible());
        // Once from unload() and once from close(): both go through Form_Unload.
        QCOMPARE(f->events.count(QStringLiteral("Unload")), 2);
        f->refuse = false;
        // With refuse cleared, the same form unloads and hides.
        QVERIFY(f->unload());
        QVERIFY(!f->isVisible());
    }

    void formOutlivesItsRunningHandler()
    {
        QPointer<Probe> f = ui::form<Probe>();
        f->show();
        bool unloadedInside = false;
        // A handler of the form waits; inside the wait the form is unloaded by another event.
        QTimer::singleShot(10, [&] {
            // Runs inside the waitFor below, so the form is unloaded while a loop of the test is
            // on the stack.
            f->unload();
            unloadedInside = true;
        });
        // waitFor pumps events until the predicate is true or 2000 ms have passed.
        ui::waitFor(2000, [&] { return unloadedInside; });
        ui::doEvents();
        QVERIFY(f); // still alive: the wait was running
        QVERIFY(!ui::isLoaded<Probe>());
        // QTRY_VERIFY spins its own loop after the wait has returned, and only then is the object
        // expected to go.
        QTRY_VERIFY(!f);
    }

    void longWaitReleasesTheFormsClosedDuringIt()
    {
        // Made before the scope: a handler of it may lie beneath the wait.
        QPointer<Probe> before = ui::form<Probe>();
        before->show();
        QPointer<Other> notice;
        QPointer<Other> busy;
        bool noticeGoneInWait = false;
        bool beforeAliveInWait = false;
        bool busyAliveAfterItsOwnWait = false;
        bool busyGoneInWait = false;
        bool finished = false;
        {
            // While the scope lives, the test expects forms unloaded inside the wait to be
            // destroyed during it, except a form that was made before the scope or that has a
            // handler still running.
            const ui::ReleaseScope scope;
            // A zero-delay timer fires on the first pass of the waitFor at the end of the scope.
            QTimer::singleShot(0, [&] {
                before->unload();
                notice = ui::form<Other>();
                notice->show();
                notice->unload();
            });
            // Thirty milliseconds later, checks what was released so far, then builds the busy
            // case.
            QTimer::singleShot(30, [&] {
                noticeGoneInWait = notice.isNull();
                beforeAliveInWait = !before.isNull();
                // Closed while a handler of its own waits: kept until that handler returns.
                busy = ui::form<Other>();
                busy->show();
                // The handler queues busy's unload and then waits 30 ms, so the unload happens
                // while this handler of busy is still on the stack.
                busy->onKey = [&](int) {
                    QTimer::singleShot(0, [&] { busy->unload(); });
                    ui::waitFor(30);
                    busyAliveAfterItsOwnWait = !busy.isNull() && !busy->isVisible();
                };
                int key = 'k';
                // Calls the handler directly instead of typing a key, so onKey runs synchronously
                // inside this timer callback.
                busy->Form_KeyPress(key);
                // Checked only after the key handler has returned, when busy is expected to have
                // been released within the wait.
                QTimer::singleShot(30, [&] {
                    busyGoneInWait = busy.isNull();
                    finished = true;
                });
            });
            // Returns true only if finished became true within 5000 ms; the scope ends right after
            // this wait.
            QVERIFY(ui::waitFor(5000, [&] { return finished; }));
        }
        QVERIFY(noticeGoneInWait);
        QVERIFY(beforeAliveInWait);
        QVERIFY(busyAliveAfterItsOwnWait);
        QVERIFY(busyGoneInWait);
        // Once no loop of ours runs, the rest goes too.
        QTRY_VERIFY(!before);
    }

    // Rows with preview off expect 0 KeyPress events. Rows with preview on expect one per typed
    // key, including the swallowed "b" in "abc".
    void keyPreviewSeesKeysFirst_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("swallowed");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<int>("previewCalls");
        QTest::newRow("no preview") << false << QStringLiteral("abc") << QString() << QStringLiteral("abc")
                                    << 0;
        QTest::newRow("preview passes keys on")
            << true << QStringLiteral("abc") << QString() << QStringLiteral("abc") << 3;
        QTest::newRow("preview swallows")
            << true << QStringLiteral("abc") << QStringLiteral("b") << QStringLiteral("ac") << 3;
        QTest::newRow("preview changes the key")
            << true << QStringLiteral("axa") << QString() << QStringLiteral("aya") << 3;
    }

    void keyPreviewSeesKeysFirst()
    {
        QFETCH(bool, preview);
        QFETCH(QString, typed);
        QFETCH(QString, swallowed);
        QFETCH(QString, expectedText);
        QFETCH(int, previewCalls);
        Probe* f = ui::form<Probe>();
        // With key preview on, the form's Form_KeyPress sees each key before the box does and can
        // change or cancel it.
        f->setKeyPreview(preview);
        f->swallowed = swallowed;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        f->box->setFocus();
        // Keys go to the box's editor widget, the one that actually takes the text.
        QTest::keyClicks(f->box->editor(), typed);
        QCOMPARE(f->box->text(), expectedText);
        int calls = 0;
        for (const QString& e : f->events)
            calls += e.startsWith(QStringLiteral("KeyPress")) ? 1 : 0;
        QCOMPARE(calls, previewCalls);
    }

    void keysTypedDuringALongKeyHandlerArePreviewedToo()
    {
        // Enter runs a long loop inside the key handler, as the ping cycle does; a key typed
        // meanwhile reaches the handler (which stops the loop) and then the box.
        Probe* f = ui::form<Probe>();
        f->setKeyPreview(true);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        bool stop = false;
        bool loopEnded = false;
        f->onKey = [&](int key) {
            // 13 is Return's key code: it starts a wait of up to 5000 ms that any other key ends.
            if (key == 13) {
                stop = false;
                ui::waitFor(5000, [&] { return stop; });
                loopEnded = true;
            } else {
                stop = true;
            }
        };
        // Fires inside Return's wait and types 'a', which is previewed, sets stop and then reaches
        // the box.
        QTimer::singleShot(10, [&] { QTest::keyClick(f->box->editor(), Qt::Key_A); });
        // keyClick returns only after Return's handler has finished, so loopEnded can be checked
        // at once.
        QTest::keyClick(f->box->editor(), Qt::Key_Return);
        QVERIFY(loopEnded);
        QCOMPARE(f->box->text(), QStringLiteral("a"));
        // Return is previewed first and 'a' (97) second, while Return's handler is still running.
        QCOMPARE(f->events.filter(QStringLiteral("KeyPress")),
                 (QStringList{QStringLiteral("KeyPress 13"), QStringLiteral("KeyPress 97")}));
    }

    void modalFormInsideNestedWait()
    {
        // A timer keeps ticking while a wait runs and, inside it, a modal form is open.
        ui::Timer ticker(nullptr, 5, true);
        int ticks = 0;
        connect(&ticker, &ui::Timer::Tick, this, [&] { ++ticks; });

        Probe* outer = ui::form<Probe>();
        outer->show();
        bool modalReturned = false;
        int ticksWhileModal = 0;
        // After 10 ms, opens Other modally over outer; the two inner timers count from this
        // callback.
        QTimer::singleShot(10, [&] {
            Other* dialog = ui::form<Other>();
            // Changes the dialog to topmost while its modal loop runs.
            QTimer::singleShot(30, [] { ui::form<Other>()->setTopmost(true); });
            QTimer::singleShot(60, [&] {
                ticksWhileModal = ticks;
                QVERIFY(ui::form<Other>()->isShownModal());
                ui::form<Other>()->unload();
            });
            // Blocks in a modal loop until the 60 ms timer unloads the dialog; only then is
            // modalReturned set.
            dialog->show(ui::ShowMode::Modal, outer);
            modalReturned = true;
        });
        // The modal loop runs nested inside this wait, and the ticker must keep firing through
        // both.
        const bool done = ui::waitFor(5000, [&] { return modalReturned; });
        QVERIFY(done);
        QVERIFY(ticksWhileModal > 0);
        QVERIFY(!ui::isLoaded<Other>());
    }

    void waitReturnsAtTheDeadline()
    {
        const auto start = platform::tickCount();
        // With no predicate nothing can end the wait early, so the test expects false once 30 ms
        // have passed.
        QVERIFY(!ui::waitFor(30));
        const auto elapsed = platform::tickCount() - start;
        QVERIFY(elapsed >= 30);
    }

    // The 40 ms timer runs after Probe is unloaded, which shows that exec keeps running while the
    // hidden Other is still loaded; exec returns 0 only once both are gone.
    void programEndsWithItsLastLoadedForm()
    {
        Probe* a = ui::form<Probe>();
        Other* b = ui::form<Other>();
        a->show();
        b->hide(); // loaded but hidden still keeps the program running
        QTimer::singleShot(10, [] { ui::form<Probe>()->unload(); });
        bool stillRunningAfterFirst = false;
        QTimer::singleShot(40, [&] {
            stillRunningAfterFirst = true;
            ui::form<Other>()->unload();
        });
        QCOMPARE(ui::exec(), 0);
        QVERIFY(stillRunningAfterFirst);
        QVERIFY(ui::loadedForms().isEmpty());
    }

    void programWhoseFormUnloadedWhileLoadingEndsAtOnce()
    {
        // cleanup has unloaded everything, so exec is expected to return 0 at once.
        QCOMPARE(ui::loadedForms().size(), 0);
        QCOMPARE(ui::exec(), 0);
    }

    void endProgramEndsTheLoopWithForms()
    {
        ui::form<Probe>()->show();
        // endProgram(3) ends exec with that code while Probe is still loaded, and the form stays
        // loaded afterwards.
        QTimer::singleShot(10, [] { ui::endProgram(3); });
        QCOMPARE(ui::exec(), 3);
        QVERIFY(ui::isLoaded<Probe>());
    }

    void activateComesOnFirstShowAndOnReturnFromAnotherForm()
    {
        Probe* a = ui::form<Probe>();
        a->show();
        QVERIFY(QTest::qWaitForWindowActive(a));
        // QTRY_COMPARE gives Form_Activate time to arrive after the window reports itself active.
        QTRY_COMPARE(a->events.count(QStringLiteral("Activate")), 1);
        Other* b = ui::form<Other>();
        b->show();
        QVERIFY(QTest::qWaitForWindowActive(b));
        b->unload();
        a->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(a));
        // Returning to a from the unloaded b brings a second Activate.
        QTRY_COMPARE(a->events.count(QStringLiteral("Activate")), 2);
    }
};

QTEST_MAIN(TstForms)
#include "tst_forms.moc"
