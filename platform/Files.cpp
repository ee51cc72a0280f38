/*
 * Gives Windows-like file services on Linux. These are an attribute check on stat and access, a
 * case-blind name match used by joinPath to rebuild a Windows-style relative path, the program's
 * folder, a private temporary folder per user, and making and removing entries without following
 * links. withoutTrailingSlash normalises paths before names are compared or joined.
 */
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

QString withoutTrailingSlash(QString path)
{
    // A lone "/" is kept, so the root never becomes empty.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

bool fileExists(const QString& path, unsigned allowed)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st = {};
    if (::stat(native.constData(), &st) != 0)
        return false;

    unsigned attributes = AttrNormal;
    if (S_ISDIR(st.st_mode))
        attributes |= AttrDirectory;
    if (::access(native.constData(), W_OK) != 0)
        attributes |= AttrReadOnly;
    if (QFileInfo(withoutTrailingSlash(path)).fileName().startsWith(u'.'))
        attributes |= AttrHidden;
    // Example: a read-only ".x" gives 1|2 = 3; with the default allowed set (1) bit 2 remains, so
    // it is not found.
    return (attributes & ~allowed) == 0;
}

QString findNameNoCase(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // An entry that exists under the exact name wins without listing the folder.
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

QString programFolder()
{
    const QString over = qEnvironmentVariable("NORVANE_PROGRAM_DIR");
    if (!over.isEmpty())
        return withoutTrailingSlash(over);
    // Without an application object, the path comes from the /proc/self/exe link.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.canonicalFilePath()).absolutePath();
}

namespace
{

// A folder only this user can enter: a real folder (a link only where `followLink`), owned
// by us, closed to everyone else. `tighten` closes one of ours that others may enter.
bool isOwnPrivateFolder(const QString& path, bool followLink, bool tighten)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st = {};
    if ((followLink ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // No permission bits for group or others means only the owner can enter.
    if ((st.st_mode & 077) == 0)
        return true;
    return tighten && ::chmod(native.constData(), 0700) == 0;
}

} // namespace

QString tempFolder()
{
    // Never a shared folder: there another user's file of the same name would stand in
    // the way, or be opened in place of ours.
    const QString runtime = withoutTrailingSlash(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // The runtime folder may be a link and is never tightened; only our own fallback folder is
    // chmodded.
    if (QDir::isAbsolutePath(runtime) && isOwnPrivateFolder(runtime, true, false))
        return runtime == u"/" ? runtime : runtime + u'/';

    QString shared = withoutTrailingSlash(qEnvironmentVariable("TMPDIR"));
    if (!QDir::isAbsolutePath(shared))
        shared = QStringLiteral("/tmp");
    const QString own =
        (shared == u"/" ? QString() : shared) + QStringLiteral("/norvane-%1").arg(::geteuid());
    // An existing folder is accepted here, then checked with lstat, so a link or a folder of
    // another user makes the result empty.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isOwnPrivateFolder(own, false, true))
        return {};
    return own + u'/';
}

QString joinPath(const QString& folder, const QString& windowsRelative)
{
    QString current = withoutTrailingSlash(folder);
    const QStringList parts = QString(windowsRelative).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == u".")
            continue;
        const QString found =
            (part == u"..") ? part : findNameNoCase(current.isEmpty() ? QStringLiteral(".") : current, part);
        const QString use = found.isEmpty() ? part : found;
        if (current.isEmpty())
            current = use;
        else
            current = (current == u"/") ? current + use : current + u'/' + use;
    }
    return current;
}

bool createFreshEmptyFile(const QString& path)
{
    // The old entry goes first, so that O_EXCL can create the file; O_NOFOLLOW refuses a link put
    // there in between.
    if (!removeEntry(path))
        return false;
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool removeEntry(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    // An entry that was already missing counts as removed.
    return ::unlink(p.constData()) == 0 || errno == ENOENT;
}

} // namespace platform
