/*
 * Each host name is its environment variable, trimmed, when that is not empty, and otherwise the
 * build's default read as Latin-1.
 */
#include "platform/Hosts.h"

#include <QByteArray>

namespace platform
{

static QString hostFromEnv(const char* name, const char* fallback)
{
    const QByteArray v = qgetenv(name).trimmed();
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}

QString siteHost()
{
    return hostFromEnv("NORVANE_SITE_HOST", NORVANE_SITE_HOST_DEFAULT);
}
QString downloadHost()
{
    return hostFromEnv("NORVANE_DL_HOST", NORVANE_DL_HOST_DEFAULT);
}

} // namespace platform
