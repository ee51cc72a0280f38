/*
 * Exercises the Ini module: the errors raised before a file is set, the reading of values through
 * the CR LF marker, the default, and the 399-character cap, the exact bytes that writes produce,
 * the dropping of lone CR or LF, integer writes, the settings::All key table, and writes that fail
 * without an error. The current file name is process-wide module state. useBeforeIniFichier must
 * therefore run before anything else sets it, and init then points the module at a fresh
 * config.ini in a temporary folder before every other test.
 */
#include "common/Ini.h"
#include "support/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

namespace
{

using testsupport::readBytes;

} // namespace

class TestIni : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Reassigned and removed from disk by init before each test, so each test starts with no file.
    QString m_file;

private slots:
    // Runs first: the module state is never reset within a process.
    void useBeforeIniFichier()
    {
        // The string overload of IniEcrit takes its value as a modifiable variable and rewrites it
        // in place, as writeStoresMarker shows, so a named QString is needed here.
        QString value = u"x"_s;
        // Runs one call and requires an IniError with number 670, source "INIReadWrite" and the
        // given description. A call that returns normally fails the test.
        const auto expectError = [](auto&& call, const QString& description) {
            try {
                call();
                QFAIL("no error raised");
            } catch (const IniError& e) {
                QCOMPARE(e.number(), 670);
                QCOMPARE(e.source(), u"INIReadWrite"_s);
                QCOMPARE(e.description(), description);
            }
        };
        // With no file ever set, both the read and the write report the buffer-size message.
        expectError([] { IniLit(u"General"_s, u"Startup"_s, QString()); }, u"Erreur : taille buffer"_s);
        expectError([&] { IniEcrit(u"General"_s, u"Startup"_s, value); }, u"Erreur : taille buffer"_s);
        // Setting an empty name changes the error that later calls raise.
        IniFichier(QString());
        expectError([] { IniLit(u"General"_s, u"Startup"_s, QString()); }, u"Nom de fichier non indiqué"_s);
        // The integer overload of IniEcrit is checked against the same rule as the string one.
        expectError([] { IniEcrit(u"General"_s, u"Startup"_s, 1); }, u"Nom de fichier non indiqué"_s);
    }

    void init()
    {
        // The first test is skipped so that the module state stays unset for it.
        if (qstrcmp(QTest::currentTestFunction(), "useBeforeIniFichier") == 0)
            return;
        m_file = m_dir.filePath(u"config.ini"_s);
        QFile::remove(m_file);
        IniFichier(m_file);
    }

    void readBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("v=ADSL 512 K") << QString() << u"ADSL 512 K"_s;
        // Each exact "%%&&Chr(13)&&%%" marker read from the file becomes CR LF, so "a<marker>b"
        // reads back as "a\r\nb".
        QTest::newRow("marker to CR LF") << QByteArray("v=a%%&&Chr(13)&&%%b") << QString() << u"a\r\nb"_s;
        QTest::newRow("every marker")
            << QByteArray("v=%%&&Chr(13)&&%%%%&&Chr(13)&&%%") << QString() << u"\r\n\r\n"_s;
        // Only the exact spelling "Chr(13)" is converted, and a lowercase "chr" is returned
        // unchanged.
        QTest::newRow("marker is case-sensitive")
            << QByteArray("v=%%&&chr(13)&&%%") << QString() << u"%%&&chr(13)&&%%"_s;
        QTest::newRow("missing key gives default") << QByteArray("other=1") << u"90"_s << u"90"_s;
        // The default passes through the same marker conversion as a stored value.
        QTest::newRow("marker in default") << QByteArray() << u"x%%&&Chr(13)&&%%y"_s << u"x\r\ny"_s;
        // A key that is present but empty returns empty text and not the default.
        QTest::newRow("empty value beats default") << QByteArray("v=") << u"90"_s << QString();
        // A 450-character value is cut to its first 399 characters.
        QTest::newRow("450 characters read as 399")
            << "v=" + QByteArray(450, 'z') << QString() << QString(399, u'z');
    }
    void readBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is one section "[S]" holding the stored line, with CR LF line ends.
        f.write("[S]\r\n" + stored + "\r\n");
        f.close();
        QCOMPARE(IniLit(u"S"_s, u"v"_s, defaultValue), expected);
    }

    void writeStoresMarker_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("CR LF to marker")
            << u"a\r\nb"_s << u"a%%&&Chr(13)&&%%b"_s << QByteArray("v=a%%&&Chr(13)&&%%b");
        // The single space is written to the file as is, but the read below compares against
        // value.trimmed(), so it reads back empty.
        QTest::newRow("one space kept") << u" "_s << u" "_s << QByteArray("v= ");
        // The accented letters are written as Latin-1 bytes.
        QTest::newRow("accented") << u"Débit supérieur"_s << u"Débit supérieur"_s
                                  << QByteArray("v=D\xe9"
                                                "bit sup\xe9rieur");
    }
    void writeStoresMarker()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QFETCH(QByteArray, line);
        QString var = value;
        // IniEcrit replaces each CR LF in var with the marker, and the caller sees the rewritten
        // text.
        IniEcrit(u"S"_s, u"v"_s, var);
        QCOMPARE(var, written);
        // The whole file must be exactly the one section and the one key line.
        QCOMPARE(readBytes(m_file), "[S]\r\n" + line + "\r\n");
        // Reading back restores CR LF and returns the trimmed value.
        QCOMPARE(IniLit(u"S"_s, u"v"_s, QString()), value.trimmed());
    }

    void loneBreaksAddNoLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("readBack");
        // Ctrl+J typed into the address box reaches the key as a lone LF.
        QTest::newRow("LF plants a section")
            << u"h\n[Download]\nConnexion=x"_s << u"h[Download]Connexion=x"_s << u"h[Download]Connexion=x"_s;
        // A CR that is not followed by LF is dropped.
        QTest::newRow("lone CR") << u"a\rb"_s << u"ab"_s << u"ab"_s;
        // LF followed by CR is not a pair, so both are dropped: "a\n\rb" becomes "ab".
        QTest::newRow("LF CR is no pair") << u"a\n\rb"_s << u"ab"_s << u"ab"_s;
        // Only the middle CR LF becomes a marker, and the leading CR and trailing LF are removed.
        QTest::newRow("pair kept, lone ones dropped")
            << u"\ra\r\nb\n"_s << u"a%%&&Chr(13)&&%%b"_s << u"a\r\nb"_s;
    }
    void loneBreaksAddNoLine()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QFETCH(QString, readBack);
        const QByteArray before = "[Ping]\r\nAdresse=old\r\n[Download]\r\nConnexion=ADSL 512 K\r\n";
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        f.close();
        QString var = value;
        IniEcrit(u"Ping"_s, u"Adresse"_s, var);
        QCOMPARE(var, written);
        const QByteArray after = readBytes(m_file);
        // An unchanged LF count shows that the write added no line, so no injected section or key
        // reached the file.
        QCOMPARE(after.count('\n'), before.count('\n'));
        QCOMPARE(IniLit(u"Ping"_s, u"Adresse"_s, QString()), readBack);
        // The neighbouring key in the next section keeps its value.
        QCOMPARE(IniLit(u"Download"_s, u"Connexion"_s, QString()), u"ADSL 512 K"_s);
    }

    void writeNumber()
    {
        // The integer overload writes the decimal text of the number.
        IniEcrit(u"General"_s, u"Startup"_s, 0);
        QCOMPARE(IniLit(u"General"_s, u"Startup"_s, u"x"_s), u"0"_s);
        IniEcrit(u"General"_s, u"Startup"_s, -12);
        // A negative number is written with its sign, and the file holds only the one key.
        QCOMPARE(readBytes(m_file), QByteArray("[General]\r\nStartup=-12\r\n"));
    }

    // Every key the programs use, as the file spells it and with the default its readers
    // pass: a name changed in the table would change the file.
    void keyTable()
    {
        QStringList names;
        // Each entry is joined as "section|key|default" for a single list comparison.
        for (const IniKey& k : settings::All)
            names << k.section.toString() + u'|' + k.key.toString() + u'|' + k.defaultValue.toString();
        QCOMPARE(names, (QStringList{
                            u"General|Startup|"_s,
                            u"General|OS|"_s,
                            u"General|Transparence|0"_s,
                            u"General|Visibilité|90"_s,
                            u"General|IPfix|"_s,
                            u"Ping|Adresse|"_s,
                            u"Download|Connexion|"_s,
                            u"Download|Help|"_s,
                            u"Download|Startup|"_s,
                            u"Download|DLmoy|"_s,
                            u"Download|Unit1|"_s,
                            u"Download|DLmax|"_s,
                            u"Download|Unit2|"_s,
                            u"Download|DLmin|"_s,
                            u"Download|Unit3|"_s,
                            u"Palloxs|Help|"_s,
                            u"News|Startup|"_s,
                            u"Update|Help|"_s,
                        }));

        // For every key, the reader returns the table default on a missing file, and a write of
        // "v" produces exactly one section and one line that read back as "v".
        for (const IniKey& k : settings::All) {
            QFile::remove(m_file);
            QCOMPARE(IniLit(k), k.defaultValue.toString());
            IniEcrit(k, u"v"_s);
            // The file spells "Visibilité" with the Latin-1 byte 0xE9, and every other key is
            // plain ASCII.
            const QByteArray line = k.key == u"Visibilité" ? QByteArray("Visibilit\xe9") : k.key.toLatin1();
            QCOMPARE(readBytes(m_file), "[" + k.section.toLatin1() + "]\r\n" + line + "=v\r\n");
            QCOMPARE(IniLit(k), u"v"_s);
        }
    }

    void failedWriteIsSilent()
    {
        // The folder does not exist, so the file cannot be created.
        IniFichier(m_dir.filePath(u"no/such/folder/config.ini"_s));
        // The write raises no error even though nothing is stored.
        IniEcrit(u"General"_s, u"Startup"_s, u"1"_s);
        // The read then falls back to the default "d".
        QCOMPARE(IniLit(u"General"_s, u"Startup"_s, u"d"_s), u"d"_s);
    }
};

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
