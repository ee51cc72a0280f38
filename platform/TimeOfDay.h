#pragma once
#include <functional>

namespace platform
{

// Local time of day in seconds since midnight, with fractions (0 <= t < 86400).
// Tests replace the source to cross midnight or to freeze time; an empty function
// puts the real clock back.
double timeOfDay();
void setTimeOfDaySource(std::function<double()> source);

} // namespace platform
