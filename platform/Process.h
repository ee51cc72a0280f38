#pragma once
#include <QString>
#include <QStringList>

namespace platform {

// Starts a program by its path, with the arguments given (no shell), without waiting.
// Returns the new process id, or 0 when it could not be started.
qint64 startProgram(const QString& path, const QStringList& arguments = {},
                    const QString& workingDirectory = {});

// One running copy per user and per name: true for the first caller; the claim lasts as
// long as the process. A second process asking the same name gets false.
bool claimSingleInstance(const QString& name);

} // namespace platform
