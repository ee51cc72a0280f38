/*
 * Checks the mapping from a version record (platform id, major, minor) to a code from 0 to 6, and
 * from a code to a display name. Combinations that are not matched give code 0, and code 0 or an
 * unknown code gives the name "Windows 32". On this platform GetOSVersion reports 0.
 */
#include "common/OS.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

class TestOS : public QObject
{
    Q_OBJECT

private slots:
    void versionCode_data()
    {
        QTest::addColumn<uint>("platform");
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("failed call") << 0u << 0u << 0u << 0 << u"Windows 32"_s;
        // Platform 1 with minor 0, 10 or 90 gives codes 1, 2 and 3.
        QTest::newRow("Windows 95") << 1u << 4u << 0u << 1 << u"Windows 95"_s;
        QTest::newRow("Windows 98 SE") << 1u << 4u << 10u << 2 << u"Windows 98"_s;
        QTest::newRow("Windows ME") << 1u << 4u << 90u << 3 << u"Windows ME"_s;
        QTest::newRow("9x, other minor") << 1u << 4u << 3u << 0 << u"Windows 32"_s;
        // For platform 1 only the minor decides, so major 9 with minor 10 still gives code 2.
        QTest::newRow("9x ignores major") << 1u << 9u << 10u << 2 << u"Windows 98"_s;
        QTest::newRow("NT 3.51") << 2u << 3u << 51u << 4 << u"Windows NT"_s;
        QTest::newRow("NT 4.0") << 2u << 4u << 0u << 4 << u"Windows NT"_s;
        QTest::newRow("Windows 2000") << 2u << 5u << 0u << 5 << u"Windows 2000"_s;
        QTest::newRow("Windows XP") << 2u << 5u << 1u << 6 << u"Windows XP"_s;
        // Platform 2 with major 5 only matches minors 0 and 1, so 5.2 gives 0.
        QTest::newRow("5.2 is not XP") << 2u << 5u << 2u << 0 << u"Windows 32"_s;
        QTest::newRow("Vista") << 2u << 6u << 0u << 0 << u"Windows 32"_s;
        QTest::newRow("10") << 2u << 10u << 0u << 0 << u"Windows 32"_s;
        // The major 0x80000000 is read as a negative signed number, which falls below 5 and lands
        // on the NT code 4.
        QTest::newRow("major compared signed") << 2u << 0x80000000u << 0u << 4 << u"Windows NT"_s;
        QTest::newRow("platform 3") << 3u << 5u << 1u << 0 << u"Windows 32"_s;
    }
    void versionCode()
    {
        QFETCH(uint, platform);
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(int, code);
        QFETCH(QString, name);
        platform::VersionRecord r;
        r.platformId = platform;
        r.majorVersion = major;
        r.minorVersion = minor;
        QCOMPARE(osVersionCode(r), code);
        QCOMPARE(osVersionName(code), name);
    }

    void linuxIsWindows32()
    {
        QCOMPARE(GetOSVersion(), 0);
        QCOMPARE(osVersionName(GetOSVersion()), u"Windows 32"_s);
        // Code 7 is outside the known codes and gives the default name.
        QCOMPARE(osVersionName(7), u"Windows 32"_s);
    }
};

QTEST_GUILESS_MAIN(TestOS)
#include "tst_os.moc"
