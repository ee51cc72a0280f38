#include "platform/SystemVersion.h"

namespace platform
{

VersionRecord systemVersion()
{
    // None of the platforms the setup wizard knows: the record stays zero.
    return VersionRecord{};
}

} // namespace platform
