#include "platform/AtomicFile.h"

#include "platform/UniqueFd.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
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
using Clock = std::chrono::steady_clock;

void (*g_replaceHook)() = nullptr;

// How long one write waits for the lock, and the writes of one action together: writes that
// follow each other closer than kActionGap are one action (a dialog saving a file and keys).
constexpr Clock::duration kWriteWait = 1500ms;
constexpr Clock::duration kActionWait = 2000ms;
constexpr Clock::duration kActionGap = 1000ms;

// Writers that went ahead without the lock still take turns among themselves, on a lock of one
// byte of the same file that holders of the lock itself never take; they hold it only while
// they write. A write waits for its turn as long as its action may still wait, and a short
// while at least. A wait that ends with the turn shows a queue that moves and costs the action
// nothing; the waits that end without it (a writer stopped while it held its turn) share a
// short budget of the action's own, after which the turn is tried once.
constexpr Clock::duration kCrowdWait = 250ms;

// A waiter looks at the lock at least this often, and a process lets a little more than that
// pass between releasing a lock and taking it again, so that a waiter gets its turn in a
// stream of writes rather than giving up on a lock that changes hands all the time.
constexpr Clock::duration kPollPause = 2ms;
constexpr Clock::duration kHandOver = 4ms;

// Rounds of read, change and replace when other writers keep replacing the file meanwhile.
constexpr int kRounds = 8;

// The wait this process's current action has used up.
QMutex g_budgetMutex;
bool g_wrote = false;
Clock::time_point g_lastWriteEnd;
Clock::duration g_spent{};
Clock::duration g_crowdSpent{};

struct Waits {
    Clock::duration lock{};
    Clock::duration crowd{};
    Clock::duration action{}; // what is left of the action's wait, in what is allowed
};

// What the next write may wait for the lock and among the crowd, after the hand-over pause.
Waits waitsAllowed()
{
    Clock::time_point lastEnd;
    {
        const QMutexLocker locker(&g_budgetMutex);
        if (!g_wrote)
            return {kWriteWait, kCrowdWait, kActionWait};
        lastEnd = g_lastWriteEnd;
    }
    std::this_thread::sleep_until(lastEnd + kHandOver);
    const QMutexLocker locker(&g_budgetMutex);
    if (Clock::now() - g_lastWriteEnd > kActionGap) {
        g_spent = {};
        g_crowdSpent = {};
    }
    return {std::max<Clock::duration>(std::min(kWriteWait, kActionWait - g_spent), {}),
            std::max<Clock::duration>(kCrowdWait - g_crowdSpent, {}),
            std::max<Clock::duration>(kActionWait - g_spent, {})};
}

void writeEnded(const Waits& waited)
{
    const QMutexLocker locker(&g_budgetMutex);
    g_spent += waited.lock;
    g_crowdSpent += waited.crowd;
    g_lastWriteEnd = Clock::now();
    g_wrote = true;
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

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The same file, unchanged: a writer holds the one it read open, so its inode number cannot
// come back for another file meanwhile.
bool sameVersion(const struct stat& a, const struct stat& b)
{
    return sameInode(a, b) && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
           sameTime(a.st_ctim, b.st_ctim);
}

// Root's files in another user's folder become that user's, who could not write them else.
void giveToFolderOwner(int fd, const struct stat& folder)
{
    if (::geteuid() == 0 && folder.st_uid != 0 && ::fchown(fd, folder.st_uid, folder.st_gid) != 0)
        return; // the file stays root's, as before
}

struct LockFile {
    UniqueFd fd;
    bool ours = false;
};

// flock needs no more than a descriptor open for reading: a lock file others may open lets
// them hold up every writer. One of ours that is looser than 0600 is tightened.
void openLock(const QByteArray& lockPath, const struct stat& folder, LockFile& lock)
{
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(lockPath.constData(), flags | O_CREAT | O_EXCL, 0600);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST)
        fd = ::open(lockPath.constData(), flags);
    UniqueFd owned(fd);
    if (made)
        giveToFolderOwner(fd, folder);
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    lock.ours = st.st_uid == ::geteuid();
    if (lock.ours && (st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)
        return;
    lock.fd.reset(owned.release());
}

bool tryLock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool tryCrowdLock(int fd)
{
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// Takes the lock with `attempt` within `allowed`; a lock file that is not ours is tried once.
// `waited` gets the time spent.
bool takeLock(const LockFile& lock, bool (*attempt)(int), Clock::duration allowed, Clock::duration& waited)
{
    if (lock.fd.get() < 0)
        return false;
    const auto start = Clock::now();
    for (;;) {
        const bool taken = attempt(lock.fd.get());
        const int error = errno;
        const auto now = Clock::now();
        waited = now - start;
        if (taken)
            return true;
        if ((error != EWOULDBLOCK && error != EAGAIN && error != EACCES && error != EINTR) || !lock.ours ||
            waited >= allowed)
            return false;
        std::this_thread::sleep_for(std::min(kPollPause, allowed - waited));
    }
}

// Removes the temporaries of writers that are gone: a living writer keeps its own locked.
void removeLeftovers(const QString& targetPath)
{
    const QFileInfo info(targetPath);
    const QByteArray prefix = QFile::encodeName(u'.' + info.fileName() + u'.');
    DIR* dir = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!dir)
        return;
    const auto closeDir = qScopeGuard([dir] { ::closedir(dir); });
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || !name.endsWith(".tmp") || name.size() < prefix.size() + 3)
            continue;
        const UniqueFd fd(
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat held = {};
        struct stat named = {};
        if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameInode(held, named))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
}

// A temporary beside the target, locked by this writer until it closes it. Under the lock the
// known name, where a link planted is removed, never followed; else a fresh name drawn from the
// system, so that forked writers never draw the same ones.
int createTemporary(bool locked, const QString& targetPath, QByteArray& tmp)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (locked && attempt == 0) {
            tmp = QFile::encodeName(sidePath(targetPath, QStringLiteral(".tmp")));
            if (::unlink(tmp.constData()) != 0 && errno != ENOENT)
                return -1;
        } else {
            const QString unique = QStringLiteral(".%1.tmp").arg(uint(QRandomGenerator::system()->generate()),
                                                                 8, 16, QChar(u'0'));
            tmp = QFile::encodeName(sidePath(targetPath, unique));
        }
        UniqueFd fd(::open(tmp.constData(), flags, 0666));
        if (fd.get() < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Another writer's sweep may have taken it between the open and the lock.
        struct stat held = {};
        struct stat named = {};
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &held) == 0 &&
            ::lstat(tmp.constData(), &named) == 0 && sameInode(held, named))
            return fd.release();
    }
    return -1;
}

enum class Swap { Done, Changed, Failed };

// Puts the temporary in place of the target if the target is still `expected` (or still
// missing when that is null). The check and the rename are two steps: an exchange shows
// whether another writer's file came in between, which then stands at the temporary's name.
Swap swapIn(const QByteArray& tmp, const QByteArray& target, const struct stat* expected)
{
    struct stat now = {};
    if (!expected) {
        if (::renameat2(AT_FDCWD, tmp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return Swap::Done;
        if (errno == EEXIST)
            return Swap::Changed;
        if (errno != EINVAL && errno != ENOSYS)
            return Swap::Failed;
        if (::stat(target.constData(), &now) == 0)
            return Swap::Changed;
        return ::rename(tmp.constData(), target.constData()) == 0 ? Swap::Done : Swap::Failed;
    }
    if (::stat(target.constData(), &now) != 0 || !sameVersion(now, *expected))
        return Swap::Changed;
    if (::renameat2(AT_FDCWD, tmp.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return Swap::Failed;
        return ::rename(tmp.constData(), target.constData()) == 0 ? Swap::Done : Swap::Failed;
    }
    // The rename itself changes the file's times: its inode alone tells it.
    struct stat displaced = {};
    if (::lstat(tmp.constData(), &displaced) == 0 && sameInode(displaced, *expected)) {
        ::unlink(tmp.constData());
        return Swap::Done;
    }
    return Swap::Changed;
}

} // namespace

bool readToEnd(int fd, QByteArray& out)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buf, n);
    }
}

QString replaceTarget(const QString& path)
{
    QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return info.absoluteFilePath();
}

void setReplaceFileHook(void (*hook)())
{
    g_replaceHook = hook;
}

bool updateFile(const QString& path, const FileChange& change)
{
    const QString targetPath = replaceTarget(path);
    const QByteArray target = QFile::encodeName(targetPath);
    struct stat folder = {};
    if (::stat(QFile::encodeName(QFileInfo(targetPath).absolutePath()).constData(), &folder) != 0)
        return false;

    // The data file itself is never locked: each replacement gives it a new inode.
    Waits waited;
    Waits charged;
    const auto account = qScopeGuard([&] { writeEnded(charged); });
    LockFile lock;
    openLock(QFile::encodeName(sidePath(targetPath, QStringLiteral(".lock"))), folder, lock);
    const Waits allowed = waitsAllowed();
    bool locked = takeLock(lock, tryLock, allowed.lock, waited.lock);
    charged.lock = waited.lock;
    // The turn among writers without the lock, taken when first needed and again by a writer
    // that lost a round to another.
    bool inTurn = false;
    const Clock::duration turnAllowed = allowed.crowd > Clock::duration{}
                                            ? std::max(allowed.crowd, allowed.action - waited.lock)
                                            : Clock::duration{};
    auto waitForTurn = [&] {
        Clock::duration spent{};
        inTurn = takeLock(lock, tryCrowdLock, std::max(turnAllowed - waited.crowd, Clock::duration{}), spent);
        waited.crowd += spent;
        if (!inTurn)
            charged.crowd += spent;
    };
    if (!locked)
        waitForTurn();
    removeLeftovers(targetPath);

    // The version a round builds on, and the file that must stand at the target for its
    // result to go in: the one read, unless an exchange brought back another writer's.
    UniqueFd base;
    UniqueFd expectedFd;
    for (int round = 0; round < kRounds; ++round) {
        if (round > 0 && !locked) {
            // Writers without the lock that keep meeting each other draw different pauses,
            // longer each round, as a crowd at a door does. One may have left the lock free.
            std::this_thread::sleep_for(
                std::chrono::microseconds(QRandomGenerator::system()->bounded(1000, 4000) * round));
            if (lock.fd.get() >= 0)
                locked = ::flock(lock.fd.get(), LOCK_EX | LOCK_NB) == 0;
            // Or the turn among those without it, which the writer it met has had.
            if (!locked && !inTurn)
                waitForTurn();
        }
        int openError = 0;
        if (expectedFd.get() < 0) {
            base.reset(::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
            openError = errno;
        }
        const bool exists = base.get() >= 0;
        if (!exists && openError != ENOENT)
            return false;
        QByteArray old;
        struct stat was = {};
        if (exists) {
            if (::fstat(base.get(), &was) != 0 || !S_ISREG(was.st_mode) || !readToEnd(base.get(), old))
                return false;
            if (expectedFd.get() < 0 && ::access(target.constData(), W_OK) != 0)
                return false; // read-only files stay as they are
        }
        struct stat expected = was;
        if (expectedFd.get() >= 0 && ::fstat(expectedFd.get(), &expected) != 0)
            return false;

        const std::optional<QByteArray> content = change(exists ? &old : nullptr);
        if (!content)
            return true;

        QByteArray tmp;
        UniqueFd out(createTemporary(locked, targetPath, tmp));
        if (out.get() < 0)
            return false;
        const qsizetype half = content->size() / 2;
        bool ok = writeAll(out.get(), content->constData(), half);
        if (ok && g_replaceHook && round == 0)
            g_replaceHook();
        ok = ok && writeAll(out.get(), content->constData() + half, content->size() - half);
        if (ok && exists) {
            // Owner and group first: a change of owner clears the set-id bits of the mode. Who
            // may not give the file away keeps at least its group where it may, or writes it
            // as its own, as before.
            [[maybe_unused]] const bool kept = ::fchown(out.get(), was.st_uid, was.st_gid) == 0 ||
                                               ::fchown(out.get(), uid_t(-1), was.st_gid) == 0;
            ok = ::fchmod(out.get(), was.st_mode & 07777) == 0;
        } else if (ok) {
            giveToFolderOwner(out.get(), folder);
        }
        ok = ok && ::fsync(out.get()) == 0;
        const Swap swap = ok ? swapIn(tmp, target, exists ? &expected : nullptr) : Swap::Failed;
        if (swap == Swap::Done)
            return true;
        if (swap == Swap::Failed) {
            ::unlink(tmp.constData());
            return false;
        }
        struct stat ours = {};
        struct stat standing = {};
        if (::fstat(out.get(), &ours) == 0 && ::stat(target.constData(), &standing) == 0 &&
            sameInode(ours, standing)) {
            // Ours went in over a file that another writer put there after our check: build
            // again on theirs, which the exchange left at our temporary's name, and put that
            // over ours.
            base.reset(::open(tmp.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
            ::unlink(tmp.constData());
            expectedFd.reset(out.release());
            if (base.get() < 0)
                return false;
        } else {
            // The file changed since we read it: read it again.
            ::unlink(tmp.constData());
            expectedFd.reset();
        }
    }
    return false;
}

} // namespace platform
