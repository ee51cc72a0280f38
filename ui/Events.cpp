#include "ui/Events.h"

#include "platform/Clock.h"
#include "ui/Form.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QTimerEvent>

namespace ui
{

namespace
{
int g_depth = 0;
bool g_execRunning = false;
int g_exitCode = 0;

struct OpenReleaseScope {
    quint64 firstSerial; // forms made from this one on
    int depth;           // loops of ours running when the scope began
};
QList<OpenReleaseScope> g_releaseScopes;

// Called by a wait between its batches of events: no handler it ran is on the stack.
void releaseInWait()
{
    if (g_releaseScopes.isEmpty())
        return;
    const OpenReleaseScope& scope = g_releaseScopes.last();
    // A wait deeper than the scope's own runs inside some handler, which may be one of the
    // windows in question.
    if (g_depth != scope.depth + 1)
        return;
    detail::releaseFormsMadeSince(scope.firstSerial);
}

// Its timers only wake a blocked wait at its deadline; their events need no answer.
class DeadlineWaker : public QObject
{
protected:
    void timerEvent(QTimerEvent*) override {}
};

// One waker for every wait (each holds a timer of its own on it): a wait that runs with every
// echo of the ping cycle then makes no timer object and connects no signal.
QObject* deadlineWaker()
{
    static QPointer<DeadlineWaker> waker;
    if (!waker) {
        waker = new DeadlineWaker;
        // Gone with the application, so that a later one gets a waker of its own.
        waker->setParent(QCoreApplication::instance());
    }
    return waker;
}

// The timer of one wait, killed when the wait ends.
class DeadlineTimer
{
public:
    DeadlineTimer() = default;
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;
    ~DeadlineTimer() { stop(); }

    void start(int ms)
    {
        stop();
        m_waker = deadlineWaker();
        m_id = m_waker->startTimer(ms, Qt::PreciseTimer);
    }

private:
    void stop()
    {
        if (m_id && m_waker)
            m_waker->killTimer(m_id);
        m_id = 0;
    }

    QPointer<QObject> m_waker;
    int m_id = 0;
};
} // namespace

ReleaseScope::ReleaseScope()
{
    g_releaseScopes.append({detail::nextFormSerial(), g_depth});
}

ReleaseScope::~ReleaseScope()
{
    g_releaseScopes.removeLast();
}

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
    DeadlineTimer wake;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (;;) {
        releaseInWait();
        if (done && done())
            return true;
        const auto left = static_cast<std::int32_t>(deadlineTick - platform::tickCount());
        if (left <= 0)
            return false;
        if (platform::ManualClock* clock = platform::ManualClock::current()) {
            // A test's clock: the wait takes its time from it, not from the wall.
            clock->advance(static_cast<std::uint32_t>(left));
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            continue;
        }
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
    for (;;) {
        releaseInWait();
        if (done())
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

int exec()
{
    // A program whose first window unloaded itself while loading ends at once.
    if (loadedForms().isEmpty())
        return 0;
    g_execRunning = true;
    g_exitCode = QCoreApplication::exec();
    g_execRunning = false;
    return g_exitCode;
}

int exitCode()
{
    return g_exitCode;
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
