#pragma once
#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QString>

namespace platform
{

// Files that hold data are replaced whole: the new content goes to a temporary beside the
// file, is flushed to disk, then renamed over the file. Writers of one file take turns on an
// advisory lock on ".<name>.lock" beside it, which only its owner may open (0600); readers
// take no lock, as they always find one complete version. Under the lock the temporary has
// one known name (".<name>.tmp"), so a writer killed part-way leaves the old file whole and
// at most that one temporary, which the next write replaces. A link is followed: the file it
// names is replaced and the link stays.

// The file a replacement of path lands on: path itself, or the target of a link.
QString replaceTarget(const QString& path);

// The writers' lock of one file, held from construction to destruction. Take it around a
// read-change-replace so that writers in other processes lose nothing. Writers hold it for
// a moment; one that keeps it (stopped, or another user's process) is waited for 1.5 s at
// most, counted from the last time the lock changed hands, so a queue of busy writers is
// waited out. The write then goes ahead without the lock, and later writes of that file in
// this process try it once only until they get it again: a window never hangs on it.
class FileLock
{
public:
    explicit FileLock(const QString& path);
    bool held() const { return m_held; }

private:
    struct LockPath {
        QString path;
    };
    explicit FileLock(const LockPath& lock);

    UniqueFd m_fd;
    bool m_held = false;
};

// Replaces the file; lock is the file's FileLock, held or not: without it the temporary gets
// a name of its own, so that writers that go ahead unlocked never write into each other's.
// A file standing there keeps its permissions; a read-only file or anything but a plain
// file is left alone. False when nothing changed.
bool replaceFile(const FileLock& lock, const QString& path, const QByteArray& content);

// Test seam: called once the temporary holds half of the new content, so a test can kill
// or stop the writer there. Null (the default) does nothing.
void setReplaceFileHook(void (*hook)());

} // namespace platform
