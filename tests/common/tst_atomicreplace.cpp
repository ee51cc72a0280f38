#include "common/ccConfig.h"
#include "common/Ini.h"
#include "platform/AtomicFile.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

// Both data files of the program folder, "config.ini" and "pc.dat", are replaced through one
// atomic replace: a writer killed in the middle of its write never costs the file.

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
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == u"--killed-write")
        return killedWriteMain(args.at(2), args.at(3));
    TestAtomicReplace test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_atomicreplace.moc"
