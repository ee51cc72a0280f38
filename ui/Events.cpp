#include "ui/Events.h"

#include "platform/Clock.h"
#include "ui/Form.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace ui
{

namespace
{
int g_depth = 0;
bool g_execRunning = false;
} // namespace

NestedLoopGuard::NestedLoopGuard()
{
    ++g_depth;
}

NestedLoopGuard::~NestedLoopGuard()
{
    if (--g_depth == 0)
        detail::scheduleRelease();
}

int nestingDepth()
{
    return g_depth;
}

void doEvents()
{
    NestedLoopGuard guard;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(std::uint32_t deadlineTick, const std::function<bool()>& done)
{
    NestedLoopGuard guard;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    // An empty slot: the timer's only job is to wake the blocking call below.
    QObject::connect(&wake, &QTimer::timeout, &wake, [] {});
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (;;) {
        if (done && done())
            return true;
        const auto left = static_cast<std::int32_t>(deadlineTick - platform::tickCount());
        if (left <= 0)
            return false;
        wake.start(left);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool waitFor(int ms, const std::function<bool()>& done)
{
    return waitUntil(platform::tickCount() + static_cast<std::uint32_t>(qMax(0, ms)), done);
}

void waitUntil(const std::function<bool()>& done)
{
    NestedLoopGuard guard;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

int exec()
{
    // A program whose first window unloaded itself while loading ends at once.
    if (loadedForms().isEmpty())
        return 0;
    g_execRunning = true;
    const int code = QCoreApplication::exec();
    g_execRunning = false;
    return code;
}

void endProgram(int code)
{
    QCoreApplication::exit(code);
}

namespace detail
{
bool programLoopRunning()
{
    return g_execRunning;
}
} // namespace detail

} // namespace ui
