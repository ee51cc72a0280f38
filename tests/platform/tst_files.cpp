#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

class TestFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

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
        touch(u"Config.INI"_s);
        touch(u"config.ini"_s);
        touch(u"Update.EXE"_s);
        QVERIFY(QDir(m_dir.path()).mkpath(u"Test/DL"_s));
        touch(u"Test/DL/Data.bin"_s);
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<unsigned>("allowed");
        QTest::addColumn<bool>("expected");
        const unsigned normal = AttrNormal | AttrReadOnly;
        QTest::newRow("plain file") << u"pc.dat"_s << normal << true;
        QTest::newRow("missing") << u"absent"_s << normal << false;
        QTest::newRow("hidden unseen") << u".hidden"_s << normal << false;
        QTest::newRow("hidden allowed") << u".hidden"_s << (normal | AttrHidden) << true;
        QTest::newRow("folder unseen") << u"Test"_s << normal << false;
        QTest::newRow("folder allowed") << u"Test"_s << (normal | AttrDirectory) << true;
        QTest::newRow("empty path") << QString() << normal << false;
    }
    void fileExists()
    {
        QFETCH(QString, name);
        QFETCH(unsigned, allowed);
        QFETCH(bool, expected);
        QCOMPARE(platform::fileExists(name.isEmpty() ? name : m_dir.filePath(name), allowed), expected);
    }

    void readOnlyIsNotWritableByUs()
    {
        if (::geteuid() == 0)
            QSKIP("every file is writable for root");
        const QString path = m_dir.filePath(u"ro.txt"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        QVERIFY(!platform::fileExists(path, AttrNormal));
        QVERIFY(platform::fileExists(path, AttrNormal | AttrReadOnly));
    }

    void findNameNoCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact spelling wins") << u"config.ini"_s << u"config.ini"_s;
        QTest::newRow("other spelling") << u"update.exe"_s << u"Update.EXE"_s;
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
        QTest::newRow("backslashes, other case") << u"\\test\\dl\\data.BIN"_s << u"Test/DL/Data.bin"_s;
        QTest::newRow("new file in existing folder") << u"test\\dl\\new.html"_s << u"Test/DL/new.html"_s;
        QTest::newRow("plain name") << u"pc.dat"_s << u"pc.dat"_s;
        QTest::newRow("slashes too") << u"/TEST/dl/"_s << u"Test/DL"_s;
    }
    void joinPath()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QCOMPARE(platform::joinPath(m_dir.path() + u'/', relative), m_dir.path() + u'/' + expected);
    }

    void programFolderFollowsEnvironment()
    {
        const QByteArray saved = qgetenv("NORVANE_PROGRAM_DIR");
        qputenv("NORVANE_PROGRAM_DIR", QFile::encodeName(m_dir.path() + u'/'));
        QCOMPARE(programFolder(), m_dir.path());
        qunsetenv("NORVANE_PROGRAM_DIR");
        QCOMPARE(programFolder(), QCoreApplication::applicationDirPath());
        qputenv("NORVANE_PROGRAM_DIR", saved);
    }

    void tempFolderEndsWithSeparator()
    {
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
        QCOMPARE(tempFolder(), m_dir.path() + u'/');
        qputenv("TMPDIR", saved);
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
