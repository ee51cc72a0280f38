#pragma once
#include <QString>

class QCoreApplication;

namespace ui
{

// What every program settles before its application object exists: it says in one line,
// on the terminal, when there is no graphical session to open its windows on, or when the
// application object then finds none it can reach (a stale display, a chosen platform
// without its server): the program ends with 1 rather than letting the toolkit abort. Keeps
// the toolkit's routine notices off the terminal unless the user has set logging rules of
// their own. Returns false when the program must end.
bool prepareProgram(const QString& programName);

// Right after the application object is made. When it goes at the program's end, once the
// toolkit has closed the windows and let go of the display, the process ends there with the
// message loop's code: it does not wait for the toolkit's background work, such as a name
// lookup that the system resolver may hold for seconds after nobody wants its answer.
void endWithTheApplication(QCoreApplication& app);

} // namespace ui
