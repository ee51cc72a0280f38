#pragma once

namespace platform
{

// True when the process runs with the rights of the super-user (effective user id 0).
bool runsAsRoot();

} // namespace platform
