#pragma once
#include <QString>

namespace platform
{

// Full path of the program the desktop opens `file` (in `directory`) with: $BROWSER when it
// is set, else the desktop's default application for text/html and the program its desktop
// entry runs. `code` follows the system's convention: above 32 on success, 2 when the file
// does not exist, 31 when no program is associated. The result is empty on failure.
QString findExecutable(const QString& file, const QString& directory, qint32& code);

} // namespace platform
