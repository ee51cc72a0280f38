/*
 * Tests how ccConfig loads and saves pc.dat, a record of six little-endian 32-bit integers
 * followed by a 50-byte address field, 74 bytes in all. Every slot uses the one temporary folder
 * of the test object, and init removes pc.dat before each, so no slot sees a file left by another.
 * The slots check the defaults when no whole record can be read, round trips of the values and the
 * address, that bytes past the record survive a save, and that a failed save leaves what was
 * there.
 */
#include "common/ccConfig.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

namespace
{

QByteArray le(qint32 v)
{
    // Four zero bytes filled low byte first, so 240 becomes f0 00 00 00.
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

QByteArray record(qint32 tMin, qint32 tMax, qint32 nb, qint32 delay, qint32 x, qint32 y, const QByteArray& ip)
{
    // 6 × 4 = 24 bytes of integers plus an address padded with spaces, or cut, to exactly 50
    // bytes: 74 bytes, the layout the loader expects.
    return le(tMin) + le(tMax) + le(nb) + le(delay) + le(x) + le(y) + ip.leftJustified(50, ' ', true);
}

} // namespace

class TestCcConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString pcDat() const { return m_dir.filePath(u"pc.dat"_s); }

    QByteArray readBytes() const { return testsupport::readBytes(pcDat()); }
    bool writeBytes(const QByteArray& b) const { return testsupport::writeBytes(pcDat(), b); }

private slots:
    // Runs before every slot. Without it a file saved by one slot would be loaded by the next.
    void init() { QFile::remove(pcDat()); }

    void defaultsWithoutFile()
    {
        ccConfig c(m_dir.path()); // no trailing separator: one is added
        c.LoadParams();
        QCOMPARE(QList<qint32>({c.tMin, c.tMax, c.NbPing, c.Delay, c.x(), c.y()}),
                 QList<qint32>({0, 240, 200, 100, 0, 0}));
        QCOMPARE(c.lastIP, QString());
        QVERIFY(c.SaveParams());
        const QByteArray bytes = readBytes();
        // Only the first 74 bytes are compared below; the save writes 128 in all.
        QCOMPARE(bytes.size(), 128);
        QCOMPARE(bytes.left(74), QByteArray::fromHex("00000000f0000000c80000006400000000000000"
                                                     "00000000") +
                                     QByteArray(50, ' '));
    }

    void saveLoad_data()
    {
        QTest::addColumn<QString>("lastIP");
        QTest::addColumn<QByteArray>("storedIP");
        QTest::addColumn<QString>("loadedIP");
        QTest::newRow("address") << u"192.0.2.1"_s << QByteArray("192.0.2.1") << u"192.0.2.1"_s;
        // The spaces reach the file unchanged and are trimmed only when the address is read back.
        QTest::newRow("leading spaces stored, trimmed on load") << u"  h"_s << QByteArray("  h") << u"h"_s;
        QTest::newRow("60 characters cut to 50")
            << QString(60, u'a') << QByteArray(50, 'a') << QString(50, u'a');
        // Stored in Windows-1252, one byte per character, so ô is the single byte f4.
        QTest::newRow("Windows-1252") << u"hôte"_s << QByteArray("h\xf4te") << u"hôte"_s;
    }
    void saveLoad()
    {
        QFETCH(QString, lastIP);
        QFETCH(QByteArray, storedIP);
        QFETCH(QString, loadedIP);
        ccConfig c(m_dir.path() + u'/');
        c.tMin = -5;
        c.tMax = 1000;
        c.NbPing = 300;
        c.Delay = 2500;
        c.setX(0x01020304);
        c.setY(-1);
        c.lastIP = lastIP;
        QVERIFY(c.SaveParams());
        QCOMPARE(readBytes().left(74), record(-5, 1000, 300, 2500, 0x01020304, -1, storedIP));

        ccConfig d(m_dir.path());
        d.LoadParams();
        QCOMPARE(QList<qint32>({d.tMin, d.tMax, d.NbPing, d.Delay, d.x(), d.y()}),
                 QList<qint32>({-5, 1000, 300, 2500, 0x01020304, -1}));
        QCOMPARE(d.lastIP, loadedIP);
    }

    void fileLength_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("loadsRecord");
        QTest::addColumn<int>("sizeAfterSave");
        const QByteArray rec = record(1, 2, 3, 4, 5, 6, "ip");
        QTest::newRow("record only") << rec << true << 128;
        // 74-byte record plus a 300-byte tail gives 374; the save rewrites only the record.
        QTest::newRow("longer file keeps its tail") << rec + QByteArray(300, 'T') << true << 374;
        // One byte short of a whole record: nothing is read from it, and the save writes the
        // 128-byte form.
        QTest::newRow("short file gives defaults") << rec.left(73) << false << 128;
        QTest::newRow("empty file gives defaults") << QByteArray() << false << 128;
    }
    void fileLength()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, loadsRecord);
        QFETCH(int, sizeAfterSave);
        QVERIFY(writeBytes(before));
        ccConfig c(m_dir.path());
        // Set before loading so that the else branch can show a failed load leaves x and lastIP as
        // they were, while the four counts go back to their defaults.
        c.setX(9);
        c.lastIP = u"kept"_s;
        c.LoadParams();
        if (loadsRecord) {
            QCOMPARE(QList<qint32>({c.tMin, c.tMax, c.NbPing, c.Delay, c.x(), c.y()}),
                     QList<qint32>({1, 2, 3, 4, 5, 6}));
            QCOMPARE(c.lastIP, u"ip"_s);
        } else {
            QCOMPARE(QList<qint32>({c.tMin, c.tMax, c.NbPing, c.Delay, c.x()}),
                     QList<qint32>({0, 240, 200, 100, 9}));
            QCOMPARE(c.lastIP, u"kept"_s);
        }
        c.Delay = 77;
        QVERIFY(c.SaveParams());
        const QByteArray after = readBytes();
        QCOMPARE(after.size(), sizeAfterSave);
        // Delay is the fourth integer, so it sits at bytes 12 to 15.
        QCOMPARE(after.mid(12, 4), le(77));
        // Whatever followed the record before the save must follow it unchanged.
        if (before.size() > 74)
            QCOMPARE(after.mid(74), before.mid(74));
    }

    void failedSaveLeavesOldFile()
    {
        // A folder standing where the file is cannot be replaced: the save fails, nothing is lost.
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(u"pc.dat"_s));
        QFile inside(folder.filePath(u"pc.dat/keep"_s));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write("x");
        inside.close();
        ccConfig c(folder.path());
        QVERIFY(!c.SaveParams());
        QCOMPARE(QFileInfo(folder.filePath(u"pc.dat/keep"_s)).size(), 1);

        // A folder that does not exist: nothing is made.
        const QString missing = m_dir.filePath(u"missing-folder"_s);
        ccConfig bad(missing);
        // The folder is not created by a save.
        QVERIFY(!bad.SaveParams());
        QVERIFY(!QFileInfo::exists(missing));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    TestCcConfig test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ccconfig.moc"
