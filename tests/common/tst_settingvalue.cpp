/*
 * Checks settingToInt, which accepts surrounding blanks, a sign, a point or comma as the decimal
 * mark, and an exponent. It rounds halves to the even neighbour and fails on empty text, words,
 * trailing text, hex, infinity, or anything outside the qint32 range. Each toInt row also checks
 * settingIntOr, which gives the fallback on failure, and settingIsOne, which is true only for a
 * converted 1. settingVisibility returns the value when it falls in 0 to 255 and otherwise 90.
 */
#include "common/SettingValue.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

class TestSettingValue : public QObject
{
    Q_OBJECT

private slots:
    void toInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << u"90"_s << true << 90;
        QTest::newRow("blanks") << u"  1 \t"_s << true << 1;
        QTest::newRow("plus") << u"+7"_s << true << 7;
        QTest::newRow("minus") << u"-3"_s << true << -3;
        // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
        QTest::newRow("half down to even") << u"2.5"_s << true << 2;
        QTest::newRow("half up to even") << u"3.5"_s << true << 4;
        // A comma is read as the decimal mark, so "0,5" is 0.5 and rounds to 0, while "1,5" rounds
        // to 2.
        QTest::newRow("comma") << u"0,5"_s << true << 0;
        QTest::newRow("one and a half") << u"1,5"_s << true << 2;
        QTest::newRow("negative half") << u"-2.5"_s << true << -2;
        QTest::newRow("near one") << u"1.4"_s << true << 1;
        // ".6" rounds to 1, so settingIsOne is also true for it.
        QTest::newRow("leading point") << u".6"_s << true << 1;
        QTest::newRow("exponent") << u"1E2"_s << true << 100;
        QTest::newRow("largest") << u"2147483647"_s << true << 2147483647;
        QTest::newRow("smallest") << u"-2147483648"_s << true << int(-2147483648LL);
        // One above the qint32 maximum does not convert.
        QTest::newRow("too large") << u"2147483648"_s << false << 0;
        QTest::newRow("empty") << QString() << false << 0;
        QTest::newRow("blank") << u"   "_s << false << 0;
        QTest::newRow("word") << u"oui"_s << false << 0;
        QTest::newRow("trailing text") << u"1x"_s << false << 0;
        QTest::newRow("two numbers") << u"1 2"_s << false << 0;
        QTest::newRow("sign alone") << u"-"_s << false << 0;
        QTest::newRow("point alone") << u"."_s << false << 0;
        QTest::newRow("hex not taken") << u"&H10"_s << false << 0;
        QTest::newRow("infinity") << u"inf"_s << false << 0;
        QTest::newRow("huge exponent") << u"1e999"_s << false << 0;
    }
    void toInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, converts);
        QFETCH(int, value);
        const std::optional<qint32> got = settingToInt(text);
        QCOMPARE(got.has_value(), converts);
        if (converts)
            QCOMPARE(*got, value);
        // A failed conversion gives the fallback -99.
        QCOMPARE(settingIntOr(text, -99), converts ? value : -99);
        // True only when the text converts to exactly 1, so "1,5" (which becomes 2) gives false.
        QCOMPARE(settingIsOne(text), converts && value == 1);
    }

    void visibility_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent");
        QTest::newRow("stored") << u"75"_s << 75;
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("top of byte") << u"255"_s << 255;
        // 255.5 rounds to 256, which is above the byte range, so the default 90 is returned.
        QTest::newRow("rounds out of range") << u"255.5"_s << 90;
        QTest::newRow("above byte") << u"256"_s << 90;
        QTest::newRow("negative") << u"-1"_s << 90;
        QTest::newRow("missing") << QString() << 90;
        QTest::newRow("not a number") << u"beaucoup"_s << 90;
        // 50.5 rounds down to the even 50, which is within range and kept.
        QTest::newRow("half to even") << u"50.5"_s << 50;
    }
    void visibility()
    {
        QFETCH(QString, text);
        QFETCH(int, percent);
        QCOMPARE(int(settingVisibility(text)), percent);
    }
};

QTEST_GUILESS_MAIN(TestSettingValue)
#include "tst_settingvalue.moc"
