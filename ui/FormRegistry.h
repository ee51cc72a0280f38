#pragma once
#include <QList>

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
bool programLoopRunning();
// Raises the window where the platform can, and activates it.
void bringToFront(QWidget* window);
} // namespace detail
} // namespace ui
