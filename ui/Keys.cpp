/*
 * Maps Qt key presses to character codes and runs a control's KeyPress stage, whose callback may
 * cancel a key, keep it or change its code. A changed code reaches the editor as a retyped copy.
 * That copy is listed in a KeyMarks for as long as it is being delivered, so the stage can
 * recognise it and skip it.
 */
#include "ui/Keys.h"

#include <memory>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace ui
{

int keyAsciiOf(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return key::Enter;
    case Qt::Key_Backspace:
        return key::Backspace;
    case Qt::Key_Escape:
        return key::Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0; // moves the focus; it produces no character for the window
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    // Delete, code 127, counts as producing no character.
    return c == 127 ? 0 : c;
}

namespace
{
void sendMarked(QObject* receiver, QKeyEvent* event, KeyMarks& marks)
{
    event->setAccepted(true);
    marks.add(event);
    QCoreApplication::sendEvent(receiver, event);
    // Unmarked as soon as sendEvent returns, so the mark covers only this delivery.
    marks.remove(event);
}
} // namespace

KeyMarks& controlKeyMarks()
{
    static KeyMarks marks;
    return marks;
}

bool runControlKeyPress(QObject* control, QObject* editor, const QKeyEvent* key,
                        const std::function<void(int&)>& keyPress)
{
    const int original = keyAsciiOf(key);
    if (original == 0)
        return false;
    int keyAscii = original;
    // The callback may destroy the control; the guard then ends the stage at once without touching
    // it.
    QPointer<QObject> self(control);
    keyPress(keyAscii);
    if (!self || keyAscii == 0)
        return true;
    if (keyAscii == original)
        return false;
    deliverKeyAscii(editor, key, keyAscii, controlKeyMarks());
    return true;
}

void deliverKeyAscii(QObject* receiver, const QKeyEvent* original, int keyAscii, KeyMarks& marks)
{
    if (keyAscii == keyAsciiOf(original)) {
        std::unique_ptr<QKeyEvent> same(original->clone());
        sendMarked(receiver, same.get(), marks);
        return;
    }
    int qtKey = original->key();
    // Codes are mapped back to Qt keys. Qt's letter keys use the upper-case codes, so 'b' gives
    // Qt::Key_A + 1, which is Key_B, while the event's text stays 'b'.
    if (keyAscii == key::Enter)
        qtKey = Qt::Key_Return;
    else if (keyAscii == key::Backspace)
        qtKey = Qt::Key_Backspace;
    else if (keyAscii == key::Escape)
        qtKey = Qt::Key_Escape;
    else if (keyAscii >= 'a' && keyAscii <= 'z')
        qtKey = Qt::Key_A + (keyAscii - 'a');
    else if (keyAscii >= 0x20 && keyAscii < 0x7f)
        qtKey = keyAscii;
    else
        qtKey = Qt::Key_unknown;
    QKeyEvent copy(QEvent::KeyPress, qtKey, original->modifiers(), QString(QChar(char16_t(keyAscii))));
    sendMarked(receiver, &copy, marks);
}

} // namespace ui
