#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system tick count.
std::uint32_t tickCount();

// Seconds since local midnight, with fractions.
double secondsSinceMidnight();

} // namespace platform
