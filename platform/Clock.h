#pragma once
#include <cstdint>

namespace platform
{

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system tick count.
std::uint32_t tickCount();
// The same clock without the wrap.
std::int64_t monotonicMs();

// Seconds since local midnight, with fractions.
double secondsSinceMidnight();

} // namespace platform
