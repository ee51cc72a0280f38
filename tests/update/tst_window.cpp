// The updater's window: its load sequence over real files, the boxes it shows for its
// interpreter, a whole update through the start button, the buttons and the close rule.
#include "UpdateTestKit.h"

#include "support/FreePort.h"
#include "support/NginxPeer.h"
#include "ui/Events.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"
#include "ui/Render.h"
#include "ui/TextBox.h"

#include <memory>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace updatetest;

// Qt Test runs initTestCase once, then each test slot once per row of its matching _data slot with
// cleanup after every row, and cleanupTestCase last; all rows share the one nginx peer below.
class TstWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void chargement_data();
    void chargement();
    void boites_data();
    void boites();
    void miseAJour_data();
    void miseAJour();
    void fermetureRefusee();
    void boutonFermer();
    void aspect();
    void lignesLongues_data();
    void lignesLongues();

private:
    // Every server address written into the scripts and information files comes from here. It is
    // only valid once initTestCase has created m_nginx. It is already called there before the peer
    // is started, so the port has to be known before starting.
    QString serveur() const { return u"http://127.0.0.1:%1"_s.arg(m_nginx->port()); }
    // Owned for the whole run and shared by every row. Tests that put per-row files into its root
    // folder open them with Truncate, so a shorter file does not keep the tail of an earlier row's
    // file.
    std::unique_ptr<testsupport::NginxPeer> m_nginx;
};

void TstWindow::initTestCase()
{
    // Created first because both the folder the files go into and the port used in their addresses
    // come from the peer.
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    const QString www = m_nginx->rootFolder() + u'/';
    // Three information files: one announcing the installed version, one announcing a newer
    // version whose script address points back at this server, and one with an empty version.
    // These are used by the chargement, boites, fermetureRefusee and boutonFermer rows.
    for (const auto& [nom, lignes] :
         {std::pair{u"meme.inf"_s, QStringList{u"CMV 1.0;Rien;http://h/s.qsx"_s}},
          std::pair{u"neuve.inf"_s, QStringList{u"CMV 2.0;Nouvelle;%S/s.qsx"_s}},
          std::pair{u"sansversion.inf"_s, QStringList{u"CMV ;Rien;http://h/s.qsx"_s}}}) {
        QFile f(www + nom);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The loop binds to a const element of the initializer list, and replaceInStrings edits in
        // place, so a copy is needed.
        QStringList l = lignes;
        l.replaceInStrings(u"%S"_s, serveur());
        f.write(script(l));
    }
    // Started only after the files exist, so the first request of any row already finds them.
    NORVANE_START_PEER(*m_nginx);
}

void TstWindow::cleanupTestCase()
{
    // Destroying the peer stops it after the last row.
    m_nginx.reset();
}

void TstWindow::cleanup()
{
    // Unloads any window a row left loaded, for example after a failed QVERIFY returned early, so
    // the next row's ui::form builds a fresh one.
    ui::unloadForm<Fenêtre>();
    // Deletes the objects queued with deleteLater now, rather than leaving them for an event loop
    // that a test may never spin.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstWindow::chargement_data()
{
    QTest::addColumn<QStringList>("configuration"); // empty: no file; %S the server, %F a closed port
    QTest::addColumn<bool>("langue");
    QTest::addColumn<bool>("version");
    QTest::addColumn<QStringList>("boites");
    QTest::addColumn<bool>("ouverte");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("versions");
    // The usual configuration script gives the information file's address, where the version file
    // is, and the title. The rows drop lines from it or add lines to it.
    const QStringList base = {u"ADR %S/meme.inf"_s, u"LOC \\version.txt"_s, u"TIT Norvane"_s};
    // This is the only row whose expected box is a literal sentence. The other rows expect keys
    // such as ConfigurationFileError as box text and log lines. The window does not stay open, and
    // the empty title checked below shows the configuration script was never read.
    QTest::newRow("no language file")
        << base << false << true
        << QStringList{u"Error :\r\n\r\nCan not find the language file.\r\n\r\n\r\nPlease contact technical support of software."_s}
        << false << QString() << QString();
    // An empty configuration means no update.cfg is written at all.
    QTest::newRow("no configuration script")
        << QStringList() << true << true << QStringList{u"ConfigurationFileError"_s} << false << QString()
        << QString();
    QTest::newRow("no version file") << base << true << false << QStringList{u"VersionFileError"_s} << false
                                     << QString() << QString();
    // Without a LOC line, no version file is named even though version.txt exists.
    QTest::newRow("no version file named")
        << QStringList{u"ADR %S/meme.inf"_s} << true << true << QStringList{u"VersionFileError"_s} << false
        << QString() << QString();
    // %F becomes a loopback host with no listener, so the request fails. There is no box, the
    // window stays open, and Label4 shows the unavailable-server text instead of a version.
    QTest::newRow("a server that does not answer")
        << QStringList{u"ADR %F/meme.inf"_s, u"LOC \\version.txt"_s} << true << true << QStringList() << true
        << u"UpdateInformationsFileResearchMessage\r\nUdpateInformationsFileErrorMessage"_s
        << u"1.0/Serveur Indisponible..."_s;
    // A log written without a leading * has to equal the whole log. The rows starting with * are
    // matched only on their end, the same way miseAJour prefixes its fin column.
    QTest::newRow("the same version")
        << base << true << true << QStringList() << true
        << u"UpdateInformationsFileResearchMessage\r\nUpdateInformationsFileFoundAndDownloadedMessage\r\n"
           "UpdateInformationsFileScanMessage\r\nUpdateInformationsFileEndScanMessage"_s
        << u"1.0/1.0"_s;
    QTest::newRow("an empty announced version shows the installed one")
        << QStringList{u"ADR %S/sansversion.inf"_s, u"LOC \\version.txt"_s} << true << true << QStringList()
        << true << u"*UpdateInformationsFileEndScanMessage"_s << u"1.0/1.0"_s;
    // The window closes after the first check. Because it is no longer loaded, nothing about the
    // log or labels is checked for this row.
    QTest::newRow("OFF: the first check, then the updater closes")
        << QStringList{u"ADR %S/neuve.inf"_s, u"LOC \\version.txt"_s, u"OFF"_s, u"TIT jamais lu"_s} << true
        << true << QStringList() << false << QString() << QString();
    // When the check itself fails, OFF does not close the window.
    QTest::newRow("OFF with a server that does not answer: the window stays")
        << QStringList{u"ADR %F/neuve.inf"_s, u"LOC \\version.txt"_s, u"OFF"_s} << true << true
        << QStringList() << true << u"*UdpateInformationsFileErrorMessage"_s
        << u"1.0/Serveur Indisponible..."_s;
    // An unknown command gives one generic box built from the key and the offending line, yet the
    // check still reaches its end and the labels are filled.
    QTest::newRow("a failing command of the configuration script")
        << QStringList{u"ADR %S/meme.inf"_s, u"LOC \\version.txt"_s, u"XYZ"_s} << true << true
        << QStringList{boiteGenerique(u"UnknownCommand"_s, u"XYZ"_s)} << true
        << u"*UpdateInformationsFileEndScanMessage"_s << u"1.0/1.0"_s;
}

void TstWindow::chargement()
{
    QFETCH(QStringList, configuration);
    QFETCH(bool, langue);
    QFETCH(bool, version);
    QFETCH(QStringList, boites);
    QFETCH(bool, ouverte);
    QFETCH(QString, journal);
    QFETCH(QString, versions);
    // A fresh folder for each row. preparer has to leave an update.lng in it, because the
    // no-language row removes that file under QVERIFY.
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    // Placeholders are filled before the script is written, so the window reads real addresses.
    configuration.replaceInStrings(u"%S"_s, serveur());
    configuration.replaceInStrings(u"%F"_s, u"http://"_s + testsupport::closedLoopbackHost());
    if (!configuration.isEmpty())
        QVERIFY(dossier.writeFile(u"update.cfg"_s, script(configuration)));
    if (!langue)
        QVERIFY(dossier.removeFile(u"update.lng"_s));
    if (version)
        QVERIFY(dossier.writeFile(u"version.txt"_s, script({u"VER 1.0"_s})));

    // Made before ui::form, because the whole load sequence, boxes included, runs inside that
    // call. memesBoites then checks the recorded boxes right after it returns.
    ui::MessageBoxSeam seam;
    QPointer<Fenêtre> f = ui::form<Fenêtre>();
    QString ecart;
    // memesBoites compares the boxes recorded with the expected texts and puts the first
    // difference in ecart for the failure message.
    QVERIFY2(memesBoites(seam, boites, &ecart), qPrintable(ecart));
    QCOMPARE(ui::isLoaded<Fenêtre>(), ouverte);
    if (!langue)
        QCOMPARE(f->interpréteur().Titre, QString()); // the configuration script was not read
    // Whatever the row's outcome, no temporary copy of the version file may be left in the program
    // folder.
    QVERIFY(!QFileInfo::exists(dossier.filePath(u"version.txt.tmp"_s)));
    if (!ouverte)
        return;
    QVERIFY2(correspond(journal, f->journal()), qPrintable(f->journal()));
    QCOMPARE(f->Label3->caption() + u'/' + f->Label4->caption(), versions);
    // After the load-time check, the window is marked finished and both buttons take clicks again.
    QCOMPARE(f->Terminé, true);
    QVERIFY(f->Command1->isEnabled() && f->Command2->isEnabled());
    // The title bar's close box ends the updater alone.
    QVERIFY(f->close() || !ui::isLoaded<Fenêtre>());
    QVERIFY(!ui::isLoaded<Fenêtre>());
}

// Each kind of box the interpreter asks for, as the window shows it: titled, in front,
// with its icon and buttons.
void TstWindow::boites_data()
{
    QTest::addColumn<QStringList>("lignes"); // after the base of the configuration script
    QTest::addColumn<QStringList>("boites");
    // One expected style per box, in the order shown. The window is expected to add Foreground to
    // each one.
    QTest::addColumn<QList<int>>("styles");
    // %CRLF% in a MSG line becomes a CR LF pair in the box text.
    QTest::newRow("a message") << QStringList{u"MSG un%CRLF%deux"_s} << QStringList{u"un\r\ndeux"_s}
                               << QList<int>{ui::mb::Information | ui::mb::Ok};
    QTest::newRow("an error") << QStringList{u"XYZ"_s}
                              << QStringList{boiteGenerique(u"UnknownCommand"_s, u"XYZ"_s)}
                              << QList<int>{ui::mb::Critical | ui::mb::Ok};
    // The rows' lines are appended to the configuration script, so this VER and CMV run there,
    // after the base lines, and not from version.txt or the server.
    QTest::newRow("an installed version that is no number")
        << QStringList{u"VER 1.0b"_s, u"CMV 2.0;d;http://h/s.qsx"_s}
        << QStringList{u"InvalidVersionNumberInVersionFileError"_s}
        << QList<int>{ui::mb::Critical | ui::mb::Ok};
    // A newer CMV first shows an information box of the title and the description, then the Yes/No
    // question. The queued No below keeps any update from running.
    QTest::newRow("an update found, then the question")
        << QStringList{u"VER 1.0"_s, u"CMV 2.0;d;http://h/s.qsx"_s}
        << QStringList{u"Norvane\r\nd"_s, u"InstallUpdate"_s}
        << QList<int>{ui::mb::Information | ui::mb::Ok, ui::mb::Question | ui::mb::YesNo};
}

void TstWindow::boites()
{
    QFETCH(QStringList, lignes);
    QFETCH(QStringList, boites);
    QFETCH(QList<int>, styles);
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(u"update.cfg"_s, script(QStringList{u"ADR "_s + serveur() + u"/meme.inf"_s,
                                                                  u"LOC \\version.txt"_s, u"TIT Norvane"_s} +
                                                      lignes)));
    QVERIFY(dossier.writeFile(u"version.txt"_s, script({u"VER 1.0"_s})));
    ui::MessageBoxSeam seam;
    // Answers are taken in order by the boxes that ask for one. In rows with fewer boxes, the
    // extra answers go unused.
    seam.pushAnswer(ui::MsgAnswer::Ok);
    seam.pushAnswer(ui::MsgAnswer::No);
    QPointer<Fenêtre> f = ui::form<Fenêtre>();
    QString ecart;
    QVERIFY2(memesBoites(seam, boites, &ecart), qPrintable(ecart));
    // records() follows the order of the shown boxes, so index i of styles pairs with box i.
    for (qsizetype i = 0; i < styles.size(); ++i)
        QCOMPARE(seam.records().at(i).style, styles.at(i) | ui::mb::Foreground);
    QVERIFY(ui::isLoaded<Fenêtre>());
}

// A whole update through the start button: the update script downloaded from nginx runs
// nested in the check, then the re-check shows the new state.
void TstWindow::miseAJour_data()
{
    QTest::addColumn<QStringList>("maj"); // the update script; %U is the server's address
    QTest::addColumn<QStringList>("boites");
    QTest::addColumn<QStringList>("presents");
    QTest::addColumn<QStringList>("absents");
    QTest::addColumn<QString>("fin");      // how the log ends, or "closed"
    QTest::addColumn<QString>("versions"); // Label3 / Label4 afterwards

    // The CMV line that info.inf holds, kept with %U. Only the self-deleting row uses it, as the
    // line its generic error box quotes, and avecServeur fills %U when the boxes are compared.
    const QString cmv = u"CMV 1.1;Nouveau;%U/maj.qsx"_s;
    // Worked through: MKD makes donnees, DWN fetches the 50,000-byte charge.bin into it, DEL
    // removes the ancien.txt written below, and DWN replaces version.txt with VER 1.1. The MSG box
    // then shows. The re-check finds installed 1.1 equal to announced 1.1, so the log ends on
    // NoUpdateAvailableMessage and the labels read 1.1/1.1.
    QTest::newRow("folders, downloads, deletes, a message")
        << QStringList{u"MKD \\donnees"_s, u"DWN %U/charge.bin;\\donnees\\charge.bin"_s,
                       u"DEL \\ancien.txt"_s, u"DWN %U/v11.txt;\\version.txt"_s, u"MSG Fini%CRLF%ok"_s}
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s, u"Fini\r\nok"_s}
        << QStringList{u"donnees/charge.bin"_s}
        << QStringList{u"ancien.txt"_s, u"Script.qsx"_s, u"version.txt.tmp"_s}
        << u"\r\nUpdateInformationsFileEndScanMessage\r\nNoUpdateAvailableMessage\r\nUpdateInformationsFileEndScanMessage"_s
        << u"1.1/1.1"_s;
    // OFF stops the script before MKD \jamais and closes the window. The test returns before the
    // labels are compared, so this row's versions value is never checked.
    QTest::newRow("OFF ends both runs and the updater")
        << QStringList{u"MKD \\donnees"_s, u"OFF"_s, u"MKD \\jamais"_s}
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s} << QStringList{u"donnees"_s}
        << QStringList{u"jamais"_s, u"Script.qsx"_s, u"version.txt.tmp"_s} << u"closed"_s << u"1.0/1.1"_s;
    // The downloaded script is kept as Script.qsx in the program folder, which every row requires
    // to be gone afterwards. Deleting it from inside itself ends in a generic box quoting the CMV
    // line, and the versions stay 1.0/1.1.
    QTest::newRow("a script that deletes its own file")
        << QStringList{u"DEL \\Script.qsx"_s}
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s, boiteGenerique(u"*"_s, cmv)} << QStringList{}
        << QStringList{u"Script.qsx"_s, u"version.txt.tmp"_s}
        << u"\r\nDeleteMessage\r\nEndDeleteMessage\r\n*UpdateFailedErrorMessage"_s << u"1.0/1.1"_s;
    // The download of a file that nginx does not have fails. The box quotes that line, the MKD
    // after it never runs, and the installed version stays 1.0.
    QTest::newRow("a failing command stops the update")
        << QStringList{u"DWN %U/absent.bin;\\x.bin"_s, u"MKD \\jamais"_s}
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s,
                       boiteGenerique(u"DownloadError"_s, u"DWN %U/absent.bin;\\x.bin"_s)}
        << QStringList{} << QStringList{u"jamais"_s, u"x.bin"_s, u"Script.qsx"_s}
        << u"*\r\nUpdateFailedErrorMessage"_s << u"1.0/1.1"_s;
    // maj2.qsx makes a folder and installs version 1.2; every level re-checks, with no box.
    QTest::newRow("an update that installs a further one")
        << QStringList{u"CMV 1.2;Deux;%U/maj2.qsx"_s, u"MKD \\niveau1"_s}
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s, u"T\r\nDeux"_s, u"InstallUpdate"_s}
        << QStringList{u"niveau1"_s, u"niveau2"_s} << QStringList{u"Script.qsx"_s, u"version.txt.tmp"_s}
        << u"\r\nUpdateInformationsFileEndScanMessage\r\nNoUpdateAvailableMessage\r\nUpdateInformationsFileEndScanMessage"_s
        << u"1.2/1.1"_s;
}

void TstWindow::miseAJour()
{
    QFETCH(QStringList, maj);
    QFETCH(QStringList, boites);
    QFETCH(QStringList, presents);
    QFETCH(QStringList, absents);
    QFETCH(QString, fin);
    QFETCH(QString, versions);

    const QString adresse = serveur();
    // Takes the list by value, so the row's own data is not changed.
    auto avecServeur = [&adresse](QStringList l) {
        for (QString& s : l)
            s.replace(u"%U"_s, adresse);
        return l;
    };
    const QString www = m_nginx->rootFolder() + u'/';
    auto ecrire = [](const QString& chemin, const QByteArray& octets) {
        QFile f(chemin);
        // The result is false when the file cannot be opened or the write is short.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(octets) == octets.size();
    };
    QVERIFY(ecrire(www + u"info.inf"_s, script({u"CMV 1.1;Nouveau;"_s + adresse + u"/maj.qsx"_s})));
    QVERIFY(ecrire(www + u"maj.qsx"_s, script(avecServeur(maj))));
    // A 50,000-byte payload, so the download has real content to transfer.
    QVERIFY(ecrire(www + u"charge.bin"_s, QByteArray(50'000, 'c')));
    QVERIFY(ecrire(www + u"v11.txt"_s, script({u"VER 1.1"_s})));
    QVERIFY(ecrire(www + u"v12.txt"_s, script({u"VER 1.2"_s})));
    QVERIFY(ecrire(www + u"maj2.qsx"_s,
                   script(avecServeur({u"MKD \\niveau2"_s, u"DWN %U/v12.txt;\\version.txt"_s}))));

    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(
        u"update.cfg"_s, script({u"ADR "_s + adresse + u"/info.inf"_s, u"LOC \\version.txt"_s, u"TIT T"_s})));
    QVERIFY(dossier.writeFile(u"version.txt"_s, script({u"VER 1.0"_s})));
    // Gives the DEL line something to remove.
    QVERIFY(dossier.writeFile(u"ancien.txt"_s, "vieux"));

    ui::MessageBoxSeam seam;
    // The first answer acknowledges the update-found box, and the second accepts the InstallUpdate
    // question.
    seam.pushAnswer(ui::MsgAnswer::Ok);
    seam.pushAnswer(ui::MsgAnswer::Yes);
    QPointer<Fenêtre> f = ui::form<Fenêtre>();
    QVERIFY(ui::isLoaded<Fenêtre>());
    // Before the start button is pressed, the installed version is 1.0 and the announced one is
    // 1.1.
    QCOMPARE(f->Label3->caption() + u'/' + f->Label4->caption(), u"1.0/1.1"_s);
    // Called directly. The check, the nested update and the re-check all finish inside this call,
    // since the assertions follow with no waiting.
    f->Command1_Click();

    QString ecart;
    QVERIFY2(memesBoites(seam, avecServeur(boites), &ecart), qPrintable(ecart));
    QVERIFY2(fichiersAttendus(dossier, presents, absents, &ecart), qPrintable(ecart));
    // When OFF unloaded the window, f must not be used again. Its deletion is flushed here so it
    // does not outlive the row.
    if (fin == u"closed") {
        QVERIFY(!ui::isLoaded<Fenêtre>());
        QCoreApplication::processEvents(); // the unloaded window is released
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    } else {
        // fin only gives how the log ends, so * is put in front of it.
        QVERIFY2(correspond(u"*"_s + fin, f->journal()), qPrintable(f->journal()));
        QCOMPARE(f->Terminé, true);
        QVERIFY(f->Command1->isEnabled() && f->Command2->isEnabled());
    }
    QCOMPARE(f->Label3->caption() + u'/' + f->Label4->caption(), versions);
    // The same teardown as cleanup, done here so the window is deleted before the temporary folder
    // goes out of scope.
    ui::unloadForm<Fenêtre>();
    QCoreApplication::processEvents(); // the unloaded window is released
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// While the start button's check runs, no close goes through and the buttons take no click.
void TstWindow::fermetureRefusee()
{
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(u"update.cfg"_s,
                              script({u"ADR "_s + serveur() + u"/neuve.inf"_s, u"LOC \\version.txt"_s})));
    QVERIFY(dossier.writeFile(u"version.txt"_s, script({u"VER 1.0"_s})));
    ui::MessageBoxSeam seam;
    QPointer<Fenêtre> f = ui::form<Fenêtre>();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    bool refusee = false, inactifs = false, toujoursLa = false;
    // Runs while a box is up, that is, in the middle of the start button's check. It tries to
    // unload, close and click the close button, then records how the window reacted.
    seam.setOnShow([&](const ui::MessageBoxRecord& r) {
        if (r.text != u"InstallUpdate")
            return;
        // unload() returning false means the unload was refused.
        refusee = !f->unload();
        f->close();
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        toujoursLa = ui::isLoaded<Fenêtre>() && f->isVisible();
        inactifs = !f->Command1->isEnabled() && !f->Command2->isEnabled();
    });
    // Ok for the update-found box and No to the question. That is why the log shows the update
    // cancelled and never reports that no update is available.
    seam.pushAnswer(ui::MsgAnswer::Ok);
    seam.pushAnswer(ui::MsgAnswer::No);
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QVERIFY(refusee);
    QVERIFY(toujoursLa);
    QVERIFY(inactifs);
    QVERIFY2(correspond(u"*\r\nUpdateCanceledByUser\r\nUpdateInformationsFileEndScanMessage"_s, f->journal()),
             qPrintable(f->journal()));
    QVERIFY(!f->journal().contains(u"NoUpdateAvailableMessage"_s));
    // Once the check has finished, unloading is accepted again, so the refusal only holds while
    // the check runs.
    QVERIFY(f->unload());
}

// The close button starts the monitor of the program folder, without a shell, and ends.
void TstWindow::boutonFermer()
{
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(u"update.cfg"_s,
                              script({u"ADR "_s + serveur() + u"/meme.inf"_s, u"LOC \\version.txt"_s})));
    QVERIFY(dossier.writeFile(u"version.txt"_s, script({u"VER 1.0"_s})));
    QVERIFY(
        dossier.writeFile(u"Norvane.exe"_s, "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/moniteur.txt\"\n"));
    // The owner execute bit lets the program be started as it is.
    QFile::setPermissions(dossier.filePath(u"Norvane.exe"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ui::MessageBoxSeam seam;
    QPointer<Fenêtre> f = ui::form<Fenêtre>();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QTest::mouseClick(f->Command2, Qt::LeftButton);
    QVERIFY(!ui::isLoaded<Fenêtre>());
    // The program runs on its own, so the file is polled until it appears with the expected
    // content.
    QTRY_COMPARE(dossier.readFile(u"moniteur.txt"_s), "0\n"_ba);
    // Closing shows no box at all.
    QCOMPARE(seam.count(), 0);
}

void TstWindow::aspect()
{
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    // The language file shipped with the sources, so the caption and the tooltips compared below
    // come from the real texts.
    QFile livree(qEnvironmentVariable("NORVANE_SOURCE_DIR") + u"/dist/update.lng"_s);
    QVERIFY(livree.open(QIODevice::ReadOnly));
    QVERIFY(dossier.writeFile(u"update.lng"_s, livree.readAll()));
    QVERIFY(dossier.writeFile(u"update.cfg"_s, script({u"ADR "_s + serveur() + u"/meme.inf"_s,
                                                       u"LOC \\version.txt"_s, u"TIT Norvane"_s})));
    QVERIFY(dossier.writeFile(u"version.txt"_s, script({u"VER 1.0"_s})));
    ui::MessageBoxSeam seam;
    QPointer<Fenêtre> f = ui::form<Fenêtre>();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(f->size(), QSize(518, 345));
    QCOMPARE(f->caption(), u"Norvane - Mise à jour"_s);
    QVERIFY(!(f->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!f->windowIcon().isNull());
    QCOMPARE(f->ProgressBar1->toolTip(), u"Progression du téléchargement"_s);
    QCOMPARE(f->Command1->toolTip(), u"Lancer la mise à jour"_s);
    QCOMPARE(f->Command2->toolTip(), u"Fermer le module de mise à jour"_s);
    // The button uses a custom cursor, which Qt reports as BitmapCursor.
    QCOMPARE(f->Command1->cursor().shape(), Qt::BitmapCursor);
    // The log shows its last line.
    auto* edit = qobject_cast<QAbstractScrollArea*>(f->Text2->editor());
    QVERIFY(edit);
    QCOMPARE(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
    // The labels' captions fit their places.
    for (ui::Label* l : {f->Label3, f->Label4})
        QVERIFY(l->fontMetrics().horizontalAdvance(l->caption()) <= l->width());
    // Hover: a button's highlighted picture, and back to normal over the skin.
    QTest::mouseMove(f->Command1, QPoint(10, 10));
    // Index 1 holds the highlighted picture shown under the mouse, and index 0 the normal one,
    // which returns when the mouse moves over Interface.
    QVERIFY(f->Command1->picture().toImage() == f->Startmouse[1].toImage());
    QTest::mouseMove(f->Interface, QPoint(300, 20));
    QVERIFY(f->Command1->picture().toImage() == f->Startmouse[0].toImage());
    // A screenshot is saved only when an output folder is set in the environment.
    const QString sortie = qEnvironmentVariable("NORVANE_TEST_OUTPUT");
    if (!sortie.isEmpty()) {
        QDir().mkpath(sortie);
        ui::saveWindowPng(f, sortie + u"/update-fenetre.png"_s);
    }
}

// Texts of any length from the files and the server: the window shows them cut to what
// fits and stays quick; each real box fits the screen with its button on it.
void TstWindow::lignesLongues_data()
{
    QTest::addColumn<QString>("titre");       // the TIT line's text
    QTest::addColumn<QString>("infos");       // the information file's CMV line; %U the server
    QTest::addColumn<QString>("maj");         // the update script, if the update is taken
    QTest::addColumn<QStringList>("boutons"); // the button pressed in each box, in order

    const QString long2 = QString(2'000'000, u'T');
    const QString long3 = QString(3'000'000, u'd');
    // OK closes the update-found box and &Non refuses the question, so no update script runs.
    const QStringList refus = {u"OK"_s, u"&Non"_s};
    QTest::newRow("a 2 MB title line") << long2 << u"CMV 2.0;Nouvelle;%U/s.qsx"_s << QString() << refus;
    QTest::newRow("a 3 MB description")
        << u"T"_s << u"CMV 2.0;"_s + long3 + u";%U/s.qsx"_s << QString() << refus;
    QTest::newRow("a 3 MB announced version")
        << u"T"_s << u"CMV "_s + QString(3'000'000, u'9') + u";Nouvelle;%U/s.qsx"_s << QString() << refus;
    // The update is accepted, and the DWN of a 300,000-character address on a host with no
    // listener fails. The third OK closes the error box that quotes the line.
    QTest::newRow("a 300 KB address in a failing DWN line")
        << u"T"_s << u"CMV 2.0;Nouvelle;%U/long.qsx"_s
        << u"DWN http://"_s + testsupport::closedLoopbackHost() + u'/' + QString(300'000, u'u') +
               u";\\x.bin"_s
        << QStringList{u"OK"_s, u"&Oui"_s, u"OK"_s};
    QTest::newRow("a 3 MB MSG line") << u"T"_s << u"CMV 2.0;Nouvelle;%U/long.qsx"_s << u"MSG "_s + long3
                                     << QStringList{u"OK"_s, u"&Oui"_s, u"OK"_s};
}

void TstWindow::lignesLongues()
{
    QFETCH(QString, titre);
    QFETCH(QString, infos);
    QFETCH(QString, maj);
    QFETCH(QStringList, boutons);

    const QString www = m_nginx->rootFolder() + u'/';
    // Both server files are rewritten for each row. When maj is empty, long.qsx still gets a
    // script of one empty line.
    for (const auto& [nom, texte] : {std::pair{u"long.inf"_s, infos}, std::pair{u"long.qsx"_s, maj}}) {
        QFile f(www + nom);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(script({QString(texte).replace(u"%U"_s, serveur())}));
    }
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(u"update.cfg"_s, script({u"ADR "_s + serveur() + u"/long.inf"_s,
                                                       u"LOC \\version.txt"_s, u"TIT "_s + titre})));
    QVERIFY(dossier.writeFile(u"version.txt"_s, script({u"VER 1.0"_s})));

    // Presses the next button of the list in each real box, and notes whether the box and
    // its button were on the screen.
    QStringList aPresser = boutons;
    QStringList horsEcran;
    // No MessageBoxSeam is made in this test, so real modal boxes appear. This timer fires from
    // inside each box's own event loop and presses its buttons.
    QTimer presseur;
    presseur.setInterval(5);
    connect(&presseur, &QTimer::timeout, this, [&] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick with no box up, or with every button already pressed, does nothing.
        if (!boite || aPresser.isEmpty())
            return;
        const QString bouton = aPresser.takeFirst();
        const QRect ecran = boite->screen()->availableGeometry();
        for (QAbstractButton* b : boite->buttons()) {
            if (b->text() != bouton)
                continue;
            // A box is counted as off screen if either its frame or the button to press goes past
            // the available area.
            if (!ecran.contains(boite->frameGeometry()) ||
                !ecran.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())))
                horsEcran << bouton;
            b->click();
            return;
        }
        // Reached when no button of the box has the expected text.
        horsEcran << u"no button "_s + bouton;
    });
    presseur.start();

    // A generous bound: showing takes a few tens of milliseconds, the fault from 23 s to minutes.
    constexpr qint64 borne = 15000;
    QElapsedTimer montre;
    montre.start();
    QPointer<Fenêtre> f = ui::form<Fenêtre>();
    QVERIFY(f);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // Grabbing forces a paint with the long texts in place.
    const QImage premiere = f->grab().toImage();
    QVERIFY2(montre.elapsed() < borne, qPrintable(QString::number(montre.elapsed())));

    QElapsedTimer verifie;
    verifie.start();
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    // Lets painting queued by the check run before the second grab and before the time is read.
    QCoreApplication::processEvents();
    const QImage apres = f->grab().toImage();
    QVERIFY2(verifie.elapsed() < borne, qPrintable(QString::number(verifie.elapsed())));
    // Stopped before the checks, so a box that shows up late cannot be pressed during them.
    presseur.stop();

    // An empty list means every expected box did appear and got its button pressed.
    QVERIFY2(aPresser.isEmpty(), qPrintable(aPresser.join(u' ')));
    QVERIFY2(horsEcran.isEmpty(), qPrintable(horsEcran.join(u' ')));
    QCOMPARE(f->Terminé, true);
    QVERIFY(f->Command1->isEnabled());
    // What is shown holds what a screen can: the caption, each log line and the labels.
    const int ecran = f->screen()->geometry().width();
    // However long the TIT line is, the caption may be at most two screen widths wide.
    QVERIFY(f->fontMetrics().horizontalAdvance(f->caption()) <= 2 * ecran);
    for (const QString& ligne : f->journal().split(u"\r\n"_s))
        QVERIFY2(ligne.size() < 5000, qPrintable(QString::number(ligne.size())));
    for (const ui::Label* l : {f->Label3, f->Label4})
        QVERIFY(l->fontMetrics().horizontalAdvance(l->caption()) <= l->width());
    QVERIFY(!premiere.isNull() && !apres.isNull());
    // Unloading succeeds because the check has finished.
    QVERIFY(f->unload());
}

QTEST_MAIN(TstWindow)
#include "tst_window.moc"
