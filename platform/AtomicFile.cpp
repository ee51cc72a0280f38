#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform
{

namespace
{

using namespace std::chrono_literals;

void (*g_replaceHook)() = nullptr;

// How long a writer waits for a lock that does not change hands. The whole wait has no cap:
// only those who may write the lock file stamp it, and ours only we may.
constexpr auto kIdleWait = 1500ms;

// Locks this process gave up waiting for: its later writes try them once.
QMutex g_stuckMutex;
QSet<QString> g_stuck;

bool isStuck(const QString& lockPath)
{
    const QMutexLocker locker(&g_stuckMutex);
    return g_stuck.contains(lockPath);
}

void setStuck(const QString& lockPath, bool stuck)
{
    const QMutexLocker locker(&g_stuckMutex);
    if (stuck)
        g_stuck.insert(lockPath);
    else
        g_stuck.remove(lockPath);
}

QString sidePath(const QString& target, const QString& suffix)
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

QString lockPathOf(const QString& path)
{
    return sidePath(replaceTarget(path), QStringLiteral(".lock"));
}

// flock needs no more than a descriptor open for reading: a lock file others may open lets
// them hold up every writer. One of ours that is looser than 0600 is tightened.
int openLock(const QString& lockPath)
{
    UniqueFd fd(
        ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat st = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0)
        return -1;
    return fd.release();
}

bool sameStamp(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

timespec changedAt(int fd)
{
    struct stat st = {};
    ::fstat(fd, &st);
    return st.st_mtim;
}

// Under the lock one name only, safe there: what a killed writer left is removed first, and
// a link planted there is never followed. Without it, a fresh name that no other writer uses.
int createTemporary(const FileLock& lock, const QString& targetPath, QByteArray& tmp)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (lock.held()) {
        tmp = QFile::encodeName(sidePath(targetPath, QStringLiteral(".tmp")));
        if (::unlink(tmp.constData()) != 0 && errno != ENOENT)
            return -1;
        return ::open(tmp.constData(), flags, 0666);
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString unique =
            QStringLiteral(".%1.tmp").arg(uint(QRandomGenerator::global()->generate()), 8, 16, QChar(u'0'));
        tmp = QFile::encodeName(sidePath(targetPath, unique));
        const int fd = ::open(tmp.constData(), flags, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

QString replaceTarget(const QString& path)
{
    QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return info.absoluteFilePath();
}

FileLock::FileLock(const QString& path) : FileLock(LockPath{lockPathOf(path)}) {}

FileLock::FileLock(const LockPath& lock) : m_fd(openLock(lock.path))
{
    if (m_fd.get() < 0)
        return;
    // The data file itself is never locked: each replacement gives it a new inode. Each
    // holder stamps the lock file, so a waiter tells a queue that moves from a holder that
    // stays.
    const QString& lockPath = lock.path;
    const bool tryOnce = isStuck(lockPath);
    auto lastChange = std::chrono::steady_clock::now();
    timespec seen = changedAt(m_fd.get());
    auto pause = 1ms;
    for (;;) {
        if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            ::futimens(m_fd.get(), nullptr);
            setStuck(lockPath, false);
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        const auto now = std::chrono::steady_clock::now();
        const timespec stamp = changedAt(m_fd.get());
        if (!sameStamp(stamp, seen)) {
            seen = stamp;
            lastChange = now;
        }
        if (tryOnce || now - lastChange >= kIdleWait) {
            setStuck(lockPath, true);
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::milliseconds>(pause * 2, 20ms);
    }
}

void setReplaceFileHook(void (*hook)())
{
    g_replaceHook = hook;
}

bool replaceFile(const FileLock& lock, const QString& path, const QByteArray& content)
{
    const QString targetPath = replaceTarget(path);
    const QByteArray target = QFile::encodeName(targetPath);
    struct stat st = {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.constData(), W_OK) != 0))
        return false;

    QByteArray tmp;
    UniqueFd out(createTemporary(lock, targetPath, tmp));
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
