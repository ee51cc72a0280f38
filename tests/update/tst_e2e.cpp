// The built "Update.exe" from a temporary program folder against nginx on loopback, started
// as the monitor starts it and driven on a display of the test's own as a user would.
#include "support/XDisplay.h"
#include "UpdateTestKit.h"

#include "support/FreePort.h"
#include "support/NginxPeer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace updatetest;

class TstE2e : public QObject
{
    Q_OBJECT

private slots:
    void miseAJour();
};

void TstE2e::miseAJour()
{
    testsupport::NginxPeer nginx;
    const QString serveur = u"http://127.0.0.1:%1"_s;
    const QByteArray charge(120'000, 'n');
    auto ecrire = [&nginx](const QString& nom, const QByteArray& octets) {
        QFile f(nginx.rootFolder() + u'/' + nom);
        return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
    };
    NORVANE_START_PEER(nginx);
    const QString url = serveur.arg(nginx.port());
    QVERIFY(ecrire(u"update.inf"_s, script({u"CMV 0.12.0;Nouvelle version;"_s + url + u"/maj.qsx"_s})));
    QVERIFY(
        ecrire(u"maj.qsx"_s, script({u"MKD \\extra"_s, u"DWN "_s + url + u"/extra.bin;\\extra\\extra.bin"_s,
                                     u"DWN "_s + url + u"/version.txt;\\version.txt"_s})));
    QVERIFY(ecrire(u"extra.bin"_s, charge));
    QVERIFY(ecrire(u"version.txt"_s, script({u"VER 0.12.0"_s})));

    // The shipped files, with the address of the update information on the loopback server.
    testsupport::TempProgramFolder dossier;
    QVERIFY(dossier.isValid());
    QVERIFY(dossier.copyProgram(u"Update.exe"_s));
    QCOMPARE(dossier.readFile(u"version.txt"_s), "VER 0.11.0\r\n"_ba);
    QVERIFY(dossier.readFile(u"update.cfg"_s).startsWith("ADR https://"));
    QVERIFY(dossier.writeFile(u"update.cfg"_s, script({u"ADR "_s + url + u"/update.inf"_s,
                                                       u"LOC \\version.txt"_s, u"TIT Norvane"_s})));

    if (!testsupport::XDisplay::isInstalled())
        QSKIP("Xvfb and the X tools are not installed (scripts/install-deps.sh installs them)");
    testsupport::XDisplay affichage;
    QVERIFY(affichage.start(false));
    QTemporaryDir runtime;
    QProcessEnvironment env = affichage.environment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.remove(u"NORVANE_PROGRAM_DIR"_s); // it finds its folder by its own place
    QProcess programme;
    programme.setProcessEnvironment(env);
    programme.setWorkingDirectory(QDir::tempPath());
    programme.start(dossier.filePath(u"Update.exe"_s), {});
    QVERIFY(programme.waitForStarted());

    const QPoint coin = affichage.centredTopLeft(QSize(518, 345));
    const QRect label3(coin + QPoint(240, 32), QSize(257, 17)),
        label4(coin + QPoint(240, 63), QSize(257, 17));
    // The window shows once the first check has read both versions.
    QImage ecran;
    QTRY_VERIFY_WITH_TIMEOUT((ecran = affichage.screen()).pixelColor(coin + QPoint(2, 340)) !=
                                     QColor(Qt::black) &&
                                 ecran.copy(label3) != ecran.copy(label4),
                             20000);
    ecran.save(QDir(qEnvironmentVariable("NORVANE_TEST_OUTPUT")).filePath(u"update-e2e-avant.png"_s));

    affichage.click(coin + QPoint(132 + 42, 281 + 28));
    // The description box, then the question: Enter answers OK, then Yes.
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(dossier.filePath(u"extra/extra.bin"_s)) && t.elapsed() < 30000) {
        QTest::qWait(700);
        affichage.pressKey(u"Return"_s);
    }
    QTRY_COMPARE_WITH_TIMEOUT(dossier.readFile(u"version.txt"_s), "VER 0.12.0\r\n"_ba, 20000);
    QCOMPARE(dossier.readFile(u"extra/extra.bin"_s), charge);
    // Both labels now show the same version, the new one.
    QTRY_VERIFY_WITH_TIMEOUT((ecran = affichage.screen()).copy(label3) == ecran.copy(label4), 20000);
    QTRY_VERIFY(!QFileInfo::exists(dossier.filePath(u"Script.qsx"_s)));
    QTRY_VERIFY(!QFileInfo::exists(dossier.filePath(u"version.txt.tmp"_s)));
    QCOMPARE(programme.state(), QProcess::Running);
    ecran.save(QDir(qEnvironmentVariable("NORVANE_TEST_OUTPUT")).filePath(u"update-e2e.png"_s));

    // The update information was asked three times: the first check, the start, the re-check.
    QCOMPARE(nginx.accessLog().count(u"GET /update.inf"_s), 3);
    QVERIFY(nginx.accessLog().contains(u"Vestrade Direct Update"_s));
    programme.kill();
    programme.waitForFinished();
}

QTEST_MAIN(TstE2e)
#include "tst_e2e.moc"
