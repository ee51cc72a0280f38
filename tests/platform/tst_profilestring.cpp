/*
 * Tests reading and writing keys in INI-style files through getPrivateProfileString and
 * writePrivateProfileString. Reads are checked for trimming, quotes, case-insensitive names,
 * Windows-1252 text and the buffer size. Writes are checked for keeping every other byte, the line
 * ends and the Windows path form. Several tests start the binary again in a child mode chosen in
 * main, to get writers in other processes, some paused inside a write by the replace-file hook.
 * All files live in one temporary folder owned by the test object, each test using its own names.
 */
#include "platform/AtomicFile.h"
#include "platform/ProfileString.h"
#include "platform/UniqueFd.h"
#include "platform/Win1252.h"
#include "support/FileBytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QtTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::getPrivateProfileString;
using platform::writePrivateProfileString;

namespace
{

// Hand-written the way people and the shipped file write them: a comment, blanks around
// names and values, mixed case, quotes, an accented key in Windows-1252, CR LF line ends.
const char kFixture[] = "; r\xe9glages de Norvane\r\n"
                        "\r\n"
                        "[General]\r\n"
                        "Startup = 1 \r\n"
                        "  Visibilit\xe9=75\r\n"
                        "OS=\"Windows XP\"\r\n"
                        "Quoted='a'b'\r\n"
                        "NoEquals line\r\n"
                        ";IPfix=1\r\n"
                        "\r\n"
                        "[Pings]\r\n"
                        "Adresse=pings.test\r\n"
                        "Dup=pings\r\n"
                        "[ ping ]\r\n"
                        "Adresse=  h\xf4te.test  \r\n"
                        "Empty=\r\n"
                        "Long=0123456789\r\n"
                        "Dup=first\r\n"
                        "Dup=second\r\n"
                        "[Download]\r\n"
                        "Connexion=ADSL 512 K\r\n"
                        "[DownloadX]\r\n"
                        "Connexion=ADSL 8192 K\r\n"
                        "DLmoy=12\r\n"
                        "[ping]\r\n"
                        "Later=yes\r\n";

// A missing file reads as a marker, never as an empty file.
QByteArray readBytes(const QString& path)
{
    return testsupport::readBytes(path, "<missing>");
}
using testsupport::writeBytes;

// Reads one key with a 400-character buffer, roomy for every value here. '<def>' comes back for an
// absent key, so an empty value and a missing key look different.
QString readKey(const QString& path, const QString& section, const QString& key,
                const QString& def = QStringLiteral("<def>"))
{
    QString out;
    getPrivateProfileString(section, key, def, out, 400, path);
    return out;
}

// Child modes: the test binary runs itself to get real concurrent writers.
int writerMain(const QStringList& args)
{
    // --writer <file> <prefix> <count>
    const QString file = args.at(2);
    const QString prefix = args.at(3);
    const int count = args.at(4).toInt();
    for (int i = 0; i < count; ++i) {
        // Odd numbers go to [General] and even ones to [Download]. For example, i=3 writes
        // <prefix>3=<prefix>v3 into [General].
        const QString section = (i % 2) ? QStringLiteral("General") : QStringLiteral("Download");
        // A refused write exits with 2, and the parent expects 0.
        if (!writePrivateProfileString(section, prefix + QString::number(i),
                                       prefix + u'v' + QString::number(i), file))
            return 2;
    }
    return 0;
}

int busyWriterMain(const QStringList& args)
{
    // --busy-writer <file> <prefix> <count>: holds the lock 50 ms on each of its writes.
    platform::setReplaceFileHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    for (int i = 0; i < args.at(4).toInt(); ++i) {
        if (!writePrivateProfileString(u"Busy"_s, args.at(3) + QString::number(i), u"1"_s, args.at(2)))
            return 2;
    }
    return 0;
}

int stalledWriterMain(const QStringList& args)
{
    // --stalled-writer <file>: stops with half of the new file written, holding the lock.
    platform::setReplaceFileHook([] { std::raise(SIGSTOP); });
    writePrivateProfileString(QStringLiteral("General"), QStringLiteral("Startup"), QStringLiteral("1"),
                              args.at(2));
    // Only reached after SIGCONT. The write's own result does not change the exit code.
    return 0;
}

int readerMain(const QStringList& args)
{
    // --reader <file>: prints [General] Startup.
    std::fputs(qPrintable(readKey(args.at(2), QStringLiteral("General"), QStringLiteral("Startup"))), stdout);
    return 0;
}

} // namespace

class TestProfileString : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every file lives in m_dir and is removed with it.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // "Startup = 1 " with a trailing blank reads as 1.
        QTest::newRow("blanks around value trimmed") << u"General"_s << u"Startup"_s << u"1"_s;
        // The key is stored with byte 0xE9 in Windows-1252 and is found by a Unicode name written
        // in another case.
        QTest::newRow("accented key, mixed case") << u"GENERAL"_s << u"VISIBILITÉ"_s << u"75"_s;
        QTest::newRow("double quotes removed") << u"general"_s << u"OS"_s << u"Windows XP"_s;
        // 'a'b' loses only its outer quotes.
        QTest::newRow("single quotes removed") << u"General"_s << u"Quoted"_s << u"a'b"_s;
        QTest::newRow("commented key is absent") << u"General"_s << u"IPfix"_s << u"<def>"_s;
        // A line without '=' defines no key, even when asked for by its whole text.
        QTest::newRow("line without '=' is no key") << u"General"_s << u"NoEquals line"_s << u"<def>"_s;
        // [ ping ] matches Ping: blanks inside the brackets are dropped and case is ignored. The
        // value's blanks are trimmed and ô is decoded.
        QTest::newRow("blanks inside header") << u"Ping"_s << u"adresse"_s << u"hôte.test"_s;
        // "Empty=" gives an empty value, not the default.
        QTest::newRow("empty value beats default") << u"Ping"_s << u"Empty"_s << u""_s;
        // The first Dup in [ ping ] wins over later ones, and [Pings]'s Dup belongs to another
        // section.
        QTest::newRow("first of duplicates") << u"Ping"_s << u"Dup"_s << u"first"_s;
        // [ping] appears a second time at the end of the file, and its key is still found under
        // Ping.
        QTest::newRow("section given twice") << u"Ping"_s << u"Later"_s << u"yes"_s;
        QTest::newRow("blanks around asked names") << u" Download "_s << u" Connexion "_s << u"ADSL 512 K"_s;
        QTest::newRow("missing key") << u"Download"_s << u"DLmoy"_s << u"<def>"_s;
        QTest::newRow("missing section") << u"Update"_s << u"Help"_s << u"<def>"_s;
        // Startup exists only in [General], so [Download] has no such key.
        QTest::newRow("key of other section") << u"Download"_s << u"Startup"_s << u"<def>"_s;
        // One section's name starts with another's ([Pings] stands ahead of [ ping ]), with
        // keys of the same names.
        QTest::newRow("[Pings] itself") << u"Pings"_s << u"Adresse"_s << u"pings.test"_s;
        QTest::newRow("[DownloadX], [Download] ahead")
            << u"DownloadX"_s << u"Connexion"_s << u"ADSL 8192 K"_s;
        // DLmoy lives only in [DownloadX], so asking [Download] must not read from the longer
        // name.
        QTest::newRow("key only in [DownloadX]") << u"Download"_s << u"DLmoy"_s << u"<def>"_s;
        // A prefix of a section's name is not that section.
        QTest::newRow("name cut short") << u"Downloa"_s << u"Connexion"_s << u"<def>"_s;
    }
    void read()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("read.ini"));
        // The fixture is written again for every row, so rows cannot affect each other.
        QVERIFY(writeBytes(file, kFixture));
        QCOMPARE(readKey(file, section, key), expected);
        // LF line ends read the same.
        const QString lf = path(QStringLiteral("read-lf.ini"));
        QVERIFY(writeBytes(lf, QByteArray(kFixture).replace("\r\n", "\n")));
        QCOMPARE(readKey(lf, section, key), expected);
    }

    void bufferCut_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("roomy") << 400 << u"0123456789"_s;
        // The size leaves room for a terminator: 11 fits the ten digits, 10 keeps nine, and 1 or 0
        // give an empty string. The return value is the length copied.
        QTest::newRow("exact fit") << 11 << u"0123456789"_s;
        QTest::newRow("one short") << 10 << u"012345678"_s;
        QTest::newRow("one") << 1 << u""_s;
        QTest::newRow("zero") << 0 << u""_s;
    }
    void bufferCut()
    {
        QFETCH(int, size);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("cut.ini"));
        QVERIFY(writeBytes(file, kFixture));
        // out starts as junk, so an empty result must be written into it, not left alone.
        QString out = QStringLiteral("junk");
        QCOMPARE(getPrivateProfileString(QStringLiteral("Ping"), QStringLiteral("Long"), {}, out, size, file),
                 int(expected.size()));
        QCOMPARE(out, expected);
    }

    void missingFileGivesDefaultCut()
    {
        QString out;
        // With the file missing, the default is cut like a value: size 4 gives the three
        // characters "déf" and returns 3.
        QCOMPARE(getPrivateProfileString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("défaut"),
                                         out, 4, path(QStringLiteral("absent.ini"))),
                 3);
        QCOMPARE(out, QStringLiteral("déf"));
    }

    void windowsPathAndNameCase()
    {
        QVERIFY(writeBytes(path(QStringLiteral("Config.INI")), "[General]\r\nStartup=1\r\n"));
        // A Windows separator and another case in the name must still lead to the existing
        // Config.INI.
        const QString asGiven = m_dir.path() + QStringLiteral("\\config.ini");
        QCOMPARE(readKey(asGiven, QStringLiteral("General"), QStringLiteral("Startup")), QStringLiteral("1"));
        QVERIFY(writePrivateProfileString(QStringLiteral("General"), QStringLiteral("Startup"),
                                          QStringLiteral("0"), asGiven));
        // The existing file is changed, and no new lowercase file is made.
        QCOMPARE(readBytes(path(QStringLiteral("Config.INI"))), QByteArray("[General]\r\nStartup=0\r\n"));
        QVERIFY(!QFile::exists(path(QStringLiteral("config.ini"))));
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        const QByteArray base =
            "; top\r\n[General]\r\nStartup=0\r\n; note\r\nOS=\r\n\r\n; about ping\r\n[Ping]\r\nAdresse=x\r\n";
        QTest::newRow("replace keeps the rest")
            << base << u"general"_s << u"startup"_s << u"1"_s
            << QByteArray("; top\r\n[General]\r\nStartup=1\r\n; note\r\nOS=\r\n\r\n; about "
                          "ping\r\n[Ping]\r\nAdresse=x\r\n");
        // The new key goes right after OS=, before the blank line and comment that lead into
        // [Ping].
        QTest::newRow("new key after the section's last key")
            << base << u"General"_s << u"IPfix"_s << u"0"_s
            << QByteArray("; top\r\n[General]\r\nStartup=0\r\n; note\r\nOS=\r\nIPfix=0\r\n\r\n; about "
                          "ping\r\n[Ping]\r\nAdresse=x\r\n");
        // A new section is appended after one blank line, since the file already ends with a line
        // end.
        QTest::newRow("new section at the end")
            << base << u"News"_s << u"Startup"_s << u"1"_s << base + "\r\n[News]\r\nStartup=1\r\n";
        // The blanks around the value are written as given and é becomes 0xE9. Reading trims the
        // blanks again, as write checks.
        QTest::newRow("value kept with its blanks, in Windows-1252")
            << QByteArray("[Download]\r\nDLmoy=3\r\n") << u"Download"_s << u"DLmoy"_s << u" é "_s
            << QByteArray("[Download]\r\nDLmoy= \xe9 \r\n");
        QTest::newRow("LF file stays LF")
            << QByteArray("[A]\nx=1\n") << u"A"_s << u"y"_s << u"2"_s << QByteArray("[A]\nx=1\ny=2\n");
        // A missing final line end is added before the new line, in CR LF.
        QTest::newRow("no final line end")
            << QByteArray("[A]\r\nx=1") << u"A"_s << u"y"_s << u"2"_s << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
        // A header with no line end, matched case-insensitively by "a", keeps its own spelling.
        QTest::newRow("empty section header only")
            << QByteArray("[A]") << u"a"_s << u"k"_s << u"v"_s << QByteArray("[A]\r\nk=v\r\n");
        // No file at all. A character with no Windows-1252 form is written as '?'.
        QTest::newRow("unmappable character")
            << QByteArray() << u"S"_s << u"k"_s << u"日"_s << QByteArray("[S]\r\nk=?\r\n");
        const QByteArray prefixed = "[Pings]\r\nAdresse=a\r\n[Ping]\r\nAdresse=b\r\n[Download]\r\nHelp=1\r\n";
        QTest::newRow("[Ping] after [Pings]")
            << prefixed << u"Ping"_s << u"Adresse"_s << u"c"_s
            << QByteArray("[Pings]\r\nAdresse=a\r\n[Ping]\r\nAdresse=c\r\n[Download]\r\nHelp=1\r\n");
        QTest::newRow("[Pings] before [Ping]")
            << prefixed << u"Pings"_s << u"Adresse"_s << u"c"_s
            << QByteArray("[Pings]\r\nAdresse=c\r\n[Ping]\r\nAdresse=b\r\n[Download]\r\nHelp=1\r\n");
        // [Download] must not be taken for [DownloadX], so the new section goes at the end.
        QTest::newRow("new [DownloadX] after [Download]") << prefixed << u"DownloadX"_s << u"Help"_s << u"0"_s
                                                          << prefixed + "\r\n[DownloadX]\r\nHelp=0\r\n";
        QTest::newRow("new [Download] after [DownloadX]")
            << QByteArray("[DownloadX]\r\nHelp=1\r\n") << u"Download"_s << u"Help"_s << u"0"_s
            << QByteArray("[DownloadX]\r\nHelp=1\r\n\r\n[Download]\r\nHelp=0\r\n");
        // Bytes that do not decode as text are written back unchanged.
        QTest::newRow("odd bytes survive") << QByteArray("[A]\r\nraw=\x81\x8d\xff\r\n") << u"A"_s << u"x"_s
                                           << u"1"_s << QByteArray("[A]\r\nraw=\x81\x8d\xff\r\nx=1\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString file = path(QStringLiteral("write.ini"));
        // Removed first, so that rows with an empty "before" start with no file at all.
        QFile::remove(file);
        if (!before.isEmpty())
            QVERIFY(writeBytes(file, before));
        QVERIFY(writePrivateProfileString(section, key, value, file));
        QCOMPARE(readBytes(file), after);
        // Reading back trims the value, and 日 reads as the '?' it was written as.
        QCOMPARE(readKey(file, section, key),
                 value.trimmed() == QStringLiteral("日") ? QStringLiteral("?") : value.trimmed());
    }

    void writeAddsNoLine_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("readBack");
        // Line breaks in a value are dropped rather than written: "h\n[Download]\nConnexion=x"
        // reads back as "h[Download]Connexion=x", so no section can be planted.
        QTest::newRow("LF plants a section") << u"Ping"_s << u"Adresse"_s << u"h\n[Download]\nConnexion=x"_s
                                             << true << u"h[Download]Connexion=x"_s;
        QTest::newRow("lone CR") << u"Ping"_s << u"Adresse"_s << u"a\rb"_s << true << u"ab"_s;
        QTest::newRow("CR LF") << u"Ping"_s << u"Adresse"_s << u"a\r\nb"_s << true << u"ab"_s;
        // A value of breaks only becomes an empty value, read back as empty, not as the default.
        QTest::newRow("breaks only") << u"Ping"_s << u"Adresse"_s << u"\n\r\n"_s << true << QString();
        // A break in the key or the section refuses the write and leaves the file unchanged byte
        // for byte.
        QTest::newRow("break in the key")
            << u"Ping"_s << u"Adresse\n[Download]"_s << u"x"_s << false << QString();
        QTest::newRow("break in the section")
            << u"Ping]\r\n[Download"_s << u"Connexion"_s << u"x"_s << false << QString();
    }
    void writeAddsNoLine()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, written);
        QFETCH(QString, readBack);
        const QString file = path(QStringLiteral("lines.ini"));
        const QByteArray before = "[Ping]\r\nAdresse=old\r\n[Download]\r\nConnexion=ADSL 512 K\r\n";
        QVERIFY(writeBytes(file, before));
        QCOMPARE(writePrivateProfileString(section, key, value, file), written);
        const QByteArray after = readBytes(file);
        // The same counts of LF and CR before and after show that no line was added.
        QCOMPARE(after.count('\n'), before.count('\n'));
        QCOMPARE(after.count('\r'), before.count('\r'));
        // The section that a break tried to plant stays as it was.
        QCOMPARE(readKey(file, u"Download"_s, u"Connexion"_s), u"ADSL 512 K"_s);
        QCOMPARE(readKey(file, u"Ping"_s, u"Adresse"_s), written ? readBack : u"old"_s);
        if (!written)
            QCOMPARE(after, before);
    }

    void readerTakesNoLock()
    {
        // A writer stops in the middle of its write, holding the writers' lock.
        const QString file = path(QStringLiteral("stalled.ini"));
        QVERIFY(writeBytes(file, "[General]\r\nStartup=0\r\n"));
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        const QByteArray target = QFile::encodeName(file);
        // fork and execv start the binary in --stalled-writer mode as a direct child, so waitpid
        // can see it stop.
        const pid_t writer = ::fork();
        if (writer == 0) {
            const char* argv[] = {self.constData(), "--stalled-writer", target.constData(), nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        QVERIFY(writer > 0);
        int status = 0;
        // WUNTRACED makes waitpid return when the child stops on its own SIGSTOP, in the middle of
        // its write.
        QCOMPARE(::waitpid(writer, &status, WUNTRACED), writer);
        const bool stopped = WIFSTOPPED(status);
        // On every way out: SIGKILL, then SIGCONT, then reaping, so no child outlives the test.
        const auto release = qScopeGuard([&] {
            ::kill(writer, SIGKILL);
            ::kill(writer, SIGCONT);
            ::waitpid(writer, nullptr, 0);
        });
        QVERIFY(stopped);

        // Readers in other programs still see the last complete file, while it stays stopped.
        QProcess reader;
        reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reader"), file});
        QVERIFY(reader.waitForFinished(60000));
        // The other process sees Startup=0, the file as it was before the stopped write.
        QCOMPARE(reader.readAllStandardOutput(), QByteArray("0"));
        QCOMPARE(readKey(file, u"General"_s, u"Startup"_s), u"0"_s);
        QCOMPARE(::waitpid(writer, &status, WNOHANG), 0); // still there, still stopped

        // Let it go: its write completes.
        ::kill(writer, SIGCONT);
        QCOMPARE(::waitpid(writer, &status, 0), writer);
        QVERIFY(WIFEXITED(status));
        // After SIGCONT the write finishes, and the new value is read.
        QCOMPARE(readKey(file, u"General"_s, u"Startup"_s), u"1"_s);
    }

    // Two writers keep the lock busy for seconds, handing it over all the time: a third one
    // gets its turn among them, or goes ahead without the lock once its wait is up; either
    // way nobody loses a key.
    void busyLockIsWaitedFor()
    {
        const QString file = path(u"busy.ini"_s);
        QVERIFY(writeBytes(file, "[General]\r\nStartup=0\r\n"));
        // 40 writes of 50 ms each keep each busy writer going for about two seconds.
        const int count = 40;
        QList<QProcess*> busy;
        for (const QString& prefix : {u"a"_s, u"b"_s}) {
            auto* p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(),
                     {u"--busy-writer"_s, file, prefix, QString::number(count)});
            busy << p;
        }
        const auto cleanup = qScopeGuard([&] {
            for (QProcess* p : busy) {
                p->kill();
                p->waitForFinished();
            }
            qDeleteAll(busy);
        });
        // Waits until a busy writer has written, so the lock is really in use when the third
        // writer starts.
        QTRY_COMPARE_WITH_TIMEOUT(readKey(file, u"Busy"_s, u"a0"_s), u"1"_s, 30000);

        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {u"--writer"_s, file, u"mine"_s, u"1"_s});
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitCode(), 0);
        for (QProcess* p : busy) {
            // The writer waited for them: they may be done already.
            QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(60000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        // The third writer writes one key, mine0, and index 0 lands in [Download].
        QCOMPARE(readKey(file, u"Download"_s, u"mine0"_s), u"minev0"_s);
        // Every key of both busy writers is still there.
        for (int i = 0; i < count; ++i) {
            QCOMPARE(readKey(file, u"Busy"_s, u"a"_s + QString::number(i)), u"1"_s);
            QCOMPARE(readKey(file, u"Busy"_s, u"b"_s + QString::number(i)), u"1"_s);
        }
    }

    // A writer that holds the lock stops after it has read the file, for longer than the
    // others wait: they go ahead without the lock. Resumed, it finds the file changed since it
    // read it and applies its change to the file they left, so nobody's key is lost.
    void stoppedHolderLosesNoKey()
    {
        const QString file = path(u"held.ini"_s);
        QVERIFY(writeBytes(file, "[General]\r\nStartup=0\r\n"));
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        const QByteArray target = QFile::encodeName(file);
        const pid_t holder = ::fork();
        if (holder == 0) {
            const char* argv[] = {self.constData(), "--stalled-writer", target.constData(), nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        QVERIFY(holder > 0);
        int status = 0;
        // Returns once the holder has stopped inside its write.
        QCOMPARE(::waitpid(holder, &status, WUNTRACED), holder);
        const bool stopped = WIFSTOPPED(status);
        const auto release = qScopeGuard([&] {
            ::kill(holder, SIGKILL);
            ::kill(holder, SIGCONT);
            ::waitpid(holder, nullptr, 0);
        });
        QVERIFY(stopped);

        // Two writers at once while it stays stopped: one of many keys, one of a single key.
        const QList<std::pair<QString, int>> writers{{u"many"_s, 40}, {u"one"_s, 1}};
        QList<QProcess*> children;
        const auto cleanup = qScopeGuard([&] {
            for (QProcess* p : children) {
                p->kill();
                p->waitForFinished();
            }
            qDeleteAll(children);
        });
        for (const auto& [prefix, count] : writers) {
            children << new QProcess(this);
            children.back()->start(QCoreApplication::applicationFilePath(),
                                   {u"--writer"_s, file, prefix, QString::number(count)});
        }
        for (QProcess* p : children) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(::waitpid(holder, &status, WNOHANG), 0); // still stopped, its copy half written

        // Resumed, it ends its write, however it goes about it, within a bound far above it.
        ::kill(holder, SIGCONT);
        // Polls instead of blocking, so a holder that never ends fails the test after 30 s instead
        // of hanging it.
        QElapsedTimer clock;
        clock.start();
        pid_t ended = 0;
        while ((ended = ::waitpid(holder, &status, WNOHANG)) == 0 && clock.elapsed() < 30000)
            QThread::msleep(10);
        QCOMPARE(ended, holder);
        QVERIFY(WIFEXITED(status));
        // The holder's own Startup=1 has landed, and so has every key the others wrote while it
        // was stopped.
        QCOMPARE(readKey(file, u"General"_s, u"Startup"_s), u"1"_s);
        for (const auto& [prefix, count] : writers) {
            for (int i = 0; i < count; ++i) {
                const QString section = (i % 2) ? u"General"_s : u"Download"_s;
                QCOMPARE(readKey(file, section, prefix + QString::number(i)),
                         prefix + u'v' + QString::number(i));
            }
        }
    }

    void writeCreatesFileAndRefusesBadInput()
    {
        const QString file = path(QStringLiteral("new.ini"));
        // A missing file is created holding the section and the key, é as 0xE9, with CR LF line
        // ends.
        QVERIFY(writePrivateProfileString(QStringLiteral("General"), QStringLiteral("Visibilité"),
                                          QStringLiteral("90"), file));
        QCOMPARE(readBytes(file), QByteArray("[General]\r\nVisibilit\xe9=90\r\n"));
        // An empty section, a blank key and a path inside a folder that does not exist are each
        // refused.
        QVERIFY(!writePrivateProfileString(QString(), QStringLiteral("k"), QStringLiteral("v"), file));
        QVERIFY(
            !writePrivateProfileString(QStringLiteral("S"), QStringLiteral("  "), QStringLiteral("v"), file));
        QVERIFY(!writePrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"),
                                           path(QStringLiteral("no/such/folder.ini"))));
        // Only the data file and the hidden lock remain: no temporary is left behind.
        QVERIFY(QFile::exists(path(QStringLiteral(".new.ini.lock"))));
        QVERIFY(!QFile::exists(path(QStringLiteral(".new.ini.tmp"))));
    }

    void linkedFileStaysALink()
    {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(u"real.ini"_s);
        QVERIFY(writeBytes(target, "[A]\r\nx=1\r\n"));
        const QString link = path(u"link.ini"_s);
        // The data file is a symbolic link into another folder.
        QVERIFY(QFile::link(target, link));
        QVERIFY(writePrivateProfileString(u"A"_s, u"x"_s, u"2"_s, link));
        // The write goes through to the link's target and leaves the link in place.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(target), QByteArray("[A]\r\nx=2\r\n"));
    }

    void plantedTemporaryLinkIsNotFollowed()
    {
        const QString file = path(QStringLiteral("linked.ini"));
        const QString victim = path(QStringLiteral("victim"));
        QVERIFY(writeBytes(victim, "keep me"));
        // A link already sits at the temporary name .linked.ini.tmp, pointing at another file.
        QVERIFY(QFile::link(victim, path(QStringLiteral(".linked.ini.tmp"))));
        QVERIFY(
            writePrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), file));
        // The file the link points to keeps its bytes, and the data file gets the write.
        QCOMPARE(readBytes(victim), QByteArray("keep me"));
        QCOMPARE(readBytes(file), QByteArray("[S]\r\nk=v\r\n"));
    }

    // Random files made of the pieces people write: a write changes one key and leaves every
    // other line and every other key's value as it was.
    void randomFilesKeepEverythingElse()
    {
        // The pieces include broken headers ("[Ping", "[]"), commented keys, duplicates in other
        // case, Windows-1252 bytes and odd spacing.
        const QList<QByteArray> pieces{"[General]",
                                       "[ general ]",
                                       "[PING]",
                                       "[Ping",
                                       "[]",
                                       "; comment",
                                       ";Startup=9",
                                       "",
                                       "   ",
                                       "Startup=1",
                                       " startup = 2 ",
                                       "OS=\"Windows XP\"",
                                       "Visibilit\xe9=80",
                                       "VISIBILIT\xc9 = 70",
                                       "Adresse=h\xf4te",
                                       "junk line",
                                       "=orphan",
                                       "Key=a=b",
                                       "x=\x81\x9d\xff",
                                       "Startup=",
                                       "\tTab\t=\tv"};
        const QStringList sections{u"General"_s, u"Ping"_s, u"News"_s};
        const QStringList keys{u"Startup"_s, u"Visibilité"_s, u"Adresse"_s, u"OS"_s,
                               u"Key"_s,     u"x"_s,          u"New"_s};
        const QString file = path(u"random.ini"_s);
        // A fixed seed builds the same 120 files on every run, so a failure repeats.
        QRandomGenerator rng(20261212);
        for (int round = 0; round < 120; ++round) {
            QByteArray before;
            // Up to 11 pieces, so empty files come up too.
            const int count = int(rng.bounded(12));
            for (int i = 0; i < count; ++i) {
                before += pieces.at(rng.bounded(int(pieces.size())));
                // A line end always goes between pieces, and after the last one only sometimes. CR
                // LF comes twice as often as LF.
                if (i + 1 < count || rng.bounded(2))
                    before += rng.bounded(3) ? "\r\n" : "\n";
            }
            QVERIFY(writeBytes(file, before));
            const QString section = sections.at(rng.bounded(int(sections.size())));
            const QString key = keys.at(rng.bounded(int(keys.size())));
            // Every section/key pair is read before the write, as a reader would see it.
            QHash<QString, QString> others;
            for (const QString& s : sections)
                for (const QString& k : keys)
                    others.insert(s + u'/' + k, readKey(file, s, k));

            // écrit contains é, so the value goes through Windows-1252.
            QVERIFY(writePrivateProfileString(section, key, u"écrit"_s, file));
            const QByteArray after = readBytes(file);
            QCOMPARE(readKey(file, section, key), u"écrit"_s);
            for (const QString& s : sections)
                for (const QString& k : keys)
                    if (s.compare(section, Qt::CaseInsensitive) != 0 || k != key)
                        QCOMPARE(readKey(file, s, k), others.value(s + u'/' + k));

            // The old lines, line ends aside, are still there in order, but for the one replaced.
            auto lines = [](const QByteArray& b) {
                QList<QByteArray> out = b.split('\n');
                for (QByteArray& l : out)
                    if (l.endsWith('\r'))
                        l.chop(1);
                return out;
            };
            const QList<QByteArray> oldLines = lines(before);
            const QList<QByteArray> newLines = lines(after);
            // Longest common subsequence of the two line lists.
            QList<QList<int>> lcs(oldLines.size() + 1, QList<int>(newLines.size() + 1, 0));
            for (qsizetype i = 1; i <= oldLines.size(); ++i)
                for (qsizetype k = 1; k <= newLines.size(); ++k)
                    lcs[i][k] = oldLines.at(i - 1) == newLines.at(k - 1) ? lcs[i - 1][k - 1] + 1
                                                                         : qMax(lcs[i - 1][k], lcs[i][k - 1]);
            // Old lines not found in order in the new file; at most one is allowed, the replaced
            // key's line.
            const qsizetype missing = oldLines.size() - lcs[oldLines.size()][newLines.size()];
            // On failure the input is printed in hex, so the case can be rebuilt.
            QVERIFY2(missing <= 1, before.toHex().constData());
        }
    }

    // Writers at once, under the lock, or all without it once their wait for a lock that
    // another process keeps is up: they then take turns among themselves.
    void concurrentWritersLoseNoKey_data()
    {
        QTest::addColumn<bool>("lockKept");
        // In the first row the lock is free. In the second this process holds it, so the writers
        // must give up waiting for it.
        QTest::newRow("under the lock") << false;
        QTest::newRow("lock kept elsewhere") << true;
    }
    void concurrentWritersLoseNoKey()
    {
        QFETCH(bool, lockKept);
        const QString file = path(lockKept ? u"shared-kept.ini"_s : u"shared.ini"_s);
        QVERIFY(writeBytes(file, "[General]\r\nStartup=0\r\n[Download]\r\nConnexion=ADSL 512 K\r\n"));
        // Opens the lock file by its expected name. flock with LOCK_NB then takes it exclusively
        // without waiting, and UniqueFd holds it until the test ends.
        platform::UniqueFd kept(lockKept
                                    ? ::open(QFile::encodeName(path(u".shared-kept.ini.lock"_s)).constData(),
                                             O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                                    : -1);
        if (lockKept)
            QCOMPARE(::flock(kept.get(), LOCK_EX | LOCK_NB), 0);
        // Six writers of 40 keys each make 240 keys, and every one is checked afterwards.
        const int writers = 6;
        const int keys = 40;
        QList<QProcess*> children;
        for (int w = 0; w < writers; ++w) {
            auto* p = new QProcess(this);
            p->start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--writer"), file, QStringLiteral("w%1_").arg(w), QString::number(keys)});
            children << p;
        }
        for (QProcess* p : children) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        qDeleteAll(children);
        for (int w = 0; w < writers; ++w) {
            for (int i = 0; i < keys; ++i) {
                const QString prefix = QStringLiteral("w%1_").arg(w);
                const QString section = (i % 2) ? QStringLiteral("General") : QStringLiteral("Download");
                QCOMPARE(readKey(file, section, prefix + QString::number(i)),
                         prefix + u'v' + QString::number(i));
            }
        }
        // The keys that were there before the writers are still there.
        QCOMPARE(readKey(file, QStringLiteral("General"), QStringLiteral("Startup")), QStringLiteral("0"));
        QCOMPARE(readKey(file, QStringLiteral("Download"), QStringLiteral("Connexion")),
                 QStringLiteral("ADSL 512 K"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument picks a child mode before QTest runs. The size checks cover the arguments
    // each mode reads.
    if (args.size() >= 5 && args.at(1) == u"--writer")
        return writerMain(args);
    if (args.size() >= 5 && args.at(1) == u"--busy-writer")
        return busyWriterMain(args);
    if (args.size() >= 3 && args.at(1) == u"--stalled-writer")
        return stalledWriterMain(args);
    if (args.size() >= 3 && args.at(1) == u"--reader")
        return readerMain(args);
    TestProfileString test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_profilestring.moc"
