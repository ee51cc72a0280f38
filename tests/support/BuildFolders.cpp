/*
 * Gives each test folder from its environment variable, falling back to the path compiled into the
 * build.
 */
#include "support/BuildFolders.h"

#include <QtGlobal>

namespace testsupport
{

namespace
{

QString fromEnvironmentOr(const char* name, const char* builtIn)
{
    const QString set = qEnvironmentVariable(name);
    // A variable that is unset or set to empty both give the built-in path.
    return set.isEmpty() ? QString::fromUtf8(builtIn) : set;
}

} // namespace

QString builtProgramFolder()
{
    return fromEnvironmentOr("NORVANE_PROGRAM_DIR", NORVANE_BUILT_PROGRAM_DIR);
}

QString sourceFolder()
{
    return fromEnvironmentOr("NORVANE_SOURCE_DIR", NORVANE_BUILT_SOURCE_DIR);
}

} // namespace testsupport
