#include "platform/Clock.h"

#include <ctime>
#include <QTime>

namespace platform
{

std::int64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::uint32_t tickCount()
{
    return static_cast<std::uint32_t>(monotonicMs()); // wraps like the system's tick count
}

double secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

} // namespace platform
