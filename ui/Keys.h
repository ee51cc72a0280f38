#pragma once

#include <functional>
#include <QList>

class QEvent;
class QKeyEvent;
class QObject;

namespace ui
{

// The character codes of the keys whose code is a control character.
namespace key
{
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int Escape = 27;
} // namespace key

// The character code a key press produces (key::Enter, key::Backspace, key::Escape, the
// character itself otherwise), or 0 for keys that produce none (arrows, F1, Shift...).
int keyAsciiOf(const QKeyEvent* event);

// The key events a KeyPress stage has already seen and now passes on; that stage skips
// them while they are delivered. Only those very events: keys typed meanwhile (inside a
// nested wait) go through every stage as usual.
class KeyMarks
{
public:
    bool contains(const QEvent* event) const { return m_events.contains(event); }
    void add(const QEvent* event) { m_events.append(event); }
    void remove(const QEvent* event) { m_events.removeOne(event); }

private:
    QList<const QEvent*> m_events;
};

// Delivers the key press to `receiver` with `keyAscii` (the original event when unchanged,
// else a retyped copy), marked in `marks` while it is delivered.
void deliverKeyAscii(QObject* receiver, const QKeyEvent* original, int keyAscii, KeyMarks& marks);

// The marks of the controls' own KeyPress stage (text box, combo box).
KeyMarks& controlKeyMarks();

// A control's KeyPress stage: `keyPress` gets the key's code and may change it. True when
// the key is dealt with (set to 0, retyped to `editor`, or the control gone), false when it
// goes on unchanged.
bool runControlKeyPress(QObject* control, QObject* editor, const QKeyEvent* key,
                        const std::function<void(int&)>& keyPress);

} // namespace ui
