#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

void (*g_replaceHook)() = nullptr;

QString sidePath(const QString& target, QLatin1String suffix)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + suffix;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

QString replaceTarget(const QString& path)
{
    QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return info.absoluteFilePath();
}

FileLock::FileLock(const QString& path)
    : m_fd(::open(QFile::encodeName(sidePath(replaceTarget(path), QLatin1String(".lock"))).constData(),
                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666))
{
    if (m_fd.get() < 0)
        return;
    // The data file itself is never locked: each replacement gives it a new inode.
    while (::flock(m_fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return;
    }
    m_held = true;
}

void setReplaceFileHook(void (*hook)())
{
    g_replaceHook = hook;
}

bool replaceFile(const QString& path, const QByteArray& content)
{
    const QString targetPath = replaceTarget(path);
    const QByteArray target = QFile::encodeName(targetPath);
    struct stat st = {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.constData(), W_OK) != 0))
        return false;

    // One name only, safe under the lock: what a killed writer left is removed first, and
    // a link planted there is never followed.
    const QByteArray tmp = QFile::encodeName(sidePath(targetPath, QLatin1String(".tmp")));
    if (::unlink(tmp.constData()) != 0 && errno != ENOENT)
        return false;
    UniqueFd out(::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0)
        return false;
    const qsizetype half = content.size() / 2;
    bool ok = writeAll(out.get(), content.constData(), half);
    if (ok && g_replaceHook)
        g_replaceHook();
    ok = ok && writeAll(out.get(), content.constData() + half, content.size() - half);
    if (ok && exists)
        ok = ::fchmod(out.get(), st.st_mode & 07777) == 0;
    ok = ok && ::fsync(out.get()) == 0;
    ok = (::close(out.release()) == 0) && ok;
    ok = ok && ::rename(tmp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(tmp.constData());
    return ok;
}

} // namespace platform
