/*
 * Serves the tick count and time of day from the system's clocks, or from the one ManualClock that
 * registers itself in g_manual. Construction registers it and destruction clears it, so only one
 * may live at a time.
 */
#include "platform/Clock.h"

#include <cassert>
#include <cmath>
#include <ctime>
#include <QTime>

namespace platform
{

namespace
{
constexpr std::int64_t MsPerSecond = 1000;
constexpr std::int64_t NsPerMs = 1000000;

ManualClock* g_manual = nullptr;

double wrappedTimeOfDay(double seconds)
{
    const double t = std::fmod(seconds, double(SecondsPerDay));
    // fmod keeps the sign of its first argument, so -10 s becomes 86390 s.
    return t < 0 ? t + SecondsPerDay : t;
}
} // namespace

std::int64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * MsPerSecond + ts.tv_nsec / NsPerMs;
}

std::uint32_t tickCount()
{
    if (g_manual)
        return g_manual->tick();
    // Keeping the low 32 bits wraps about every 49.7 days (2^32 ms).
    return static_cast<std::uint32_t>(monotonicMs()); // wraps like the system's tick count
}

double timeOfDay()
{
    if (g_manual)
        return g_manual->timeOfDay();
    return QTime::currentTime().msecsSinceStartOfDay() / double(MsPerSecond);
}

ManualClock::ManualClock(double timeOfDay, std::uint32_t tickCount)
    : m_tick(tickCount), m_timeOfDay(wrappedTimeOfDay(timeOfDay))
{
    assert(!g_manual);
    g_manual = this;
}

ManualClock::~ManualClock()
{
    g_manual = nullptr;
}

void ManualClock::advance(std::uint32_t ms)
{
    m_tick += ms;
    m_timeOfDay = wrappedTimeOfDay(m_timeOfDay + ms / double(MsPerSecond));
}

void ManualClock::setTimeOfDay(double seconds)
{
    m_timeOfDay = wrappedTimeOfDay(seconds);
}

ManualClock* ManualClock::current()
{
    return g_manual;
}

} // namespace platform
