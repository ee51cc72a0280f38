// The about box: version, transparency, the web site, and the system information lookup.
#include "common/Ini.h"
#include "DialogsTestKit.h"
#include "Norvane/frmAbout.h"
#include "platform/Registry.h"
#include "ui/Label.h"
#include "ui/Opacity.h"

#include <QApplication>
#include <QDir>

using namespace dialogstest;
using namespace platform;

namespace
{

// Key under HKEY_LOCAL_MACHINE that holds the value read by GetKeyValue. It also holds the PATH
// value that the System Info button looks up first.
const QString kMsinfo = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
// Second key, whose MSINFO value names a folder. The startSysInfo rows expect it to be queried
// only when the first key gives no PATH value at all.
const QString kLocation = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
// Exact text expected in the one message box shown when System Info cannot start anything.
const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");

// Installs a test view of the settings tree for the life of the object.
struct RegistryScope {
    // In-memory tree that the code under test reads through while the scope lives. Tests fill it,
    // deny access to keys, and count open keys and queries.
    MemoryRegistry view;
    RegistryScope() { setRegistry(&view); }
    // Uninstalls by passing nullptr, so no later test reaches this view after it is destroyed.
    ~RegistryScope() { setRegistry(nullptr); }
};

} // namespace

// Each slot with a _data twin runs once per data row, and init and cleanup run around every row.
class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadShowsVersionAndCaption();
    void transparency_data();
    void transparency();
    void okAndOneBox();
    void websiteOpensAndCloses_data();
    void websiteOpensAndCloses();
    void getKeyValue_data();
    void getKeyValue();
    void startSysInfo_data();
    void startSysInfo();

private:
    QString writeProgram(const QString& relative); // a script that leaves "started" beside it
    // Created anew in init and destroyed in cleanup, so each data row works on a Fixture of its
    // own.
    std::unique_ptr<Fixture> m_fx;
};

void TestAbout::init()
{
    m_fx = std::make_unique<Fixture>();
}

void TestAbout::cleanup()
{
    m_fx.reset();
}

// Makes the parent folder, writes a shell script that records its arguments in a file named
// started beside itself, makes it runnable by its owner and returns its full path. For example,
// "browser/web" leads to the file "browser/started".
QString TestAbout::writeProgram(const QString& relative)
{
    const QString path = m_fx->path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // echo "$@" writes the arguments followed by a newline, so a launch with no arguments leaves
    // exactly "\n".
    m_fx->folder.writeFile(relative, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started\"\n");
    // Without ExeOwner the script could not be launched and the started file would never appear.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TestAbout::loadShowsVersionAndCaption()
{
    // form returns the loaded instance, creating it if needed; okAndOneBox checks that a second
    // call gives the same pointer.
    frmAbout* about = ui::form<frmAbout>();
    QCOMPARE(about->caption(), QStringLiteral("About Norvane"));
    QCOMPARE(about->lblVersion->caption(), QStringLiteral("Version 0.11.0"));
    // The three numbers are joined with dots and no padding: 1, 5, 12 gives "Version 1.5.12".
    QCOMPARE(frmAbout::versionText(1, 5, 12), QStringLiteral("Version 1.5.12"));
    QCOMPARE(about->size(), QSize(450, 278));
    QVERIFY(!about->showInTaskbar());
    QCOMPARE(about->lblVersion->geometry(), QRect(144, 85, 307, 15));
    QCOMPARE(about->lbltxt2->geometry(), QRect(152, 176, 289, 41));
    QCOMPARE(about->Website->geometry(), QRect(0, 250, 140, 20));
    QCOMPARE(about->cmdOK->geometry(), QRect(144, 253, 85, 23));
    QCOMPARE(about->cmdSysInfo->geometry(), QRect(348, 253, 99, 23));
    QCOMPARE(about->cmdSysInfo->text(), QStringLiteral("&System Info..."));
    QVERIFY(about->cmdOK->isDefault());
    QVERIFY(about->lbltxt2->caption().startsWith(QStringLiteral("Norvane est en constante évolution")));
    savePicture(about, QStringLiteral("frmAbout"));
}

void TestAbout::transparency_data()
{
    // general is the body placed under [General], layered is whether the box must be a layered
    // window, and alpha is the alpha it must report.
    QTest::addColumn<QByteArray>("general");
    QTest::addColumn<bool>("layered");
    QTest::addColumn<int>("alpha");
    // The stored system plays no part here.
    QTest::newRow("translucent on Windows 98")
        << QByteArray("OS=Windows 98\r\nTransparence=1\r\nVisibilit\xE9=70\r\n") << true << 178;
    // The opaque and fallback rows still expect an alpha of 229, so layeredAlpha is expected to
    // give a value even when the box is not layered.
    QTest::newRow("opaque") << QByteArray("Transparence=0\r\n") << false << 229;
    QTest::newRow("keys missing") << QByteArray() << false << 229;
    // Text that is not a number must behave exactly like missing keys.
    QTest::newRow("not numbers") << QByteArray("Transparence=oui\r\nVisibilit\xE9=x\r\n") << false << 229;
}

void TestAbout::transparency()
{
    QFETCH(QByteArray, general);
    QFETCH(bool, layered);
    QFETCH(int, alpha);
    // The settings are written before the form is created, because the box's transparency must
    // already follow them when it loads.
    m_fx->writeIni("[General]\r\n" + general);
    frmAbout* about = ui::form<frmAbout>();
    QCOMPARE(ui::isLayered(about), layered);
    // A missing alpha becomes 0, which no row expects, so a missing alpha fails the comparison.
    QCOMPARE(int(ui::layeredAlpha(about).value_or(0)), alpha);
}

void TestAbout::okAndOneBox()
{
    frmAbout* about = ui::form<frmAbout>();
    about->show();
    QCOMPARE(ui::form<frmAbout>(), about);
    // Clicking OK must unload the box, not only hide it; both are checked below.
    QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    QVERIFY(!ui::isLoaded<frmAbout>());
    QVERIFY(!about->isVisible());
}

void TestAbout::websiteOpensAndCloses_data()
{
    QTest::addColumn<bool>("browser");
    QTest::newRow("with a browser") << true;
    QTest::newRow("no browser") << false;
}

void TestAbout::websiteOpensAndCloses()
{
    QFETCH(bool, browser);
    // Without a browser the path names a file that is never written, so the launch cannot succeed.
    const QString program =
        browser ? writeProgram(QStringLiteral("browser/web")) : m_fx->path(QStringLiteral("browser/none"));
    // The box must take its browser program from BROWSER and the site's host from
    // NORVANE_SITE_HOST.
    EnvSetting env("BROWSER", program);
    EnvSetting site("NORVANE_SITE_HOST", QStringLiteral("www.exemple.test"));
    frmAbout* about = ui::form<frmAbout>();
    about->show();
    QTest::mouseClick(about->Website, Qt::LeftButton, {}, about->Website->rect().center());
    // The box unloads on the click whether or not a browser could start.
    QVERIFY(!ui::isLoaded<frmAbout>());
    if (browser) {
        // QTRY polls, because the browser script runs as a separate process and writes its file
        // later.
        QTRY_VERIFY(QFile::exists(m_fx->path(QStringLiteral("browser/started"))));
        QTRY_COMPARE(m_fx->folder.readFile(QStringLiteral("browser/started")),
                     QByteArray("http://www.exemple.test\n"));
    }
    // No message box is expected even when no browser exists.
    QCOMPARE(m_fx->boxes.count(), 0);
}

void TestAbout::getKeyValue_data()
{
    QTest::addColumn<QString>("setup");
    // read is GetKeyValue's return value, and value is the out text afterwards; out starts as
    // "before".
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("value");
    QTest::newRow("text") << "sz" << true << "/usr/bin/infos";
    QTest::newRow("32-bit value") << "dword" << true << "5";
    // The largest DWORD must print as unsigned, 4294967295, not as -1.
    QTest::newRow("largest 32-bit value") << "dwordmax" << true << "4294967295";
    // A type other than text or DWORD counts as read but leaves out untouched.
    QTest::newRow("other type keeps the text given") << "binary" << true << "before";
    // Every failing row expects out to be emptied, not left as "before".
    QTest::newRow("no key") << "nokey" << false << "";
    QTest::newRow("no value") << "novalue" << false << "";
    QTest::newRow("key refused") << "denied" << false << "";
    // A 1024-character text must fail, like a missing key.
    QTest::newRow("value longer than the buffer") << "long" << false << "";
}

void TestAbout::getKeyValue()
{
    QFETCH(QString, setup);
    QFETCH(bool, read);
    QFETCH(QString, value);
    // Installed for this row only; the destructor removes it when the row ends.
    RegistryScope reg;
    const QString name = QStringLiteral("V");
    if (setup == QStringLiteral("sz"))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kMsinfo, name, registryText(QStringLiteral("/usr/bin/infos")));
    else if (setup == QStringLiteral("dword"))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kMsinfo, name, registryDword(5));
    else if (setup == QStringLiteral("dwordmax"))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kMsinfo, name, registryDword(0xFFFFFFFFu));
    else if (setup == QStringLiteral("binary"))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kMsinfo, name,
                          RegistryValue{REG_BINARY, QByteArray("\x01\x02", 2)});
    else if (setup == QStringLiteral("novalue"))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kMsinfo, QStringLiteral("other"), registryDword(1));
    else if (setup == QStringLiteral("denied"))
        reg.view.denyAccess(HKEY_LOCAL_MACHINE, kMsinfo);
    else if (setup == QStringLiteral("long"))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kMsinfo, name, registryText(QString(1024, QLatin1Char('a'))));
    frmAbout* about = ui::form<frmAbout>();
    QString out = QStringLiteral("before");
    QCOMPARE(about->GetKeyValue(HKEY_LOCAL_MACHINE, kMsinfo, name, out), read);
    QCOMPARE(out, value);
    // Each setup, including denied access and failed reads, must leave no key open.
    QCOMPARE(reg.view.openKeys(), 0); // every key opened was closed
}

void TestAbout::startSysInfo_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("starts");
    // locationQueries counts lookups of the MSINFO value name, which only the second key holds.
    QTest::addColumn<int>("locationQueries");
    QTest::newRow("PATH names a program") << "path" << true << 0;
    // A PATH naming a missing program must not be followed by a search in the location folder.
    QTest::newRow("PATH names nothing: no second try") << "pathmissing" << false << 0;
    QTest::newRow("PATH of another type") << "pathbinary" << false << 0;
    QTest::newRow("folder holding the program") << "folder" << true << 1;
    QTest::newRow("folder without the program") << "emptyfolder" << false << 1;
    QTest::newRow("nothing registered") << "none" << false << 0;
}

void TestAbout::startSysInfo()
{
    QFETCH(QString, setup);
    QFETCH(bool, starts);
    QFETCH(int, locationQueries);
    RegistryScope reg;
    const QString path = QStringLiteral("PATH");
    const QString folder = m_fx->path(QStringLiteral("outils"));
    QDir().mkpath(folder);
    if (setup == QStringLiteral("path"))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kMsinfo, path,
                          registryText(writeProgram(QStringLiteral("outils/infos"))));
    else if (setup == QStringLiteral("pathmissing"))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kMsinfo, path,
                          registryText(folder + QStringLiteral("/absent")));
    else if (setup == QStringLiteral("pathbinary"))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kMsinfo, path,
                          RegistryValue{REG_BINARY, QByteArray("/bin/true")});
    // Only the folder row puts a program named MSINFO32.EXE in the folder.
    if (setup == QStringLiteral("folder"))
        writeProgram(QStringLiteral("outils/MSINFO32.EXE"));
    // The location value is also written for every path row. A count of zero there therefore shows
    // that the second key was skipped, not that it was absent.
    if (setup == QStringLiteral("folder") || setup == QStringLiteral("emptyfolder") ||
        setup.startsWith(QStringLiteral("path")))
        reg.view.setValue(HKEY_LOCAL_MACHINE, kLocation, QStringLiteral("MSINFO"), registryText(folder));

    frmAbout* about = ui::form<frmAbout>();
    about->show();
    QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
    // The box is expected to query the location key exactly this many times.
    QCOMPARE(reg.view.queries(QStringLiteral("MSINFO")), locationQueries);
    QVERIFY(about->isVisible()); // the box stays open either way
    if (starts) {
        QTRY_VERIFY(QFile::exists(m_fx->path(QStringLiteral("outils/started"))));
        // A single newline means the program was started with no arguments.
        QCOMPARE(m_fx->folder.readFile(QStringLiteral("outils/started")), QByteArray("\n")); // no arguments
        QCOMPARE(m_fx->boxes.count(), 0);
    } else {
        QCOMPARE(m_fx->boxTexts(), QStringList{kUnavailable});
        // Style Ok alone, with no icon flag combined.
        QCOMPARE(m_fx->boxes.records().at(0).style, ui::mb::Ok); // no icon
        QCOMPARE(m_fx->boxes.records().at(0).title, QStringLiteral("Norvane"));
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The title set here is the one startSysInfo expects on its message box.
    ui::setProgramTitle(QStringLiteral("Norvane"));
    TestAbout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_about.moc"
