#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace platform
{

// Files that hold data are replaced whole: the new content goes to a temporary beside the
// file, is flushed to disk, then renamed over the file, so readers take no lock and always
// find one complete version. A link is followed: the file it names is replaced and the link
// stays.
//
// Writers of one file take turns on an advisory lock on ".<name>.lock" beside it, which only
// its owner may open (0600). A writer waits only for a lock file of its own user: another
// user's, which anyone might hold for good, is tried once. The wait is bounded in all,
// whatever the holder does: 1.5 s for one write, and 2 s together for the writes that follow
// each other within a second in one process, as one action of the user makes them. The write
// then goes ahead without the lock and still loses nobody's change: every writer checks, just
// before its rename, that the file is still the one it read, and if it is not, reads it again
// and applies its change anew, a few times at most. Writers without the lock take turns among
// themselves too, on a one-byte range lock of the lock file, so that they seldom need to: a
// write waits for its turn as long as its action may still wait, 0.25 s at least; the waits
// that end without the turn count against 0.25 s for the action, after which it is tried once.
//
// Under the lock the temporary has one known name (".<name>.tmp"); without it, a name of its
// own (".<name>.<random>.tmp"). A writer keeps its temporary locked while it lives and each
// writer removes the temporaries of writers that died, so a writer killed part-way leaves the
// old file whole and at most one temporary beside it.
//
// A replaced file keeps its mode, and its owner and group where the writer may set them. The
// lock files and new files that root makes in another user's folder are that user's, so that
// a run as root does not lock the folder's owner out.

// Appends what is left to read of fd, to its end, to out; false on a read error.
bool readToEnd(int fd, QByteArray& out);

// The file a replacement of path lands on: path itself, or the target of a link.
QString replaceTarget(const QString& path);

// The new content made from the old one (null when the file is missing), or nothing to leave
// the file as it is.
using FileChange = std::function<std::optional<QByteArray>(const QByteArray* old)>;

// Reads the file, makes its new content with change and replaces it, as above; change may run
// again on the file as another writer left it. A read-only file or anything but a plain file
// is left alone. False when the new content could not be put in place.
bool updateFile(const QString& path, const FileChange& change);

// Test seam: called once the first temporary of a write holds half of the new content, so a
// test can kill or stop the writer there. Null (the default) does nothing.
void setReplaceFileHook(void (*hook)());

} // namespace platform
