#include "common/ccConfig.h"
#include "common/Ini.h"
#include "platform/AtomicFile.h"
#include "platform/UniqueFd.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs --write in a child, as "nobody" when asked. False when it has not ended after 5 s:
// a writer that waits for the lock without end is stopped there, not waited for.
bool writeInChild(const QString& fileName, const QString& folder, int count, bool asNobody = false)
{
    QProcess child;
    if (asNobody) {
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(100);
        });
    }
    child.start(QCoreApplication::applicationFilePath(),
                {u"--write"_s, fileName, folder, QString::number(count)});
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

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

        QVERIFY2(writeInChild(fileName, folder.path(), 8), "the writer was not done after 5 s");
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

        QVERIFY2(writeInChild(fileName, folder.path(), 1, asNobody), "the writer was not done after 5 s");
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
