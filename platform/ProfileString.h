#pragma once
#include <QString>

namespace platform
{

// Reads one key of an INI file the way the programs' callers expect of the system:
// section and key names match without regard to case, blanks around names and values are
// trimmed, the default is copied for a missing file, section or key. At most
// bufferSize - 1 characters are copied into out; the number copied is returned.
// The file is Windows-1252 on disk, with CR LF or LF line ends.
int getPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                            QString& out, int bufferSize, const QString& fileName);

// Writes one key, creating the file, section or key as needed and keeping every other
// line as it was. The file is replaced as a whole under its writers' lock (AtomicFile.h), so
// writers in several processes never lose each other's keys; a lock that another process
// keeps is waited for a bounded time only, and the write then goes ahead without it, checking
// that the file is still the one it read. Readers take no lock. A write never adds lines: CR
// and LF are left out of the value, and a section or key name holding one is refused. Returns
// false when nothing was written.
bool writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName);

} // namespace platform
