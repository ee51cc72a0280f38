#pragma once
#include <cstdint>

namespace platform
{

// The version record of the system the programs come from. Linux names none of its
// platforms, so the platform reads 0.
struct VersionRecord {
    std::uint32_t platformId = 0;
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
};

VersionRecord systemVersion();

} // namespace platform
