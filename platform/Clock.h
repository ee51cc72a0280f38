#pragma once
#include <cstdint>

// Where the programs' time comes from: the millisecond tick count that times waits and
// deadlines, and the time of day. Both read the system's clocks unless a ManualClock
// exists; then both read it, and the waits of ui/ pass its time instead of sleeping.
namespace platform
{

constexpr int SecondsPerDay = 86400;

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system tick count.
std::uint32_t tickCount();

// Local time of day in seconds since midnight, with fractions (0 <= t < SecondsPerDay).
double timeOfDay();

// The system's monotonic clock in milliseconds, never replaced: the deadlines of socket
// polls, which the kernel itself measures, would never come on a clock nobody moves.
std::int64_t monotonicMs();

// A clock the tests move by hand. While it exists tickCount() and timeOfDay() read it;
// a wait with a deadline runs the pending events, then moves it on to the deadline at
// once. Time of day and tick count move together; the time of day wraps at midnight.
// One at a time, on the thread of the windows.
class ManualClock
{
public:
    explicit ManualClock(double timeOfDay = 0.0, std::uint32_t tickCount = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(std::uint32_t ms);
    void setTimeOfDay(double seconds);

    std::uint32_t tick() const { return m_tick; }
    double timeOfDay() const { return m_timeOfDay; }

    // The clock in use, or nullptr when the system's runs.
    static ManualClock* current();

private:
    std::uint32_t m_tick;
    double m_timeOfDay;
};

} // namespace platform
