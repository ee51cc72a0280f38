/*
 * Tests how the program opens a URL in the user's browser: cutting text at a NUL, choosing a
 * private temporary folder, locating the browser, and starting it. FindBrowserPath looks at the
 * colon-separated BROWSER variable first and otherwise at the answer of xdg-mime and the matching
 * desktop entry's Exec line. It fills a code that is above 32 on success and at most 32 on
 * failure. LaunchBrowser returns whether a process started, and it passes the URL as its one
 * argument. The browser is a shell script that appends its argument list to a record file. A fake
 * xdg-mime is placed first on PATH. init gives each test a fresh 0700 runtime folder and a
 * separate shared TMPDIR.
 */
#include "common/NewBrowserWindow.h"
#include "support/EnvSetting.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Creates the parent folders, writes the text, and adds owner execute permission. It returns false
// if the open, a full write, or the permission change fails.
bool writeExecutable(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(f.permissions() | QFile::ExeOwner);
}

using testsupport::readBytes;

} // namespace

class TestNewBrowserWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tmp;     // the user's temporary folder for these tests
    QString m_browser; // stand-in browser: records its arguments
    QString m_record;
    // One EnvSetting per environment variable that these tests change.
    testsupport::EnvSetting m_tmpGuard{"TMPDIR"};
    testsupport::EnvSetting m_runtimeGuard{"XDG_RUNTIME_DIR"};
    testsupport::EnvSetting m_browserGuard{"BROWSER"};
    testsupport::EnvSetting m_pathGuard{"PATH"};
    testsupport::EnvSetting m_dataGuard{"XDG_DATA_DIRS"};
    testsupport::EnvSetting m_homeGuard{"XDG_DATA_HOME"};
    testsupport::EnvSetting m_outGuard{"STANDIN_OUT"};

    // One line per start: the number of arguments, then each between brackets.
    QStringList records() const
    {
        return QString::fromUtf8(readBytes(m_record)).split(u'\n', Qt::SkipEmptyParts);
    }

    // Writes an xdg-mime script that prints the answer as its only output line, and puts the
    // script's folder ahead of /usr/bin and /bin on PATH.
    void useFakeXdgMime(const QByteArray& answer)
    {
        const QString bin = m_dir.filePath(u"bin"_s);
        // The answer is placed inside single quotes in the script.
        QVERIFY(writeExecutable(bin + u"/xdg-mime"_s, "#!/bin/sh\nprintf '%s\\n' '" + answer + "'\n"));
        qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tmp = m_dir.filePath(u"tmp"_s);
        m_browser = m_dir.filePath(u"Mon navigateur/nav igateur"_s); // spaces need no quoting
        m_record = m_dir.filePath(u"record.txt"_s);
        QVERIFY(writeExecutable(m_browser, "#!/bin/sh\n{ printf '%s' \"$#\"; for a in \"$@\"; do printf ' "
                                           "[%s]' \"$a\"; done; echo; } >> \"$STANDIN_OUT\"\n"));
        qputenv("STANDIN_OUT", QFile::encodeName(m_record));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"home-share"_s)));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath(u"share"_s)));
        // An empty answer means there is no desktop association unless a test installs one.
        useFakeXdgMime("");
    }

    void init()
    {
        // Each test gets an empty runtime folder that only the owner can read, write and enter.
        QDir(m_tmp).removeRecursively();
        QVERIFY(QDir().mkpath(m_tmp));
        QVERIFY(QFile::setPermissions(m_tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The user's own runtime folder; the shared one is somewhere else.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tmp));
        // A shared temporary folder that is separate from the runtime folder.
        qputenv("TMPDIR", QFile::encodeName(m_dir.filePath(u"shared"_s)));
        qputenv("BROWSER", QFile::encodeName(m_browser));
        // Dropping the record means records() only sees starts made by the current test.
        QFile::remove(m_record);
    }

    void cutAtNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no NUL") << u"abc"_s << u"abc"_s;
        // Everything from the first NUL onward is dropped, so the trailing spaces go too.
        QTest::newRow("NUL inside") << QString(u"/tmp/"_s + QChar(0) + u"   "_s) << u"/tmp/"_s;
        QTest::newRow("NUL first") << QString(QChar(0)) + u"x"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void cutAtNull()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(CutAtNull(text), expected);
    }

    // While XDG_RUNTIME_DIR is set, the temporary folder is that folder with a trailing slash.
    void tempFolderPath() { QCOMPARE(TempFolderPath(), m_tmp + u'/'); }

    void urlIsTheOneArgument_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("record");
        QTest::newRow("site") << u"http://www.norvane.test/"_s << u"1 [http://www.norvane.test/]"_s;
        QTest::newRow("spaces and quotes unchanged")
            << u"http://h/a b?\"c\"&d"_s << u"1 [http://h/a b?\"c\"&d]"_s;
        // An empty URL still reaches the browser as one empty argument.
        QTest::newRow("empty URL") << QString() << u"1 []"_s;
    }
    void urlIsTheOneArgument()
    {
        QFETCH(QString, url);
        QFETCH(QString, record);
        QVERIFY(LaunchBrowser(url));
        // The browser runs as a separate process, so the record is polled for up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(records(), QStringList{record}, 20000);
        // The dummy file made during the lookup is gone after the launch.
        QVERIFY(!QFile::exists(m_tmp + u"/Bidon.html"_s));
    }

    void eachCallStartsANewProcess()
    {
        QVERIFY(LaunchBrowser(u"a"_s));
        QVERIFY(LaunchBrowser(u"b"_s));
        // Two calls give two records, so each call starts its own process.
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), 2, 20000);
    }

    void existingDummyIsReplacedAndRemoved()
    {
        const QString dummy = m_tmp + u"/Bidon.html"_s;
        QFile f(dummy);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html>old</html>");
        f.close();
        qint32 code = 0;
        // A dummy already present does not stop the lookup, and the path is found.
        QCOMPARE(FindBrowserPath(code), m_browser);
        // Success codes are above 32.
        QVERIFY(code > 32);
        // The old dummy is not left in the folder.
        QVERIFY(!QFile::exists(dummy));
    }

    void plantedLinkIsNeverFollowed()
    {
        const QString victim = m_dir.filePath(u"victim.txt"_s);
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("précieux");
        f.close();
        // A symbolic link planted at the dummy's name points to a file outside the folder.
        QVERIFY(QFile::link(victim, m_tmp + u"/Bidon.html"_s));
        QVERIFY(LaunchBrowser(u"http://h/"_s));
        // The link's target keeps its bytes, so the lookup did not write through the link.
        QCOMPARE(readBytes(victim), QByteArray("précieux"));
        // After the launch, the dummy's name no longer holds a link.
        QVERIFY(!QFileInfo(m_tmp + u"/Bidon.html"_s).isSymLink());
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), 1, 20000);
    }

    void temporaryFolderUnusable()
    {
        // No runtime folder, and TMPDIR names a file: no folder of ours can be made, nothing starts.
        const QString path = m_dir.filePath(u"not-a-folder"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(path));
        // Seeded at 99 so that the check below sees the call lower it to 32 or less.
        qint32 code = 99;
        QCOMPARE(FindBrowserPath(code), QString());
        QVERIFY(code <= 32);
        QVERIFY(!LaunchBrowser(u"http://h/"_s));
        // Gives a process that started by mistake time to write its record.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(m_record));
    }

    void sharedFolderIsNeverUsed_data()
    {
        QTest::addColumn<bool>("runtimeSet");
        QTest::newRow("runtime folder") << true;
        QTest::newRow("no runtime folder") << false;
    }
    void sharedFolderIsNeverUsed()
    {
        // Another user's "Bidon.html" in the shared temporary folder, as in /tmp.
        QFETCH(bool, runtimeSet);
        const QString shared = m_dir.filePath(u"shared"_s);
        QDir(shared).removeRecursively();
        QVERIFY(QDir().mkpath(shared));
        // Mode 01777 makes the folder world-writable with the sticky bit, in the manner of /tmp.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString planted = shared + u"/Bidon.html"_s;
        QFile f(planted);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html>someone else's</html>");
        f.close();
        // When run as root, the planted file is handed to uid and gid 65534 so that it belongs to
        // another user.
        if (::geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(planted).constData(), 65534, 65534) == 0);
        if (!runtimeSet)
            qunsetenv("XDG_RUNTIME_DIR");

        // With no runtime folder, a per-user folder inside TMPDIR is expected: for euid 1000 that
        // is "<shared>/norvane-1000/".
        const QString own =
            runtimeSet ? m_tmp + u'/' : shared + u"/norvane-"_s + QString::number(::geteuid()) + u'/';
        QCOMPARE(TempFolderPath(), own);
        QVERIFY(LaunchBrowser(u"http://h/"_s));
        QTRY_COMPARE_WITH_TIMEOUT(records(), QStringList{u"1 [http://h/]"_s}, 20000);
        // The other user's file is left as it was.
        QCOMPARE(readBytes(planted), QByteArray("<html>someone else's</html>"));
        QVERIFY(!QFile::exists(own + u"Bidon.html"_s));
    }

    void dummyLeftBehindFails()
    {
        // A folder named like the dummy cannot be replaced by our file: nothing starts.
        QVERIFY(QDir(m_tmp).mkdir(u"Bidon.html"_s));
        QFile keep(m_tmp + u"/Bidon.html/keep"_s);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        QVERIFY(!LaunchBrowser(u"http://h/"_s));
        QVERIFY(QFile::exists(m_tmp + u"/Bidon.html/keep"_s));
    }

    void desktopAssociation_data()
    {
        QTest::addColumn<QByteArray>("xdgAnswer");
        QTest::addColumn<QString>("entryFile");
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<bool>("found");
        QTest::newRow("entry in data dir")
            << QByteArray("standin.desktop") << u"share/applications/standin.desktop"_s
            << QByteArray("Exec=\"%1\" %u") << true;
        // "acme-nav.desktop" is found as "acme/nav.desktop", with the dash read as a sub-folder.
        QTest::newRow("vendor sub-folder")
            << QByteArray("acme-nav.desktop") << u"share/applications/acme/nav.desktop"_s
            << QByteArray("Exec='%1' --new-window %U") << true;
        // The entry is under XDG_DATA_HOME, and its Exec line has spaces around "=" and no URL
        // field.
        QTest::newRow("user's own entry")
            << QByteArray("mine.desktop") << u"home-share/applications/mine.desktop"_s
            << QByteArray("Exec = \"%1\"") << true;
        QTest::newRow("no default application") << QByteArray() << QString() << QByteArray() << false;
        // An Exec line naming a program that does not exist counts as no browser.
        QTest::newRow("entry runs a missing program")
            << QByteArray("gone.desktop") << u"share/applications/gone.desktop"_s
            << QByteArray("Exec=/nonexistent/browser %u") << false;
    }
    void desktopAssociation()
    {
        QFETCH(QByteArray, xdgAnswer);
        QFETCH(QString, entryFile);
        QFETCH(QByteArray, exec);
        QFETCH(bool, found);
        // With BROWSER unset, only the xdg-mime answer and the desktop entry can give the browser.
        qunsetenv("BROWSER");
        useFakeXdgMime(xdgAnswer);
        if (!entryFile.isEmpty()) {
            // A [Desktop Action] group with its own Exec comes before [Desktop Entry], so only the
            // Exec inside [Desktop Entry] may be taken.
            const QByteArray text =
                "[Desktop Action new]\nExec=/bin/false\n[Desktop Entry]\nType=Application\n" +
                exec.replace("%1", QFile::encodeName(m_browser)) + "\n";
            QVERIFY(writeExecutable(m_dir.filePath(entryFile), text));
        }
        qint32 code = 0;
        QCOMPARE(FindBrowserPath(code), found ? m_browser : QString());
        QCOMPARE(code > 32, found);
        QCOMPARE(LaunchBrowser(u"http://h/"_s), found);
        if (found)
            QTRY_COMPARE_WITH_TIMEOUT(records(), QStringList{u"1 [http://h/]"_s}, 20000);
        // Restores the empty xdg-mime answer for the tests that follow.
        useFakeXdgMime("");
    }

    void browserVariableFallsBackToDesktop()
    {
        // Neither entry of the colon list exists, and xdg-mime gives no association.
        qputenv("BROWSER", "/nonexistent/one:also-not-on-path");
        qint32 code = 0;
        QCOMPARE(FindBrowserPath(code), QString());
        // This failure reports exactly 31.
        QCOMPARE(code, 31);
        // The first usable entry in the list is taken even when an earlier one is missing.
        qputenv("BROWSER", "/nonexistent/one:" + QFile::encodeName(m_browser));
        QCOMPARE(FindBrowserPath(code), m_browser);
    }
};

QTEST_GUILESS_MAIN(TestNewBrowserWindow)
#include "tst_newbrowserwindow.moc"
