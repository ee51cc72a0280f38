#pragma once
#include <QString>

namespace testsupport
{

// The folders a test finds the built programs and the sources in: those CTest names in the
// environment, else the ones of the build the test was compiled in, so that a test run by
// hand from the build folder finds them too.
QString builtProgramFolder();
QString sourceFolder();

} // namespace testsupport
