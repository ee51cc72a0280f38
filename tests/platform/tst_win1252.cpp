/*
 * Checks the Win1252 conversions three ways: table rows that must convert both ways and count as
 * fitting, rows whose characters have no byte and turn into '?', and a loop over all 256 byte
 * values that must come back unchanged after a decode and re-encode.
 */
#include "platform/Win1252.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;
using namespace platform;

class TestWin1252 : public QObject
{
    Q_OBJECT

private slots:
    void bothWays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << u"Startup=0"_s << QByteArray("Startup=0");
        QTest::newRow("latin-1 range")
            << u"Visibilité déjà ÿ"_s << QByteArray("Visibilit\xe9 d\xe9j\xe0 \xff");
        QTest::newRow("euro and quotes") << u"€ ‘’ “” …"_s << QByteArray("\x80 \x91\x92 \x93\x94 \x85");
        QTest::newRow("ligatures and carons")
            << u"Œœ Šš Žž Ÿ"_s << QByteArray("\x8c\x9c \x8a\x9a \x8e\x9e \x9f");
        // Bytes with no character of their own decode to the C1 control of the same value and
        // encode back to that byte.
        QTest::newRow("unassigned bytes as C1")
            << QString(QChar(0x81)) + QChar(0x9D) << QByteArray("\x81\x9d");
        QTest::newRow("NUL kept") << QString(QChar(0)) << QByteArray(1, '\0');
    }
    void bothWays()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toWin1252(text), bytes);
        QCOMPARE(fromWin1252(bytes), text);
        QVERIFY(fitsWin1252(text));
    }

    void unmappable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cjk") << u"a日b"_s << QByteArray("a?b");
        // Byte 0x80 already decodes to the euro sign, so the character U+0080 has no byte left and
        // becomes '?'.
        QTest::newRow("C1 with a 1252 meaning") << QString(QChar(0x80)) << QByteArray("?");
        // The surrogate pair is replaced by one '?', not two.
        QTest::newRow("astral is one character") << u"x😀y"_s << QByteArray("x?y");
    }
    void unmappable()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toWin1252(text), bytes);
        QVERIFY(!fitsWin1252(text));
    }

    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // Holds because every byte, unassigned ones included, decodes to a character that encodes
        // back to it.
        QCOMPARE(toWin1252(fromWin1252(all)), all);
    }
};

QTEST_GUILESS_MAIN(TestWin1252)
#include "tst_win1252.moc"
