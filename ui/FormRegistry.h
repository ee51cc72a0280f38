#pragma once
#include "ui/Form.h"

#include <QList>
#include <QtGlobal>

class QWidget;

namespace ui
{
class Form;
namespace detail
{
// Shared by the form base, the event calls and the message box.
void noteLoaded(Form* form);
void noteUnloaded(Form* form);
void queueRelease(Form* form);
void forgetForm(Form* form);
void scheduleRelease();
// The serial the next form made will get; forms are numbered in the order they are made.
quint64 nextFormSerial();
// Releases the unloaded forms made from `firstSerial` on.
void releaseFormsMadeSince(quint64 firstSerial);
bool programLoopRunning();
// Raises the window where the platform can, and activates it.
void bringToFront(QWidget* window);
} // namespace detail

// Makes `made` the default instance of T and loads it, as ui::form<T>() does with one it makes
// itself: for a window that is given what it works with when it is made, before its load.
template <class T> T* adoptForm(T* made)
{
    detail::adoptDefaultInstance(typeid(T), made);
    made->load();
    return made;
}
} // namespace ui
