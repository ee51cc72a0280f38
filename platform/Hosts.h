#pragma once
#include <QString>

namespace platform
{

// Host names of the product's web site and of the download test's file server: build
// options, overridden by the environment variables NORVANE_SITE_HOST and NORVANE_DL_HOST.
// A build that names no hosts has reserved ".example" names, which never resolve.
QString siteHost();
QString downloadHost();

} // namespace platform
