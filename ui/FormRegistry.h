#pragma once
#include <QList>

namespace ui
{
class Form;
namespace detail
{
// Book-keeping shared by the form base and the event calls.
void noteLoaded(Form* form);
void noteUnloaded(Form* form);
void queueRelease(Form* form);
void forgetForm(Form* form);
void scheduleRelease();
bool programLoopRunning();
} // namespace detail
} // namespace ui
