#include "common/ccConfig.h"
#include "common/Ini.h"
#include "platform/AtomicFile.h"
#include "platform/UniqueFd.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QtTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

// Both data files of the program folder, "config.ini" and "pc.dat", are replaced through one
// atomic replace: a writer killed in the middle of its write never costs the file, and a writer
// never waits long for a lock that another process keeps.

namespace
{

// A missing file reads as a marker, never as an empty file.
QByteArray readBytes(const QString& path)
{
    return testsupport::readBytes(path, "<missing>");
}
using testsupport::writeBytes;

// One write of each file, as the programs make it: a settings key, and the ping parameters.
bool writeOnce(const QString& fileName, const QString& folder, int value)
{
    if (fileName == u"config.ini") {
        IniFichier(folder + u"/config.ini"_s);
        IniEcrit(settings::General::Startup, value);
        return IniLit(settings::General::Startup) == QString::number(value);
    }
    ccConfig c(folder);
    c.LoadParams();
    c.tMax = value;
    return c.SaveParams();
}

int readBack(const QString& fileName, const QString& folder)
{
    if (fileName == u"config.ini") {
        IniFichier(folder + u"/config.ini"_s);
        return IniLit(settings::General::Startup).toInt();
    }
    ccConfig c(folder);
    c.LoadParams();
    return c.tMax;
}

// --killed-write <file name> <folder>: dies with half of the new file written.
int killedWriteMain(const QString& fileName, const QString& folder)
{
    platform::setReplaceFileHook([] { std::raise(SIGKILL); });
    writeOnce(fileName, folder, 999);
    return 3; // not reached
}

// --stopped-write <file name> <folder>: stops with half of the new file written, holding the lock.
int stoppedWriteMain(const QString& fileName, const QString& folder)
{
    platform::setReplaceFileHook([] { std::raise(SIGSTOP); });
    writeOnce(fileName, folder, 999);
    return 0;
}

// --write <file name> <folder> <count>: writes 1, 2, ... count one after the other, as a dialog
// that saves several settings does.
int writeMain(const QString& fileName, const QString& folder, int count)
{
    for (int value = 1; value <= count; ++value)
        writeOnce(fileName, folder, value);
    return 0;
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Exit status of a child that could not take on the user it was to act as.
constexpr int kCannotBecomeUser = 120;

// How a child ended: no failure text when it returned 0.
struct ChildEnd {
    QString failure;
    qint64 ms = 0; // from the fork to its end
};

// Runs body in a forked copy of this test, as the user given (root only). No program is started,
// so the child needs no way into the build folder, wherever the clone is. A child that cannot
// start or cannot become that user says so, apart from one that is still running after guardMs,
// which is killed.
ChildEnd runInChild(const std::function<int()>& body, std::optional<uid_t> as = std::nullopt,
                    int guardMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    if (pid < 0)
        return {u"the child could not start: "_s + QString::fromLocal8Bit(std::strerror(errno))};
    if (pid == 0) {
        if (as && (::setgroups(0, nullptr) != 0 || ::setgid(*as) != 0 || ::setuid(*as) != 0))
            ::_exit(kCannotBecomeUser);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (clock.elapsed() > guardMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return {u"the child was not done after %1 s"_s.arg(guardMs / 1000.0), clock.elapsed()};
        }
        QThread::msleep(5);
    }
    ChildEnd end{{}, clock.elapsed()};
    if (WIFSIGNALED(status))
        end.failure = u"the child was killed by signal %1"_s.arg(WTERMSIG(status));
    else if (as && WEXITSTATUS(status) == kCannotBecomeUser)
        end.failure = u"the child could not become user %1"_s.arg(*as);
    else if (WEXITSTATUS(status) != 0)
        end.failure = u"the child ended with %1"_s.arg(WEXITSTATUS(status));
    return end;
}

// Writes 1, 2, ... count in a child, as "nobody" when asked: the write of a dialog that saves
// several settings. A writer that waits for the lock without end is stopped after 5 s.
ChildEnd writeInChild(const QString& fileName, const QString& folder, int count, bool asNobody = false)
{
    return runInChild([&] { return writeMain(fileName, folder, count); },
                      asNobody ? std::optional<uid_t>(kNobody) : std::nullopt, 5000);
}

// Keeps the lock file locked from a child, stamping it every 100 ms when asked, the way a
// holder that goes on working does. Let go when the guard goes out of scope.
class LockHolder
{
public:
    LockHolder(const QString& lock, bool touching)
    {
        const QByteArray path = QFile::encodeName(lock);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char held = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1 || held != 'y')
                ::_exit(1);
            for (;;) {
                ::usleep(100000);
                if (touching)
                    ::futimens(fd, nullptr);
            }
        }
        ::close(ready[1]);
        char held = 'n';
        m_held = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool held() const { return m_held; }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

QString lockName(const QString& fileName)
{
    return u'.' + fileName + u".lock"_s;
}

// Temporaries in the folder: the writers' one known name, or names of their own.
QStringList temporaries(const QString& folder)
{
    return QDir(folder).entryList({u".*.tmp"_s}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

struct stat statOf(const QString& path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

bool chownTo(const QString& path, uid_t uid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

bool chmodTo(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class TestAtomicReplace : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesOldFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("keptPart"); // must survive the next good write too

        QByteArray ini = "[General]\r\nStartup=0\r\n[Ping]\r\n";
        for (int i = 0; i < 2000; ++i)
            ini += "Key" + QByteArray::number(i) + "=value\r\n";
        QTest::newRow("config.ini") << u"config.ini"_s << ini << QByteArray("Key1999=value\r\n");

        // A record of 0, 240, 200, 100 and a tail of 300 bytes after its slot.
        QByteArray dat = QByteArray::fromHex("00000000f0000000c8000000640000000000000000000000");
        dat += QByteArray(50, ' ') + QByteArray(54, '\0') + QByteArray(300, 'T');
        QTest::newRow("pc.dat") << u"pc.dat"_s << dat << QByteArray(300, 'T');
    }
    void killedWriterLeavesOldFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, keptPart);
        QTemporaryDir folder;
        const QString file = folder.filePath(fileName);
        QVERIFY(writeBytes(file, old));
        const auto entries = [&] {
            return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        };
        const QString lock = u'.' + fileName + u".lock"_s;
        const QString tmp = u'.' + fileName + u".tmp"_s;

        // Writers killed part-way, again and again: the file stays whole, and one temporary
        // of a known name at most is left beside it and the writers' lock.
        for (int i = 0; i < 20; ++i) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {u"--killed-write"_s, fileName, folder.path()});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QCOMPARE(readBytes(file), old);
            QCOMPARE(entries(), (QStringList{lock, tmp, fileName}));
        }

        // The next writer is not hindered by what the killed ones left, and takes it away. A
        // new file takes the name: a reader that opened the old one still reads it whole,
        // which a truncating rewrite in place would not leave.
        QFile reader(file);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(writeOnce(fileName, folder.path(), 1));
        QCOMPARE(reader.readAll(), old);
        reader.close();
        QCOMPARE(readBack(fileName, folder.path()), 1);
        QVERIFY(readBytes(file).contains(keptPart));
        QCOMPARE(entries(), (QStringList{lock, fileName}));

        // A link planted under the temporary's name is removed, never written through.
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(u"victim"_s);
        QVERIFY(writeBytes(victim, "keep"));
        QVERIFY(QFile::link(victim, folder.filePath(tmp)));
        QVERIFY(writeOnce(fileName, folder.path(), 2));
        QCOMPARE(readBytes(victim), QByteArray("keep"));
        QCOMPARE(readBack(fileName, folder.path()), 2);
        QCOMPARE(entries(), (QStringList{lock, fileName}));
    }

    // A lock file others may open lets them hold up every writer: it is its owner's alone.
    void lockFileIsTheOwners_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("modeBefore"); // -1: no lock file yet
        QTest::addColumn<bool>("othersLock");
        QTest::addColumn<int>("modeAfter");
        for (const QString& fileName : {u"config.ini"_s, u"pc.dat"_s}) {
            const QByteArray name = fileName.toUtf8();
            QTest::addRow("%s: new", name.constData()) << fileName << -1 << false << 0600;
            QTest::addRow("%s: ours, 0644", name.constData()) << fileName << 0644 << false << 0600;
            QTest::addRow("%s: ours, 0666", name.constData()) << fileName << 0666 << false << 0600;
            QTest::addRow("%s: another user's", name.constData()) << fileName << 0644 << true << 0644;
        }
    }
    void lockFileIsTheOwners()
    {
        QFETCH(QString, fileName);
        QFETCH(int, modeBefore);
        QFETCH(bool, othersLock);
        QFETCH(int, modeAfter);
        if (othersLock && ::geteuid() != 0)
            QSKIP("needs root to make a file of another user");
        QTemporaryDir folder;
        const QString lock = folder.filePath(lockName(fileName));
        if (modeBefore >= 0) {
            QVERIFY(writeBytes(lock, {}));
            QVERIFY(chmodTo(lock, mode_t(modeBefore)));
            if (othersLock)
                QVERIFY(chownTo(lock, kNobody));
        }
        // Whatever mask the program runs under.
        const mode_t mask = ::umask(0);
        const auto restore = qScopeGuard([&] { ::umask(mask); });

        QVERIFY(writeOnce(fileName, folder.path(), 1));
        const struct stat st = statOf(lock);
        QCOMPARE(int(st.st_mode & 07777), modeAfter);
        QCOMPARE(st.st_uid, othersLock ? kNobody : ::geteuid());
        QCOMPARE(readBack(fileName, folder.path()), 1);
    }

    // Another process keeps the lock: a program that holds it and does nothing, or a writer
    // stopped in the middle of its write. Each write waits a moment for it, then goes ahead
    // without it; a dialog that saves several settings in a row does not wait each time.
    void keptLockHoldsNoWriterLong_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("stoppedWriter");
        for (const QString& fileName : {u"config.ini"_s, u"pc.dat"_s}) {
            const QByteArray name = fileName.toUtf8();
            QTest::addRow("%s: held by another process", name.constData()) << fileName << false;
            QTest::addRow("%s: stopped writer", name.constData()) << fileName << true;
        }
    }
    void keptLockHoldsNoWriterLong()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, stoppedWriter);
        QTemporaryDir folder;
        QVERIFY(writeOnce(fileName, folder.path(), 0));
        const QString lock = folder.filePath(lockName(fileName));

        std::optional<platform::UniqueFd> held;
        pid_t writer = -1;
        const auto release = qScopeGuard([&] {
            if (writer > 0) {
                ::kill(writer, SIGKILL);
                ::kill(writer, SIGCONT);
                ::waitpid(writer, nullptr, 0);
            }
        });
        if (stoppedWriter) {
            const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
            const QByteArray name = QFile::encodeName(fileName);
            const QByteArray where = QFile::encodeName(folder.path());
            writer = ::fork();
            if (writer == 0) {
                const char* argv[] = {self.constData(), "--stopped-write", name.constData(),
                                      where.constData(), nullptr};
                ::execv(argv[0], const_cast<char* const*>(argv));
                ::_exit(127);
            }
            QVERIFY(writer > 0);
            int status = 0;
            QCOMPARE(::waitpid(writer, &status, WUNTRACED), writer);
            QVERIFY(WIFSTOPPED(status));
        } else {
            held.emplace(::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC));
            QVERIFY(held->get() >= 0);
            QCOMPARE(::flock(held->get(), LOCK_EX | LOCK_NB), 0);
        }

        const ChildEnd writes = writeInChild(fileName, folder.path(), 8);
        QVERIFY2(writes.failure.isEmpty(), qPrintable(writes.failure));
        QCOMPARE(readBack(fileName, folder.path()), 8);
        // Going ahead without the lock, it wrote through a temporary of its own name and left
        // the stopped writer's alone.
        const QStringList left = temporaries(folder.path());
        QCOMPARE(left, stoppedWriter ? QStringList{u'.' + fileName + u".tmp"_s} : QStringList());
    }

    // The lock cannot be had at all: a link stands in its place, it belongs to another user,
    // or the folder is read-only. The writer never waits for it, and writes when it can.
    void unopenableLock_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("written");
        for (const QString& fileName : {u"config.ini"_s, u"pc.dat"_s}) {
            const QByteArray name = fileName.toUtf8();
            QTest::addRow("%s: link", name.constData()) << fileName << u"link"_s << true;
            QTest::addRow("%s: another user's", name.constData()) << fileName << u"other's"_s << true;
            QTest::addRow("%s: read-only folder", name.constData()) << fileName << u"read-only"_s << false;
        }
    }
    void unopenableLock()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, how);
        QFETCH(bool, written);
        const bool root = ::geteuid() == 0;
        if (how == u"other's" && !root)
            QSKIP("needs root to make a file of another user");
        QTemporaryDir folder;
        const QString file = folder.filePath(fileName);
        const QString lock = folder.filePath(lockName(fileName));
        QVERIFY(writeOnce(fileName, folder.path(), 0));
        const QByteArray before = readBytes(file);

        // Root writes as "nobody" where rights matter: the lock stays root's (0600), and the
        // data file, and the folder unless it is to be read-only, are nobody's.
        bool asNobody = false;
        if (how == u"link") {
            QVERIFY(QFile::remove(lock));
            QVERIFY(QFile::link(folder.filePath(u"elsewhere"_s), lock));
        } else if (root) {
            asNobody = true;
            QVERIFY(chmodTo(folder.path(), 0755));
            QVERIFY(chownTo(file, kNobody));
            if (how == u"other's")
                QVERIFY(chownTo(folder.path(), kNobody));
            else
                QVERIFY(QFile::remove(lock));
        } else {
            QVERIFY(QFile::remove(lock));
            QVERIFY(chmodTo(folder.path(), 0555));
        }
        const auto restore = qScopeGuard([&] { chmodTo(folder.path(), 0700); });

        const ChildEnd writer = writeInChild(fileName, folder.path(), 1, asNobody);
        QVERIFY2(writer.failure.isEmpty(), qPrintable(writer.failure));
        if (written) {
            QCOMPARE(readBack(fileName, folder.path()), 1);
        } else {
            QCOMPARE(readBytes(file), before);
        }
        QCOMPARE(temporaries(folder.path()), QStringList());
        if (how == u"link") {
            QVERIFY(QFileInfo(lock).isSymLink());
            QVERIFY(!QFile::exists(folder.filePath(u"elsewhere"_s)));
        } else if (root && how == u"other's") {
            const struct stat st = statOf(lock);
            QCOMPARE(st.st_uid, uid_t(0));
            QCOMPARE(int(st.st_mode & 07777), 0600);
        }
    }
    // A held lock is waited for about as long as promised, then the write goes ahead without
    // it; a holder that keeps stamping the lock file, as a busy one does, holds it no longer.
    void heldLockIsWaitedForItsTime_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("touching");
        for (const QString& fileName : {u"config.ini"_s, u"pc.dat"_s}) {
            const QByteArray name = fileName.toUtf8();
            QTest::addRow("%s: held still", name.constData()) << fileName << false;
            QTest::addRow("%s: held and stamped", name.constData()) << fileName << true;
        }
    }
    void heldLockIsWaitedForItsTime()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, touching);
        QTemporaryDir folder;
        QVERIFY(writeOnce(fileName, folder.path(), 0));
        const LockHolder holder(folder.filePath(lockName(fileName)), touching);
        QVERIFY(holder.held());

        // The holder stamps for as long as the child is given: the bound alone ends the wait.
        const ChildEnd writer =
            runInChild([&] { return writeOnce(fileName, folder.path(), 7) ? 0 : 1; }, std::nullopt, 8000);
        QVERIFY2(writer.failure.isEmpty(), qPrintable(writer.failure));
        QCOMPARE(readBack(fileName, folder.path()), 7);
        QVERIFY2(writer.ms >= 1400, qPrintable(u"went ahead after %1 ms"_s.arg(writer.ms)));
    }

    // One action of the user saves pc.dat and several keys, maybe more files: with every lock
    // held elsewhere it waits about 2 s in all, not the bound of one write for each file.
    void oneActionWaitsTwoSecondsInAll_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("the options' confirm: pc.dat, then seven keys")
            << QStringList{u"pc.dat"_s, u"config.ini"_s};
        QTest::newRow("four files") << QStringList{u"pc.dat"_s, u"config.ini"_s, u"a/config.ini"_s,
                                                   u"b/pc.dat"_s};
    }
    void oneActionWaitsTwoSecondsInAll()
    {
        QFETCH(QStringList, files);
        QTemporaryDir folder;
        std::vector<std::unique_ptr<LockHolder>> holders;
        for (const QString& file : files) {
            const QFileInfo info(folder.filePath(file));
            QVERIFY(QDir().mkpath(info.absolutePath()));
            QVERIFY(writeOnce(info.fileName(), info.absolutePath(), 0));
            holders.push_back(
                std::make_unique<LockHolder>(info.absolutePath() + u'/' + lockName(info.fileName()), true));
            QVERIFY(holders.back()->held());
        }
        const auto action = [&] {
            for (const QString& file : files) {
                const QFileInfo info(folder.filePath(file));
                const int writes = info.fileName() == u"config.ini" ? 7 : 1;
                for (int i = 0; i < writes; ++i) {
                    if (!writeOnce(info.fileName(), info.absolutePath(), 5))
                        return 1;
                }
            }
            return 0;
        };
        const ChildEnd writer = runInChild(action, std::nullopt, 15000);
        QVERIFY2(writer.failure.isEmpty(), qPrintable(writer.failure));
        for (const QString& file : files) {
            const QFileInfo info(folder.filePath(file));
            QCOMPARE(readBack(info.fileName(), info.absolutePath()), 5);
        }
        QVERIFY2(writer.ms >= 1900, qPrintable(u"the action waited %1 ms"_s.arg(writer.ms)));
        QVERIFY2(writer.ms < 4000, qPrintable(u"the action waited %1 ms"_s.arg(writer.ms)));
    }

    // Anyone who may create files in the folder (a shared folder with the sticky bit) can make
    // a lock file anyone may open, and hold it for good: a writer never waits for one that is
    // not its own user's.
    void anotherUsersLockIsNotWaitedFor_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("writerIsNobody");
        for (const QString& fileName : {u"config.ini"_s, u"pc.dat"_s}) {
            const QByteArray name = fileName.toUtf8();
            QTest::addRow("%s: nobody's lock, root writes", name.constData()) << fileName << false;
            QTest::addRow("%s: root's lock, nobody writes", name.constData()) << fileName << true;
        }
    }
    void anotherUsersLockIsNotWaitedFor()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, writerIsNobody);
        if (::geteuid() != 0)
            QSKIP("needs root to act as two users");
        QTemporaryDir folder;
        QVERIFY(chmodTo(folder.path(), 01777));
        QVERIFY(writeOnce(fileName, folder.path(), 0));
        const QString lock = folder.filePath(lockName(fileName));
        QVERIFY(chmodTo(lock, 0666));
        if (writerIsNobody)
            QVERIFY(chownTo(folder.filePath(fileName), kNobody));
        else
            QVERIFY(chownTo(lock, kNobody));
        const LockHolder holder(lock, false);
        QVERIFY(holder.held());

        const ChildEnd writer = runInChild([&] { return writeOnce(fileName, folder.path(), 3) ? 0 : 1; },
                                           writerIsNobody ? std::optional<uid_t>(kNobody) : std::nullopt);
        QVERIFY2(writer.failure.isEmpty(), qPrintable(writer.failure));
        QCOMPARE(readBack(fileName, folder.path()), 3);
        // Below the 1.5 s a wait for a lock of its own would take.
        QVERIFY2(writer.ms < 1400, qPrintable(u"the writer waited %1 ms"_s.arg(writer.ms)));
    }

    // A replaced file keeps its mode, owner and group. Root saving in a user's folder (a run
    // through sudo) leaves the files, new ones and lock files that user's, who saves next.
    void replacedFileKeepsModeAndOwner_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("mode"); // -1: no file yet
        for (const QString& fileName : {u"config.ini"_s, u"pc.dat"_s}) {
            const QByteArray name = fileName.toUtf8();
            QTest::addRow("%s: 0640", name.constData()) << fileName << 0640;
            QTest::addRow("%s: 0600", name.constData()) << fileName << 0600;
            QTest::addRow("%s: 0664", name.constData()) << fileName << 0664;
            QTest::addRow("%s: new", name.constData()) << fileName << -1;
        }
    }
    void replacedFileKeepsModeAndOwner()
    {
        QFETCH(QString, fileName);
        QFETCH(int, mode);
        const bool root = ::geteuid() == 0;
        QTemporaryDir folder;
        const QString file = folder.filePath(fileName);
        const mode_t mask = ::umask(022);
        const auto restoreMask = qScopeGuard([&] { ::umask(mask); });
        if (mode >= 0) {
            QVERIFY(writeOnce(fileName, folder.path(), 0));
            QVERIFY(QFile::remove(folder.filePath(lockName(fileName))));
            QVERIFY(chmodTo(file, mode_t(mode)));
        }
        // The user's folder, as root finds it; without root, our own.
        const uid_t user = root ? kNobody : ::geteuid();
        const gid_t group = root ? kNoGroup : ::getegid();
        if (root) {
            QVERIFY(chmodTo(folder.path(), 0755));
            QVERIFY(chownTo(folder.path(), kNobody));
            if (mode >= 0)
                QVERIFY(chownTo(file, kNobody));
        }

        QVERIFY(writeOnce(fileName, folder.path(), 1));
        QCOMPARE(readBack(fileName, folder.path()), 1);
        struct stat st = statOf(file);
        QCOMPARE(int(st.st_mode & 07777), mode >= 0 ? mode : 0644);
        QCOMPARE(st.st_uid, user);
        QCOMPARE(st.st_gid, group);
        const struct stat lock = statOf(folder.filePath(lockName(fileName)));
        QCOMPARE(lock.st_uid, user);
        QCOMPARE(int(lock.st_mode & 07777), 0600);
        if (!root)
            return;

        // The user saves next, under the lock root made for them, and the file stays theirs.
        const ChildEnd save =
            runInChild([&] { return writeOnce(fileName, folder.path(), 2) ? 0 : 1; }, kNobody);
        QVERIFY2(save.failure.isEmpty(), qPrintable(save.failure));
        QCOMPARE(readBack(fileName, folder.path()), 2);
        st = statOf(file);
        QCOMPARE(st.st_uid, kNobody);
        QCOMPARE(int(st.st_mode & 07777), mode >= 0 ? mode : 0644);
    }

    // Writers killed part-way while another process keeps the lock go ahead without it, each
    // with a temporary of its own name: what they leave is cleaned, never more than one.
    void killedUnlockedWritersLeaveOneTemporary_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("config.ini") << u"config.ini"_s;
        QTest::newRow("pc.dat") << u"pc.dat"_s;
    }
    void killedUnlockedWritersLeaveOneTemporary()
    {
        QFETCH(QString, fileName);
        QTemporaryDir folder;
        QVERIFY(writeOnce(fileName, folder.path(), 0));
        const QByteArray before = readBytes(folder.filePath(fileName));
        {
            const LockHolder holder(folder.filePath(lockName(fileName)), false);
            QVERIFY(holder.held());
            for (int i = 0; i < 3; ++i) {
                const ChildEnd killed = runInChild([&] {
                    platform::setReplaceFileHook([] { std::raise(SIGKILL); });
                    writeOnce(fileName, folder.path(), 999);
                    return 3;
                });
                QCOMPARE(killed.failure, u"the child was killed by signal %1"_s.arg(SIGKILL));
                QCOMPARE(readBytes(folder.filePath(fileName)), before);
                QCOMPARE(temporaries(folder.path()).size(), 1);
            }
        }
        QVERIFY(writeOnce(fileName, folder.path(), 4));
        QCOMPARE(readBack(fileName, folder.path()), 4);
        QCOMPARE(temporaries(folder.path()), QStringList());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == u"--killed-write")
        return killedWriteMain(args.at(2), args.at(3));
    if (args.size() >= 4 && args.at(1) == u"--stopped-write")
        return stoppedWriteMain(args.at(2), args.at(3));
    if (args.size() >= 5 && args.at(1) == u"--write")
        return writeMain(args.at(2), args.at(3), args.at(4).toInt());
    TestAtomicReplace test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_atomicreplace.moc"
