#pragma once
#include <cstdint>
#include <functional>
#include <QString>

// The programs run their long work (ping cycle, downloads) inside the handler that started
// it and let window events through while they wait; these are the calls they wait with.
namespace ui
{

// Runs every pending window event once, without waiting for new ones.
void doEvents();

// Runs window events, sleeping between them, until `done` returns true (checked before
// waiting and after every batch of events) or the tick count reaches `deadlineTick`
// (platform::tickCount() units, wrap-safe). Pending events always run at least once, so a
// deadline already past still keeps the windows alive. Returns true when `done` ended it.
// Under a platform::ManualClock the wait sleeps not at all: the clock moves to the deadline.
bool waitUntil(std::uint32_t deadlineTick, const std::function<bool()>& done = {});

// The same with a deadline `ms` milliseconds from now.
bool waitFor(int ms, const std::function<bool()>& done = {});

// Runs window events until `done` returns true, with no deadline.
void waitUntil(const std::function<bool()>& done);

// How many event loops of ours (waits, doEvents, modal forms, message boxes) are running.
// Unloaded forms are released when it is back at 0 (or by a ReleaseScope's wait), so no
// handler still on the stack loses its form.
int nestingDepth();

// Lets a long wait (the ping cycle's) release the windows unloaded while it runs, which
// otherwise wait until every loop of ours has ended. Only windows made after the scope began
// are released, so none of them has a handler beneath it; and only by a wait opened straight
// from the scope's frame, between its batches of events, when every handler it ran has
// returned.
class ReleaseScope
{
public:
    ReleaseScope();
    ~ReleaseScope();
    ReleaseScope(const ReleaseScope&) = delete;
    ReleaseScope& operator=(const ReleaseScope&) = delete;
};

// Marks a nested event loop that is not one of ours (a pop-up menu, a foreign dialog).
class NestedLoopGuard
{
public:
    NestedLoopGuard();
    ~NestedLoopGuard();
    NestedLoopGuard(const NestedLoopGuard&) = delete;
    NestedLoopGuard& operator=(const NestedLoopGuard&) = delete;
};

// Runs the program's message loop. It ends when the last loaded form unloads or when
// endProgram is called, and at once when no form is loaded; returns the exit code.
int exec();

// The code the program's message loop ended with; 0 while it runs or when it never ran.
int exitCode();

// Ends the message loop with `code`, even if windows are still open.
void endProgram(int code = 0);

} // namespace ui
