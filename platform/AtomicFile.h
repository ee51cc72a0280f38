#pragma once
#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QString>

namespace platform
{

// Files that hold data are replaced whole: the new content goes to a temporary of a known
// name beside the file (".<name>.tmp"), is flushed to disk, then renamed over the file.
// Writers of one file take turns on an advisory lock on ".<name>.lock" beside it; readers
// take no lock, as they always find one complete version. A writer killed part-way leaves
// the old file whole and at most that one temporary, which the next write replaces.
// A link is followed: the file it names is replaced and the link stays.

// The file a replacement of path lands on: path itself, or the target of a link.
QString replaceTarget(const QString& path);

// The writers' lock of one file, held from construction to destruction. Take it around a
// read-change-replace so that writers in other processes lose nothing.
class FileLock
{
public:
    explicit FileLock(const QString& path);
    bool held() const { return m_held; }

private:
    UniqueFd m_fd;
    bool m_held = false;
};

// Replaces the file; the caller holds its FileLock. A file standing there keeps its
// permissions; a read-only file or anything but a plain file is left alone. False when
// nothing changed.
bool replaceFile(const QString& path, const QByteArray& content);

// Test seam: called once the temporary holds half of the new content, so a test can kill
// or stop the writer there. Null (the default) does nothing.
void setReplaceFileHook(void (*hook)());

} // namespace platform
