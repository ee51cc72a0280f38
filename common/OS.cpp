/*
 * Maps the system's version record to a code from 0 to 6, and a code to its name in a fixed list
 * of seven.
 */
#include "common/OS.h"

int osVersionCode(const platform::VersionRecord& r)
{
    // Platform 1 is told apart by minor version alone: 0, 10 and 90 give 1, 2 and 3.
    if (r.platformId == 1) {
        switch (r.minorVersion) {
        case 0:
            return 1;
        case 10:
            return 2;
        case 90:
            return 3;
        default:
            return 0;
        }
    }
    if (r.platformId == 2) {
        const auto major = static_cast<qint32>(r.majorVersion);
        // Majors below 5 give 4; major 5 gives 5 for minor 0 and 6 for minor 1; anything else
        // falls through to 0.
        if (major < 5)
            return 4;
        if (major > 5)
            return 0;
        if (r.minorVersion == 0)
            return 5;
        if (r.minorVersion == 1)
            return 6;
    }
    return 0;
}

int GetOSVersion()
{
    return osVersionCode(platform::systemVersion());
}

const QStringList& osVersionNames()
{
    static const QStringList names{QStringLiteral("Windows 32"), QStringLiteral("Windows 95"),
                                   QStringLiteral("Windows 98"), QStringLiteral("Windows ME"),
                                   QStringLiteral("Windows NT"), QStringLiteral("Windows 2000"),
                                   QStringLiteral("Windows XP")};
    return names;
}

QString osVersionName(int code)
{
    const QStringList& names = osVersionNames();
    // Any code outside 0..6 gets the first name, as code 0 does.
    return (code >= 0 && code < names.size()) ? names.at(code) : names.at(0);
}
