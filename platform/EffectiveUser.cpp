/*
 * Reports whether the effective user id, which file access checks use, is 0.
 */
#include "platform/EffectiveUser.h"

#include <unistd.h>

namespace platform
{

bool runsAsRoot()
{
    return geteuid() == 0;
}

} // namespace platform
