/*
 * Checks the shipped config.ini under the source folder, first as raw bytes on disk and then key
 * by key as the Ini module reads it. initTestCase must run first: it fails if the file is absent
 * and hands the path to IniFichier, and every later IniLit call reads through that module-wide
 * file setting. The keys rows give the expected text for each key, or "#" where any value that
 * settingToInt can convert is accepted.
 */
#include "common/Ini.h"
#include "common/SettingValue.h"

#include <QFile>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

// The shipped "config.ini": every key the programs read, numbers where they convert.
class TestDistConfig : public QObject
{
    Q_OBJECT

    QString m_file;

private slots:
    void initTestCase()
    {
        // The path is built from the NORVANE_SOURCE_DIR environment variable, so if that variable
        // is unset the check runs against "/dist/config.ini" at the root and fails here.
        m_file = qEnvironmentVariable("NORVANE_SOURCE_DIR") + u"/dist/config.ini"_s;
        // The path is printed as the failure message, so a run from the wrong source folder shows
        // which file was looked for.
        QVERIFY2(QFile::exists(m_file), qPrintable(m_file));
        // Sets the file that every IniLit call in keys reads.
        IniFichier(m_file);
    }

    void bytesOnDisk()
    {
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The accented key must be stored as the single Latin-1 byte 0xE9 and not as UTF-8.
        QVERIFY(bytes.contains("Visibilit\xe9="));
        // Equal counts mean each LF is preceded by a CR, so the file has no lone LF line ends.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        // The last line must also end in CR LF.
        QVERIFY(bytes.endsWith("\r\n"));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "#" for any number
        QTest::newRow("first use runs the wizard") << u"General"_s << u"Startup"_s << u"0"_s;
        // A null expected value requires the key to be present and empty, because a missing key
        // reads back as "<absent>".
        QTest::newRow("OS") << u"General"_s << u"OS"_s << QString();
        QTest::newRow("Transparence") << u"General"_s << u"Transparence"_s << u"0"_s;
        QTest::newRow("Visibilité") << u"General"_s << u"Visibilité"_s << u"90"_s;
        QTest::newRow("IPfix") << u"General"_s << u"IPfix"_s << u"#"_s;
        QTest::newRow("Adresse") << u"Ping"_s << u"Adresse"_s << QString();
        QTest::newRow("Connexion") << u"Download"_s << u"Connexion"_s << u"ADSL 512 K"_s;
        QTest::newRow("Download Help") << u"Download"_s << u"Help"_s << u"1"_s;
        QTest::newRow("Download Startup") << u"Download"_s << u"Startup"_s << u"0"_s;
        QTest::newRow("DLmoy") << u"Download"_s << u"DLmoy"_s << QString();
        QTest::newRow("Unit1") << u"Download"_s << u"Unit1"_s << QString();
        QTest::newRow("DLmax") << u"Download"_s << u"DLmax"_s << QString();
        QTest::newRow("Unit2") << u"Download"_s << u"Unit2"_s << QString();
        QTest::newRow("DLmin") << u"Download"_s << u"DLmin"_s << QString();
        QTest::newRow("Unit3") << u"Download"_s << u"Unit3"_s << QString();
        QTest::newRow("Palloxs Help") << u"Palloxs"_s << u"Help"_s << u"1"_s;
        QTest::newRow("News Startup") << u"News"_s << u"Startup"_s << u"#"_s;
        QTest::newRow("Update Help") << u"Update"_s << u"Help"_s << u"1"_s;
    }
    void keys()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The "<absent>" default lets a missing key fail even against an empty expected value.
        const QString value = IniLit(section, key, u"<absent>"_s);
        // "#" rows accept any text that settingToInt converts, and the value is printed on
        // failure.
        if (expected == u"#")
            QVERIFY2(settingToInt(value).has_value(), qPrintable(value));
        else
            QCOMPARE(value, expected);
    }
};

QTEST_GUILESS_MAIN(TestDistConfig)
#include "tst_distconfig.moc"
