#pragma once
#include <QCoreApplication>
#include <QTimer>

namespace testsupport
{

// A quit sequence ends the program's loop; with no loop running, Qt keeps every later event
// loop from running until the next exec. Runs one, so that the next test starts clean.
inline void clearQuitState()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace testsupport
