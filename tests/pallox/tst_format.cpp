// Texts of the connection list's cells: addresses, ports, states and process names.
#include "pallox/Formatage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

#include <cstring>
#include <unistd.h>

namespace
{

// A row field holding these bytes in memory order.
quint32 field(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3)
{
    // memcpy keeps the bytes in the order given, whatever the host's byte order. On a
    // little-endian host, field(192, 168, 0, 2) equals 0x0200A8C0.
    const unsigned char b[4] = {b0, b1, b2, b3};
    quint32 f;
    std::memcpy(&f, b, 4);
    return f;
}

} // namespace

class TestPalloxFormat : public QObject
{
    Q_OBJECT

private slots:
    void formateIP_data();
    void formateIP();
    void convertitPort_data();
    void convertitPort();
    void nomEtatTCP_data();
    void nomEtatTCP();
    void nomProcessus_data();
    void nomProcessus();
};

void TestPalloxFormat::formateIP_data()
{
    QTest::addColumn<quint32>("address");
    QTest::addColumn<QString>("text");
    // The text lists the bytes in memory order, b0.b1.b2.b3.
    QTest::newRow("private") << field(192, 168, 0, 2) << QStringLiteral("192.168.0.2");
    QTest::newRow("zero") << field(0, 0, 0, 0) << QStringLiteral("0.0.0.0");
    QTest::newRow("loopback") << field(127, 0, 0, 1) << QStringLiteral("127.0.0.1");
    QTest::newRow("network") << field(10, 0, 0, 0) << QStringLiteral("10.0.0.0");
    QTest::newRow("broadcast") << field(255, 255, 255, 255) << QStringLiteral("255.255.255.255");
    // Each byte is written in plain decimal, with no zero padding: 1 stays "1", not "001".
    QTest::newRow("no leading zeros") << field(1, 20, 3, 100) << QStringLiteral("1.20.3.100");
}

void TestPalloxFormat::formateIP()
{
    QFETCH(quint32, address);
    QFETCH(QString, text);
    QCOMPARE(FormateIP(address), text);
}

void TestPalloxFormat::convertitPort_data()
{
    QTest::addColumn<quint32>("port");
    QTest::addColumn<quint16>("number");
    // The port sits in the first two bytes, high byte first. 0x00 0x50 gives 80, 0x80 0x01 gives
    // 32769 (0x8001), and 0x81 0x00 gives 33024.
    QTest::newRow("80") << field(0x00, 0x50, 0, 0) << quint16(80);
    QTest::newRow("32769") << field(0x80, 0x01, 0, 0) << quint16(32769);
    QTest::newRow("33024") << field(0x81, 0x00, 0, 0) << quint16(33024);
    QTest::newRow("65535") << field(0xFF, 0xFF, 0, 0) << quint16(65535);
    QTest::newRow("0") << field(0x00, 0x00, 0, 0) << quint16(0);
    // Bytes 2 and 3 are ignored: 0x04 0x01 gives 0x0401, which is 1025, whatever follows.
    QTest::newRow("upper bytes ignored") << field(0x04, 0x01, 0xAB, 0xCD) << quint16(1025);
}

void TestPalloxFormat::convertitPort()
{
    QFETCH(quint32, port);
    QFETCH(quint16, number);
    QCOMPARE(ConvertitPort(port), number);
}

void TestPalloxFormat::nomEtatTCP_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    const char* names[] = {"CLOSED",    "LISTEN",     "SYN_SENT", "SYN_RCVD", "ESTAB",     "FIN_WAIT1",
                           "FIN_WAIT2", "CLOSE_WAIT", "CLOSING",  "LAST_ACK", "TIME_WAIT", "DELETE_TCB"};
    // Codes 1 to 12 map to names[code - 1], so 1 is "CLOSED" and 12 is "DELETE_TCB". The rows
    // below show that 0, 13 and the largest value give an empty string.
    for (quint32 code = 1; code <= 12; ++code)
        QTest::addRow("%u", code) << code << QString::fromLatin1(names[code - 1]);
    QTest::newRow("0") << 0u << QString();
    QTest::newRow("13") << 13u << QString();
    QTest::newRow("max") << 0xFFFFFFFFu << QString();
}

void TestPalloxFormat::nomEtatTCP()
{
    QFETCH(quint32, code);
    QFETCH(QString, text);
    QCOMPARE(NomEtatTCP(code), text);
}

void TestPalloxFormat::nomProcessus_data()
{
    QTest::addColumn<quint32>("pid");
    QTest::addColumn<QString>("name");
    // Id 0 gives the French "inactive" label. Ids with no process give "Unknown". The test's own
    // id gives the file name of its executable.
    QTest::newRow("no process") << 0u << QStringLiteral("Processus inactif");
    QTest::newRow("unseen") << 0xFFFFFFFFu << QStringLiteral("Unknown");
    QTest::newRow("no such process") << 0xFFFFFFF0u << QStringLiteral("Unknown");
    QTest::newRow("self") << quint32(::getpid())
                          << QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void TestPalloxFormat::nomProcessus()
{
    QFETCH(quint32, pid);
    QFETCH(QString, name);
    QCOMPARE(NomProcessus(pid), name);
}

QTEST_GUILESS_MAIN(TestPalloxFormat)
#include "tst_format.moc"
