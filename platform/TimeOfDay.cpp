/*
 * timeOfDay calls a replaceable function kept in a function-local static, and falls back to
 * secondsSinceMidnight whenever that function is empty.
 */
#include "platform/TimeOfDay.h"

#include "platform/Clock.h"

#include <utility>

namespace platform
{

namespace
{
std::function<double()>& source()
{
    static std::function<double()> s;
    return s;
}
} // namespace

double timeOfDay()
{
    const auto& s = source();
    return s ? s() : secondsSinceMidnight();
}

void setTimeOfDaySource(std::function<double()> s)
{
    source() = std::move(s);
}

} // namespace platform
