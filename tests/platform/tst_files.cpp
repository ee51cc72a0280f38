/*
 * Checks the file helpers against a real temporary folder. initTestCase fills it once with names
 * that differ only in case, a dot-file and a nested Test/DL folder. The data-driven tests then ask
 * fileExists, findNameNoCase and joinPath about that folder. fileExists takes a mask of allowed
 * attributes, and the rows expect hidden files, folders and read-only files to count only when
 * their attribute is in the mask. The last two tests change environment variables around
 * programFolder and tempFolder and put them back, so later tests see the environment they started
 * with.
 */
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

// m_dir lives as long as the test object, so every slot shares the files made in initTestCase, and
// they are removed when the object is destroyed.
class TestFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates an empty file under m_dir, since opening WriteOnly creates it. A failing QVERIFY
    // here records the failure and returns from touch only.
    void touch(const QString& name)
    {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        touch(u"pc.dat"_s);
        touch(u".hidden"_s);
        // Config.INI and config.ini exist side by side, which needs a case-sensitive file system.
        // findNameNoCase then has two spellings of one name to choose from.
        touch(u"Config.INI"_s);
        touch(u"config.ini"_s);
        touch(u"Update.EXE"_s);
        // mkpath makes Test and Test/DL in one call, and the joinPath rows rely on these
        // mixed-case spellings.
        QVERIFY(QDir(m_dir.path()).mkpath(u"Test/DL"_s));
        touch(u"Test/DL/Data.bin"_s);
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<unsigned>("allowed");
        QTest::addColumn<bool>("expected");
        // Read-only is part of the normal mask, so in these rows only the hidden and folder
        // attributes decide. readOnlyIsNotWritableByUs checks the read-only bit on its own.
        const unsigned normal = AttrNormal | AttrReadOnly;
        QTest::newRow("plain file") << u"pc.dat"_s << normal << true;
        QTest::newRow("missing") << u"absent"_s << normal << false;
        QTest::newRow("hidden unseen") << u".hidden"_s << normal << false;
        QTest::newRow("hidden allowed") << u".hidden"_s << (normal | AttrHidden) << true;
        QTest::newRow("folder unseen") << u"Test"_s << normal << false;
        QTest::newRow("folder allowed") << u"Test"_s << (normal | AttrDirectory) << true;
        // An empty path must give false even with the normal mask.
        QTest::newRow("empty path") << QString() << normal << false;
    }
    void fileExists()
    {
        QFETCH(QString, name);
        QFETCH(unsigned, allowed);
        QFETCH(bool, expected);
        // An empty name is passed on unchanged rather than as a path inside m_dir.
        QCOMPARE(platform::fileExists(name.isEmpty() ? name : m_dir.filePath(name), allowed), expected);
    }

    void readOnlyIsNotWritableByUs()
    {
        // Root is not held back by permission bits, so an owner-read-only file would still be
        // writable and the first check below would not hold.
        if (::geteuid() == 0)
            QSKIP("every file is writable for root");
        const QString path = m_dir.filePath(u"ro.txt"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Only the owner-read bit is left, so the file is read-only for this user.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        // Without AttrReadOnly in the mask the file does not count; with it, it does.
        QVERIFY(!platform::fileExists(path, AttrNormal));
        QVERIFY(platform::fileExists(path, AttrNormal | AttrReadOnly));
    }

    void findNameNoCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Both config.ini and Config.INI exist, and the exact spelling is expected to win over a
        // case-insensitive match.
        QTest::newRow("exact spelling wins") << u"config.ini"_s << u"config.ini"_s;
        // Only Update.EXE exists, so the name comes back with the spelling found on disk.
        QTest::newRow("other spelling") << u"update.exe"_s << u"Update.EXE"_s;
        // No match gives an empty string, not the name that was asked for.
        QTest::newRow("none") << u"kestrim.exe"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void findNameNoCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(platform::findNameNoCase(m_dir.path(), name), expected);
    }

    void joinPath_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        // Backslashes become slashes, the leading separator goes, and each existing part takes its
        // on-disk case. So \test\dl\data.BIN gives Test/DL/Data.bin.
        QTest::newRow("backslashes, other case") << u"\\test\\dl\\data.BIN"_s << u"Test/DL/Data.bin"_s;
        // The last part does not exist yet, so it keeps the spelling given, while the folders
        // before it are matched to the disk.
        QTest::newRow("new file in existing folder") << u"test\\dl\\new.html"_s << u"Test/DL/new.html"_s;
        QTest::newRow("plain name") << u"pc.dat"_s << u"pc.dat"_s;
        // Leading and trailing separators are dropped: /TEST/dl/ comes back as Test/DL, with no
        // trailing slash.
        QTest::newRow("slashes too") << u"/TEST/dl/"_s << u"Test/DL"_s;
    }
    void joinPath()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        // The base is passed with a trailing slash, and the result must be that base followed by
        // the matched relative path.
        QCOMPARE(platform::joinPath(m_dir.path() + u'/', relative), m_dir.path() + u'/' + expected);
    }

    void programFolderFollowsEnvironment()
    {
        // The value is saved so it can be put back for the tests that follow.
        const QByteArray saved = qgetenv("NORVANE_PROGRAM_DIR");
        // The folder is given with a trailing slash, and programFolder is expected to return it
        // without one.
        qputenv("NORVANE_PROGRAM_DIR", QFile::encodeName(m_dir.path() + u'/'));
        QCOMPARE(programFolder(), m_dir.path());
        qunsetenv("NORVANE_PROGRAM_DIR");
        // With the variable unset, the result falls back to the application's own folder.
        QCOMPARE(programFolder(), QCoreApplication::applicationDirPath());
        qputenv("NORVANE_PROGRAM_DIR", saved);
    }

    void tempFolderIsTheUsersOwn_data()
    {
        // How $XDG_RUNTIME_DIR stands, how "norvane-<uid>" in the shared folder stands, and
        // which folder comes out.
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("expected");
        // Only a runtime folder that belongs to us and is closed to others (0700) is taken. Every
        // other runtime case falls through to norvane-<uid> in the shared folder.
        QTest::newRow("runtime folder of ours") << u"private"_s << u"absent"_s << u"runtime"_s;
        QTest::newRow("runtime folder others may enter") << u"open"_s << u"absent"_s << u"own"_s;
        QTest::newRow("runtime folder of another user") << u"other's"_s << u"absent"_s << u"own"_s;
        QTest::newRow("runtime folder not absolute") << u"relative"_s << u"absent"_s << u"own"_s;
        QTest::newRow("no runtime folder") << u"unset"_s << u"absent"_s << u"own"_s;
        // The runtime variable is unset in these rows, so the state of the shared folder decides
        // on its own.
        QTest::newRow("own folder already there") << u"unset"_s << u"private"_s << u"own"_s;
        // A 0755 folder of ours is reused, and the checks after the call expect it narrowed to
        // 0700.
        QTest::newRow("own folder left open is closed") << u"unset"_s << u"open"_s << u"own"_s;
        // When the name is taken by another user, is a link or is a plain file, the result is
        // empty; no other name is tried.
        QTest::newRow("name taken by another user") << u"unset"_s << u"other's"_s << u"none"_s;
        QTest::newRow("name is a link") << u"unset"_s << u"link"_s << u"none"_s;
        QTest::newRow("name is a file") << u"unset"_s << u"file"_s << u"none"_s;
        QTest::newRow("shared folder missing") << u"unset"_s << u"no shared folder"_s << u"none"_s;
    }
    void tempFolderIsTheUsersOwn()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, own);
        QFETCH(QString, expected);
        // Changing a folder's owner needs root. As root, the effective uid is 0, so the folders
        // that count as ours below belong to root.
        if ((runtime == u"other's" || own == u"other's") && ::geteuid() != 0)
            QSKIP("needs root to give a folder to another user");
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // qgetenv cannot tell an unset variable from an empty one, so this flag decides whether
        // the guard puts the value back or unsets it.
        const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray savedTmp = qgetenv("TMPDIR");
        // The guard restores both variables however the test ends, a failed QCOMPARE included.
        const auto restore = qScopeGuard([&] {
            hadRuntime ? qputenv("XDG_RUNTIME_DIR", savedRuntime) : qunsetenv("XDG_RUNTIME_DIR");
            qputenv("TMPDIR", savedTmp);
        });

        QTemporaryDir root;
        QVERIFY(root.isValid());
        // The shared folder, open to all as /tmp is.
        const QString shared = root.filePath(u"shared"_s);
        QVERIFY(QDir().mkpath(shared));
        // 01777 makes the folder sticky and open to all. chmod comes after mkpath because mkpath's
        // mode is narrowed by the umask.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        // For the missing-shared-folder row, TMPDIR names a folder that is never created.
        qputenv("TMPDIR", QFile::encodeName(own == u"no shared folder" ? root.filePath(u"gone"_s) : shared));

        // "open" gives 0755 and anything else 0700. "other's" also hands the folder to uid 65534,
        // so it is not owned by the running user.
        const auto makeFolder = [](const QString& path, const QString& how) {
            QVERIFY(QDir().mkpath(path));
            const mode_t mode = how == u"open" ? 0755 : 0700;
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
            if (how == u"other's")
                QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        };
        // The runtime folder is only created for the private, open and other's rows. For
        // "relative", the variable holds a bare name, not an absolute path.
        const QString runtimeFolder = root.filePath(u"runtime"_s);
        if (runtime == u"unset") {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtime == u"relative") {
            qputenv("XDG_RUNTIME_DIR", "runtime");
        } else {
            makeFolder(runtimeFolder, runtime);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
        }
        // The per-user name the code is expected to use: norvane- followed by the effective uid,
        // inside TMPDIR.
        const QString ownFolder = shared + u"/norvane-"_s + QString::number(::geteuid());
        if (own == u"private" || own == u"open" || own == u"other's") {
            makeFolder(ownFolder, own);
        } else if (own == u"link") {
            const QString target = root.filePath(u"mine"_s);
            makeFolder(target, u"private"_s);
            // The link points at a private folder of ours, so being a link is the only thing that
            // can get it refused.
            QVERIFY(QFile::link(target, ownFolder));
        } else if (own == u"file") {
            QFile f(ownFolder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        // A chosen folder comes back with a trailing slash, and an empty string means no usable
        // folder.
        const QString folder = tempFolder();
        if (expected == u"runtime")
            QCOMPARE(folder, runtimeFolder + u'/');
        else if (expected == u"own")
            QCOMPARE(folder, ownFolder + u'/');
        else
            QCOMPARE(folder, QString());
        // After success, lstat rather than stat shows that the folder itself is a real directory
        // owned by us, with exactly 0700 permission bits.
        if (expected == u"own") {
            struct stat st {
            };
            QVERIFY(::lstat(QFile::encodeName(ownFolder).constData(), &st) == 0);
            QVERIFY(S_ISDIR(st.st_mode));
            QCOMPARE(st.st_uid, ::geteuid());
            QCOMPARE(st.st_mode & 0777, mode_t(0700));
        }
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
