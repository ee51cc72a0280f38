// The read-only settings-tree view: the in-memory view tests rely on, and the system view.
#include "platform/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

// Tests for the settings-tree views. Two slots use the in-memory MemoryRegistry and two use the
// view returned by registry().
class TestRegistry : public QObject
{
    Q_OBJECT
private slots:
    void memoryViewMatchesWithoutCase();
    void memoryViewRefusesDeniedKeyAndLongValue();
    void systemViewAnswersOnlyTheProgramPath();
    void systemViewFindsAnInstalledProgram();
};

void TestRegistry::memoryViewMatchesWithoutCase()
{
    MemoryRegistry reg;
    // Stored under upper-case names and opened in lower case: key paths and value names match
    // without regard to case.
    reg.setValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\A\\B"), QStringLiteral("Path"),
                 registryText(QStringLiteral("/x")));
    const quint32 key = reg.openKey(HKEY_LOCAL_MACHINE, QStringLiteral("software\\a\\b"), KEY_ALL_ACCESS);
    QVERIFY(key != 0);
    quint32 type = 0;
    QByteArray data;
    QVERIFY(reg.queryValue(key, QStringLiteral("PATH"), type, data, 1024));
    QCOMPARE(type, REG_SZ);
    // REG_SZ data carries a trailing NUL, so "/x" gives 3 bytes.
    QCOMPARE(data, QByteArray("/x\0", 3));
    QVERIFY(!reg.queryValue(key, QStringLiteral("other"), type, data, 1024));
    reg.closeKey(key);
    // Closing the only open key brings the open count back to zero.
    QCOMPARE(reg.openKeys(), 0);
    // The same path under another root does not open: roots are kept apart.
    QCOMPARE(reg.openKey(HKEY_CURRENT_USER, QStringLiteral("software\\a\\b"), KEY_ALL_ACCESS), 0u);
    // registryDword stores the value little-endian, so 0x01020304 gives the bytes 04 03 02 01.
    QCOMPARE(registryDword(0x01020304).data, QByteArray("\x04\x03\x02\x01", 4));
}

void TestRegistry::memoryViewRefusesDeniedKeyAndLongValue()
{
    MemoryRegistry reg;
    reg.denyAccess(HKEY_LOCAL_MACHINE, QStringLiteral("K"));
    QCOMPARE(reg.openKey(HKEY_LOCAL_MACHINE, QStringLiteral("K"), KEY_ALL_ACCESS), 0u);
    reg.setValue(HKEY_LOCAL_MACHINE, QStringLiteral("L"), QStringLiteral("v"),
                 registryText(QString(1023, QLatin1Char('a'))));
    reg.setValue(HKEY_LOCAL_MACHINE, QStringLiteral("L"), QStringLiteral("w"),
                 registryText(QString(1024, QLatin1Char('a'))));
    const quint32 key = reg.openKey(HKEY_LOCAL_MACHINE, QStringLiteral("L"), KEY_ALL_ACCESS);
    quint32 type = 0;
    QByteArray data;
    QVERIFY(reg.queryValue(key, QStringLiteral("v"), type, data, 1024)); // 1023 + NUL fits
    // 1024 characters plus the NUL need 1025 bytes, one more than the 1024 allowed, so the query
    // fails.
    QVERIFY(!reg.queryValue(key, QStringLiteral("w"), type, data, 1024));
}

void TestRegistry::systemViewAnswersOnlyTheProgramPath()
{
    RegistryView& reg = registry();
    // Neither the sibling key nor the same path under HKEY_CURRENT_USER opens.
    QCOMPARE(reg.openKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                         KEY_ALL_ACCESS),
             0u);
    QCOMPARE(reg.openKey(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                         KEY_ALL_ACCESS),
             0u);
    const quint32 key = reg.openKey(
        HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), KEY_ALL_ACCESS);
    QVERIFY(key != 0);
    quint32 type = 0;
    QByteArray data;
    // The MSINFO key opens, but a value named MSINFO is not answered; only the program path value
    // is.
    QVERIFY(!reg.queryValue(key, QStringLiteral("MSINFO"), type, data, 1024));
    reg.closeKey(key);
}

void TestRegistry::systemViewFindsAnInstalledProgram()
{
    // A folder on PATH that holds only one of the known programs, as an executable stub.
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    // The stub takes the name of the last known program, and PATH is set to hold only its folder.
    const QString name = systemInfoPrograms().constLast();
    QFile stub(bin.filePath(name));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\n");
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    RegistryView& reg = registry();
    const quint32 key = reg.openKey(
        HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), KEY_ALL_ACCESS);
    quint32 type = 0;
    QByteArray data;
    const bool found = reg.queryValue(key, QStringLiteral("PATH"), type, data, 1024);
    reg.closeKey(key);

    QDir empty(bin.path());
    QVERIFY(empty.mkdir(QStringLiteral("empty")));
    qputenv("PATH", bin.filePath(QStringLiteral("empty")).toLocal8Bit());
    const quint32 key2 = reg.openKey(
        HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), KEY_ALL_ACCESS);
    const bool foundInEmpty = reg.queryValue(key2, QStringLiteral("PATH"), type, data, 1024);
    // PATH is restored before any check, so a failed QVERIFY, which returns at once, does not
    // leave the process with the test PATH.
    qputenv("PATH", oldPath);

    QVERIFY(found);
    QCOMPARE(type, REG_SZ);
    // The answer is the stub's full path in file-name encoding, followed by a NUL.
    QCOMPARE(data, QFile::encodeName(bin.filePath(name)) + QByteArray(1, '\0'));
    QVERIFY(!foundInEmpty);
}

// No window is needed here, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
