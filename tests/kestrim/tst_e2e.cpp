// kestrim from a temporary program folder against real peers on loopback: nginx serving
// the test files, directly and through tinyproxy; and the built "kestrim.exe" itself for
// its one-copy rule.
#include "Down/Debit.h"
#include "Down/Frmbug.h"
#include "Down/FrmDownload.h"
#include "Down/FrmResult.h"
#include "platform/ProfileString.h"
#include "support/FreePort.h"
#include "support/NginxPeer.h"
#include "support/TempProgramFolder.h"
#include "support/TinyproxyPeer.h"
#include "support/XDisplay.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Events.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/TextBox.h"

#include <memory>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// QTest runs initTestCase once before the other slots, which then run in the order they are
// declared, and cleanupTestCase once at the end; the nginx and tinyproxy peers are started once
// and shared by every slot.
class TstE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void telechargement_data();
    void telechargement();
    void pageErreur();
    void programmeConstruit();
    void uneSeuleCopie();

private:
    // Reads one key of the Download section of the folder's config.ini, passing "<absent>" as the
    // default so a missing key reads differently from a key with an empty value, as pageErreur
    // expects.
    QString lire(const testsupport::TempProgramFolder& d, const QString& key);
    // Drives the download form in this process; returns true when a result form appeared and false
    // when the bug form did.
    bool mesurer(const QString& type, bool avecProxy);

    // Kept for the whole object so that the path handed to XDG_RUNTIME_DIR stays valid for every
    // slot.
    QTemporaryDir m_runtime;
    std::unique_ptr<testsupport::NginxPeer> m_nginx;
    std::unique_ptr<testsupport::TinyproxyPeer> m_proxy;
    // The exact bytes served, keyed by file name, compared against what kestrim writes under
    // test/dl.
    QMap<QString, QByteArray> m_fichiers;
};

void TstE2e::initTestCase()
{
    // Done first, so whatever the program keeps in the runtime folder, such as the lock file
    // uneSeuleCopie looks for, lands in a folder of this run only.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    // A fixed seed gives the same file contents on every run, so a failure can be reproduced.
    QRandomGenerator gen(7);
    // A small test file and one of several megabytes.
    for (const auto& [nom, taille] :
         {std::pair{u"512.rnd"_s, 150'000}, std::pair{u"8192.rnd"_s, 6'000'000}}) {
        QByteArray b(taille, Qt::Uninitialized);
        // fillRange writes whole 32-bit words: 150,000 / 4 = 37,500 and 6,000,000 / 4 = 1,500,000
        // words, and both sizes divide by 4, so no byte is left uninitialized.
        gen.fillRange(reinterpret_cast<quint32*>(b.data()), taille / 4);
        QFile f(m_nginx->rootFolder() + u'/' + nom);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
        m_fichiers.insert(nom, b);
    }
    // The files are already in the root folder when nginx starts.
    NORVANE_START_PEER(*m_nginx);
    m_proxy = std::make_unique<testsupport::TinyproxyPeer>();
    NORVANE_START_PEER(*m_proxy);
}

void TstE2e::cleanupTestCase()
{
    // Stopped in the reverse order of their start, the proxy before the server it forwards to.
    m_proxy.reset();
    m_nginx.reset();
}

QString TstE2e::lire(const testsupport::TempProgramFolder& d, const QString& key)
{
    QString v;
    platform::getPrivateProfileString(u"Download"_s, key, u"<absent>"_s, v, 400, d.filePath(u"config.ini"_s));
    return v;
}

// One test as the user runs it, with the window's own timers; true when it was measured.
bool TstE2e::mesurer(const QString& type, bool avecProxy)
{
    FrmDownload* f = ui::form<FrmDownload>();
    f->show();
    f->TxtConnect->setText(type);
    // 1 makes the download go through the proxy fields filled below, 0 goes direct; the fields are
    // filled either way.
    f->CheckP->setValue(avecProxy ? 1 : 0);
    f->txtProxyServer->setText(u"127.0.0.1"_s);
    f->txtProxyPort->setText(QString::number(m_proxy->port()));
    f->CmdTelecharger_Click();
    // Up to a minute for the test to end; the result form means a measure, the bug form a failure.
    ui::waitFor(60000, [] { return ui::isLoaded<FrmResult>() || ui::isLoaded<Frmbug>(); });
    const bool mesure = ui::isLoaded<FrmResult>();
    // Both forms are unloaded so that the next call starts with neither loaded; otherwise its wait
    // would return at once.
    ui::unloadForm<FrmResult>();
    ui::unloadForm<Frmbug>();
    return mesure;
}

void TstE2e::telechargement_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("fichier");
    QTest::addColumn<bool>("avecProxy");
    // The connection type chooses the file: "ADSL 512 K" fetches 512.rnd and "ADSL 8192 K" fetches
    // 8192.rnd, as "ADSL 2048 K" asks for 2048.rnd in pageErreur.
    QTest::newRow("small file, direct") << u"ADSL 512 K"_s << u"512.rnd"_s << false;
    QTest::newRow("several MB, direct") << u"ADSL 8192 K"_s << u"8192.rnd"_s << false;
    QTest::newRow("small file, through the proxy") << u"ADSL 512 K"_s << u"512.rnd"_s << true;
    QTest::newRow("several MB, through the proxy") << u"ADSL 8192 K"_s << u"8192.rnd"_s << true;
}

void TstE2e::telechargement()
{
    QFETCH(QString, type);
    QFETCH(QString, fichier);
    QFETCH(bool, avecProxy);
    testsupport::TempProgramFolder dossier;
    QVERIFY(dossier.isValid());
    QVERIFY(dossier.copyProgram(u"kestrim.exe"_s));
    QVERIFY(dossier.writeFile(u"Norvane.exe"_s, "x"));
    platform::writePrivateProfileString(u"Download"_s, u"Help"_s, u"0"_s, dossier.filePath(u"config.ini"_s));
    // Points the program's downloads at the local nginx; unset at the end of the slot.
    qputenv("NORVANE_DL_HOST", "127.0.0.1:" + QByteArray::number(m_nginx->port()));
    // Counts the message boxes shown while it lives; a clean run shows none.
    ui::MessageBoxSeam boites;

    // First test: the average is also the best and the worst.
    QVERIFY(mesurer(type, avecProxy));
    QVERIFY(dossier.readFile(u"test/dl/"_s + fichier + u".html"_s) == m_fichiers.value(fichier));
    const QString moy1 = lire(dossier, u"DLmoy"_s), unit1 = lire(dossier, u"Unit1"_s);
    // value_or(0) makes an average or unit that cannot be parsed fail here, and the message prints
    // the raw text.
    QVERIFY2(octetsParSeconde(moy1, unit1).value_or(0) > 0, qPrintable(moy1 + unit1));
    QCOMPARE(lire(dossier, u"DLmax"_s), moy1);
    QCOMPARE(lire(dossier, u"DLmin"_s), moy1);
    QCOMPARE(lire(dossier, u"Unit2"_s), unit1);
    QCOMPARE(lire(dossier, u"Unit3"_s), unit1);
    // Startup reads 1 after a measured test, while pageErreur shows 0 after a failed one.
    QCOMPARE(lire(dossier, u"Startup"_s), u"1"_s);
    QCOMPARE(lire(dossier, u"Connexion"_s), type);

    // Second test: best and worst keep the higher and the lower of the two.
    QVERIFY(mesurer(type, avecProxy));
    QVERIFY(dossier.readFile(u"test/dl/"_s + fichier + u".html"_s) == m_fichiers.value(fichier));
    const QString moy2 = lire(dossier, u"DLmoy"_s), unit2 = lire(dossier, u"Unit1"_s);
    // Both values parsed to bytes a second so that averages given in different units compare.
    // Example: 500,000 then 480,000 gives DLmax from the first test and DLmin from the second; on
    // a tie both keep the first test's values.
    const double v1 = *octetsParSeconde(moy1, unit1), v2 = *octetsParSeconde(moy2, unit2);
    QCOMPARE(lire(dossier, u"DLmax"_s), v2 > v1 ? moy2 : moy1);
    QCOMPARE(lire(dossier, u"Unit2"_s), v2 > v1 ? unit2 : unit1);
    QCOMPARE(lire(dossier, u"DLmin"_s), v2 < v1 ? moy2 : moy1);
    QCOMPARE(lire(dossier, u"Unit3"_s), v2 < v1 ? unit2 : unit1);
    QCOMPARE(lire(dossier, u"Startup"_s), u"1"_s);
    QCOMPARE(boites.count(), 0);
    // The requested file name in tinyproxy's log shows the request really went through the proxy.
    if (avecProxy)
        QVERIFY(m_proxy->log().contains(fichier));

    // The form is unloaded and pending events and deferred deletions are processed so that the
    // next row starts with no form left over.
    ui::unloadForm<FrmDownload>();
    ui::doEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("NORVANE_DL_HOST");
}

// nginx answers a test file it does not have with its error page, which carries a type and
// a length: a failed test, never a measure.
void TstE2e::pageErreur()
{
    testsupport::TempProgramFolder dossier;
    QVERIFY(dossier.isValid());
    QVERIFY(dossier.writeFile(u"Norvane.exe"_s, "x"));
    platform::writePrivateProfileString(u"Download"_s, u"Help"_s, u"0"_s, dossier.filePath(u"config.ini"_s));
    qputenv("NORVANE_DL_HOST", "127.0.0.1:" + QByteArray::number(m_nginx->port()));
    ui::MessageBoxSeam boites;
    // The file is absent on purpose, so nginx answers with its 404 page, which has a type and a
    // length.
    QVERIFY(!QFile::exists(m_nginx->rootFolder() + u"/2048.rnd"_s));
    QVERIFY(!mesurer(u"ADSL 2048 K"_s, false));
    // The header box shows the status line of the reply that was refused.
    QVERIFY(ui::form<FrmDownload>()->txtTete->text().startsWith(u"HTTP/1.1 404"_s));
    // Blank rather than "<absent>": the key is there, the failed test wrote no value into it.
    QCOMPARE(lire(dossier, u"DLmoy"_s), QString()); // as shipped: blank
    QCOMPARE(lire(dossier, u"DLmin"_s), QString());
    QCOMPARE(lire(dossier, u"Startup"_s), u"0"_s);
    ui::unloadForm<FrmDownload>();
    ui::doEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("NORVANE_DL_HOST");
}

// The built program, clicked as a user would on a display of the test's own.
void TstE2e::programmeConstruit()
{
    // Skipped, not failed, when the X tools are missing.
    if (!testsupport::XDisplay::isInstalled())
        QSKIP("Xvfb and the X tools are not installed (scripts/install-deps.sh installs them)");
    testsupport::XDisplay ecran;
    QVERIFY(ecran.start(false));
    testsupport::TempProgramFolder dossier;
    QVERIFY(dossier.copyProgram(u"kestrim.exe"_s));
    QVERIFY(dossier.writeFile(u"Norvane.exe"_s, "x"));
    const QString ini = dossier.filePath(u"config.ini"_s);
    platform::writePrivateProfileString(u"Download"_s, u"Help"_s, u"0"_s, ini);
    platform::writePrivateProfileString(u"Download"_s, u"Connexion"_s, u"ADSL 8192 K"_s, ini);
    QTemporaryDir runtime;
    // The display's environment plus a runtime folder of the child's own, apart from the one this
    // process set in initTestCase.
    QProcessEnvironment env = ecran.environment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"NORVANE_DL_HOST"_s, u"127.0.0.1:%1"_s.arg(m_nginx->port()));
    env.insert(u"LC_ALL"_s, u"fr_FR.UTF-8"_s);
    QProcess kestrim;
    kestrim.setProcessEnvironment(env);
    kestrim.start(dossier.filePath(u"kestrim.exe"_s), {});
    QVERIFY(kestrim.waitForStarted());
    // The window opens centred, with no frame on this screen; the start button is at
    // (24, 246) in it, 85 x 54.
    QVERIFY2(ecran.waitForWindow(kestrim.processId(), u"."_s), "the window did not show");
    // The button's centre: (24 + 85 / 2, 246 + 54 / 2) = (66, 273) in integers, added to the
    // top-left of a 434 x 316 window centred on the screen.
    const QPoint lancer = ecran.centredTopLeft(QSize(434, 316)) + QPoint(24 + 42, 246 + 27);
    const QString sortie = dossier.filePath(u"test/dl/8192.rnd.html"_s);
    const QByteArray attendu = m_fichiers.value(u"8192.rnd"_s);
    QStringList moyennes;
    for (int essai = 0; essai < 2; ++essai) {
        // The settings time before the click; the wait below needs a later one, and the 1.1 s
        // pause keeps it distinct even with one-second file times.
        const QDateTime avant = QFileInfo(ini).lastModified();
        QTest::qWait(1100); // file times may count whole seconds
        ecran.click(lancer);
        // The results are written on the tick after the last byte: wait for a settings
        // write later than the file, then for the writes to settle.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(sortie).size() == attendu.size() && QFileInfo(ini).lastModified() > avant &&
                QFileInfo(ini).lastModified() >= QFileInfo(sortie).lastModified() &&
                QFileInfo(ini).lastModified().msecsTo(QDateTime::currentDateTime()) > 500,
            30000);
        QVERIFY(dossier.readFile(u"test/dl/8192.rnd.html"_s) == attendu);
        moyennes << lire(dossier, u"DLmoy"_s) + u' ' + lire(dossier, u"Unit1"_s);
    }
    // Two tests in a row leave the program running; it does not quit after a measure.
    QCOMPARE(kestrim.state(), QProcess::Running);
    // Killed before the last reads, so config.ini no longer changes under them.
    kestrim.kill();
    kestrim.waitForFinished();
    QCOMPARE(lire(dossier, u"Startup"_s), u"1"_s);
    QCOMPARE(lire(dossier, u"Connexion"_s), u"ADSL 8192 K"_s);
    const QString max = lire(dossier, u"DLmax"_s) + u' ' + lire(dossier, u"Unit2"_s);
    const QString min = lire(dossier, u"DLmin"_s) + u' ' + lire(dossier, u"Unit3"_s);
    // Splits "value unit" at the first space and converts to bytes a second; -1 when it cannot be
    // parsed.
    const auto valeur = [](const QString& t) {
        return octetsParSeconde(t.section(u' ', 0, 0), t.section(u' ', 1)).value_or(-1);
    };
    QVERIFY2(valeur(moyennes[0]) > 0 && valeur(moyennes[1]) > 0, qPrintable(moyennes.join(u" / "_s)));
    // Same rule as in telechargement: the higher average is the best, and a tie keeps the first
    // test's.
    QCOMPARE(max, valeur(moyennes[1]) > valeur(moyennes[0]) ? moyennes[1] : moyennes[0]);
    QCOMPARE(min, valeur(moyennes[1]) < valeur(moyennes[0]) ? moyennes[1] : moyennes[0]);
}

void TstE2e::uneSeuleCopie()
{
    testsupport::TempProgramFolder dossier;
    QVERIFY(dossier.copyProgram(u"kestrim.exe"_s));
    QVERIFY(dossier.writeFile(u"Norvane.exe"_s, "x"));
    platform::writePrivateProfileString(u"Download"_s, u"Help"_s, u"0"_s, dossier.filePath(u"config.ini"_s));
    QTemporaryDir runtime; // this pair of copies only
    // offscreen lets both copies run with no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

    QProcess premiere;
    premiere.setProcessEnvironment(env);
    premiere.start(dossier.filePath(u"kestrim.exe"_s), {});
    QVERIFY(premiere.waitForStarted());
    // The first copy holds its claim once its lock file exists and it has settled.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime.path()).entryList({u"*kestrim*"_s}, QDir::Files).isEmpty(), 10000);
    // A short settle after the lock file shows up, then the first copy must still be running
    // before the second starts.
    QTest::qWait(300);
    QCOMPARE(premiere.state(), QProcess::Running);

    QProcess seconde;
    seconde.setProcessEnvironment(env);
    seconde.start(dossier.filePath(u"kestrim.exe"_s), {});
    // The second copy must leave by itself within 10 s, normally and with code 0, and leave the
    // first running.
    QVERIFY(seconde.waitForFinished(10000));
    QCOMPARE(seconde.exitStatus(), QProcess::NormalExit);
    QCOMPARE(seconde.exitCode(), 0);
    QCOMPARE(premiere.state(), QProcess::Running); // left alone

    premiere.kill();
    premiere.waitForFinished();
}

int main(int argc, char** argv)
{
    // Set before the application object exists, so this process runs in the French locale, as the
    // child in programmeConstruit does.
    qputenv("LC_ALL", "fr_FR.UTF-8");
    QApplication app(argc, argv);
    ui::setProgramTitle(u"Norvane - Test Download"_s);
    TstE2e t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_e2e.moc"
