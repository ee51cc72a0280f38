#pragma once

class QKeyEvent;
class QObject;

namespace ui {

// The character code a key press produces (13 for Enter, 8 for Backspace, 27 for Escape,
// the character itself otherwise), or 0 for keys that produce none (arrows, F1, Shift...).
int keyAsciiOf(const QKeyEvent* event);

// Delivers a key press with another character code to `receiver`, skipping the form's
// preview, as when a KeyPress handler changed the code it was given.
void deliverKeyAscii(QObject* receiver, const QKeyEvent* original, int keyAscii);

// True while such a retyped key is being delivered.
bool deliveringRetypedKey();

} // namespace ui
