// The script language, run by the updater's own window object over real files in a
// temporary program folder, and against nginx on loopback for the downloads it makes.
#include "UpdateTestKit.h"

#include "support/FreePort.h"
#include "support/NginxPeer.h"
#include "ui/Events.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <memory>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace updatetest;

class TstScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lecture_data();
    void lecture();
    void commandes_data();
    void commandes();
    void versions_data();
    void versions();
    void description();
    void miseAJour_data();
    void miseAJour();

private:
    std::unique_ptr<testsupport::NginxPeer> m_nginx;
};

void TstScript::initTestCase()
{
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    NORVANE_START_PEER(*m_nginx);
}

void TstScript::cleanupTestCase()
{
    m_nginx.reset();
}

void TstScript::lecture_data()
{
    QTest::addColumn<QByteArray>("texte");
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QStringList>("boites");
    const QStringList aucune;
    QTest::newRow("a blank after the command")
        << "ADR http://h/i.inf\r\n"_ba << u"http://h/i.inf"_s << QString() << aucune;
    QTest::newRow("any fourth character")
        << "ADR_http://h/i.inf\r\n"_ba << u"http://h/i.inf"_s << QString() << aucune;
    QTest::newRow("argument taken as written") << "TIT  deux  \r\n"_ba << QString() << u" deux  "_s << aucune;
    QTest::newRow("LF alone ends no line") << "TIT a\nADR x\r\n"_ba << QString() << u"a\nADR x"_s << aucune;
    QTest::newRow("a lone CR takes the next character")
        << "TIT a\rXADR x\r\n"_ba << u"x"_s << u"a"_s << aucune;
    QTest::newRow("empty lines and a last line without CR LF")
        << "\r\n\r\nTIT a\r\n\r\nADR x"_ba << u"x"_s << u"a"_s << aucune;
    QTest::newRow("Windows-1252 text")
        << "TIT Mise \xe0 jour\r\n"_ba << QString() << u"Mise à jour"_s << aucune;
    QTest::newRow("lower case is unknown, and ends the run")
        << "adr x\r\nTIT a\r\n"_ba << QString() << QString()
        << QStringList{boiteGenerique(u"UnknownCommand"_s, u"adr x"_s)};
    QTest::newRow("a leading blank is unknown")
        << " ADR x\r\n"_ba << QString() << QString()
        << QStringList{boiteGenerique(u"UnknownCommand"_s, u" ADR x"_s)};
}

void TstScript::lecture()
{
    QFETCH(QByteArray, texte);
    QFETCH(QString, adresse);
    QFETCH(QString, titre);
    QFETCH(QStringList, boites);
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(u"s.txt"_s, texte));
    ui::MessageBoxSeam seam;
    Fenêtre f;
    f.CheminApp = dossier.path();
    f.Text1 = platform::fromWin1252(texte);
    f.InterprèteScript();
    QCOMPARE(f.AdresseInfos, adresse);
    QCOMPARE(f.Titre, titre);
    QString ecart;
    QVERIFY2(memesBoites(seam, boites, &ecart), qPrintable(ecart));
    QCOMPARE(f.Echec, short(boites.isEmpty() ? 0 : 1));
}

void TstScript::commandes_data()
{
    QTest::addColumn<QStringList>("lignes");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QStringList>("boites");
    QTest::addColumn<QString>("drapeaux"); // MajTrouvée, Echec, Arrêt
    QTest::addColumn<QStringList>("presents");
    QTest::addColumn<QStringList>("absents");
    QTest::addColumn<QString>("reste"); // what stays unread in Text1

    const QString ferme = testsupport::closedLoopbackHost();
    const QString cree = u"\r\nCreateDirectory\r\nDirectoryCreated"_s;
    const QString efface = u"\r\nDeleteMessage\r\nEndDeleteMessage"_s;
    const QStringList rien;
    QTest::newRow("MKD makes a folder") << QStringList{u"MKD \\neuf"_s} << cree << rien << u"000"_s
                                        << QStringList{u"neuf"_s} << rien << QString();
    QTest::newRow("MKD over a folder does nothing")
        << QStringList{u"MKD \\vide"_s} << QString() << rien << u"000"_s << QStringList{u"vide"_s} << rien
        << QString();
    QTest::newRow("MKD under a missing folder fails")
        << QStringList{u"MKD \\a\\b"_s, u"MKD \\neuf"_s} << u"\r\nCreateDirectory"_s
        << QStringList{boiteGenerique(u"*"_s, u"MKD \\a\\b"_s)} << u"110"_s << rien
        << QStringList{u"a"_s, u"neuf"_s} << u"MKD \\neuf\r\n"_s;
    QTest::newRow("RMD removes an empty folder") << QStringList{u"RMD \\vide"_s} << efface << rien << u"000"_s
                                                 << rien << QStringList{u"vide"_s} << QString();
    QTest::newRow("RMD of a folder with files fails")
        << QStringList{u"RMD \\ancien"_s} << u"\r\nDeleteMessage"_s
        << QStringList{boiteGenerique(u"*"_s, u"RMD \\ancien"_s)} << u"110"_s
        << QStringList{u"ancien/sous/b.txt"_s} << rien << QString();
    QTest::newRow("RMD of nothing") << QStringList{u"RMD \\absent"_s} << QString() << rien << u"000"_s << rien
                                    << rien << QString();
    QTest::newRow("ERD erases a tree") << QStringList{u"ERD \\ancien"_s} << efface << rien << u"000"_s
                                       << QStringList{u"vide"_s} << QStringList{u"ancien"_s} << QString();
    QTest::newRow("ERD of a file does nothing")
        << QStringList{u"ERD \\lecture.txt"_s} << QString() << rien << u"000"_s
        << QStringList{u"lecture.txt"_s} << rien << QString();
    QTest::newRow("DEL of a read-only file")
        << QStringList{u"DEL \\lecture.txt"_s} << efface << rien << u"000"_s << rien
        << QStringList{u"lecture.txt"_s} << QString();
    QTest::newRow("DEL of a hidden file") << QStringList{u"DEL \\.cache"_s} << efface << rien << u"000"_s
                                          << rien << QStringList{u".cache"_s} << QString();
    QTest::newRow("DEL matches names without regard to case")
        << QStringList{u"DEL \\ANCIEN\\Sous\\B.TXT"_s} << efface << rien << u"000"_s
        << QStringList{u"ancien/sous"_s} << QStringList{u"ancien/sous/b.txt"_s} << QString();
    QTest::newRow("DEL of a folder does nothing") << QStringList{u"DEL \\vide"_s} << QString() << rien
                                                  << u"000"_s << QStringList{u"vide"_s} << rien << QString();
    QTest::newRow("a drive letter names nothing")
        << QStringList{u"DEL C:\\lecture.txt"_s, u"MKD C:\\x"_s} << u"\r\nCreateDirectory"_s
        << QStringList{boiteGenerique(u"*"_s, u"MKD C:\\x"_s)} << u"110"_s << QStringList{u"lecture.txt"_s}
        << rien << QString();
    QTest::newRow("MSG with a line break")
        << QStringList{u"MSG un%CRLF%deux"_s} << QString() << QStringList{u"un\r\ndeux"_s} << u"000"_s << rien
        << rien << QString();
    QTest::newRow("MSG of four characters") << QStringList{u"MSG "_s} << QString() << QStringList{QString()}
                                            << u"000"_s << rien << rien << QString();
    QTest::newRow("OFF ends the run, the rest stays unread")
        << QStringList{u"OFF"_s, u"MKD \\neuf"_s} << QString() << rien << u"001"_s << rien
        << QStringList{u"neuf"_s} << u"MKD \\neuf\r\n"_s;
    QTest::newRow("unknown command") << QStringList{u"XYZ 1"_s, u"MKD \\neuf"_s} << QString()
                                     << QStringList{boiteGenerique(u"UnknownCommand"_s, u"XYZ 1"_s)}
                                     << u"110"_s << rien << QStringList{u"neuf"_s} << u"MKD \\neuf\r\n"_s;
    QTest::newRow("EXE of a missing program")
        << QStringList{u"EXE \\absent.exe"_s} << QString()
        << QStringList{boiteGenerique(u"LaunchError"_s, u"EXE \\absent.exe"_s)} << u"110"_s << rien << rien
        << QString();
    QTest::newRow("EXE with wait: in lower case")
        << QStringList{u"EXE wait:\\prog.exe"_s} << QString()
        << QStringList{boiteGenerique(u"LaunchError"_s, u"EXE wait:\\prog.exe"_s)} << u"110"_s << rien
        << QStringList{u"fait.txt"_s} << QString();
    QTest::newRow("EXE WAIT: runs a program of the folder to its end")
        << QStringList{u"EXE WAIT:\\PROG.exe"_s, u"DEL \\fait.txt"_s} << efface << rien << u"000"_s << rien
        << QStringList{u"fait.txt"_s} << QString();
    const QString dwn = u"DWN http://%1/f.bin;\\f.bin"_s.arg(ferme);
    QTest::newRow("DWN that fails") << QStringList{dwn, u"MKD \\neuf"_s} << u"\r\nDWN\r\nsuite"_s
                                    << QStringList{boiteGenerique(u"DownloadError"_s, dwn)} << u"110"_s
                                    << rien << QStringList{u"f.bin"_s, u"neuf"_s} << u"MKD \\neuf\r\n"_s;
    QTest::newRow("DWN without its target") << QStringList{u"DWN http://h/f.bin"_s} << QString()
                                            << QStringList{boiteGenerique(u"*"_s, u"DWN http://h/f.bin"_s)}
                                            << u"110"_s << rien << rien << QString();
    QTest::newRow("a line without argument, once failures are caught")
        << QStringList{u"MKD \\neuf"_s, u"TIT"_s, u"RMD \\vide"_s} << cree
        << QStringList{boiteGenerique(u"*"_s, u"TIT"_s)} << u"110"_s << QStringList{u"neuf"_s, u"vide"_s}
        << rien << u"RMD \\vide\r\n"_s;
}

void TstScript::commandes()
{
    QFETCH(QStringList, lignes);
    QFETCH(QString, journal);
    QFETCH(QStringList, boites);
    QFETCH(QString, drapeaux);
    QFETCH(QStringList, presents);
    QFETCH(QStringList, absents);
    QFETCH(QString, reste);

    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(u"ancien/a.txt"_s, "a"));
    QVERIFY(dossier.writeFile(u"ancien/sous/b.txt"_s, "b"));
    QVERIFY(QDir(dossier.path()).mkdir(u"vide"_s));
    QVERIFY(dossier.writeFile(u"lecture.txt"_s, "r"));
    QVERIFY(dossier.writeFile(u".cache"_s, "h"));
    QVERIFY(dossier.writeFile(u"prog.exe"_s, "#!/bin/sh\nsleep 0.2\necho fini > fait.txt\n"));
    QFile::setPermissions(dossier.filePath(u"prog.exe"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(dossier.filePath(u"lecture.txt"_s), QFile::ReadOwner);
    QFile::setPermissions(dossier.filePath(u"ancien/sous/b.txt"_s), QFile::ReadOwner);
    QDir::setCurrent(dossier.path());

    ui::MessageBoxSeam seam;
    Fenêtre f;
    f.CheminApp = dossier.path();
    for (const QString& l : lignes)
        f.Text1 += l + u"\r\n"_s;
    f.InterprèteScript();

    QCOMPARE(f.journal(), journal);
    QString ecart;
    QVERIFY2(memesBoites(seam, boites, &ecart), qPrintable(ecart));
    QCOMPARE(QString::number(f.MajTrouvée) + QString::number(f.Echec) + QString::number(f.Arrêt), drapeaux);
    for (const QString& p : presents)
        QVERIFY2(QFileInfo::exists(dossier.filePath(p)), qPrintable(p));
    for (const QString& p : absents)
        QVERIFY2(!QFileInfo::exists(dossier.filePath(p)), qPrintable(p));
    QCOMPARE(f.Text1, reste);
    QDir::setCurrent(QDir::tempPath());
}

void TstScript::versions_data()
{
    QTest::addColumn<QString>("installee");
    QTest::addColumn<QString>("annoncee");
    QTest::addColumn<QString>("issue"); // "update", "none", or the pattern of the one box
    QTest::newRow("1.9 then 1.10") << u"1.9"_s << u"1.10"_s << u"update"_s;
    QTest::newRow("1.2.3 then 1.2.4") << u"1.2.3"_s << u"1.2.4"_s << u"update"_s;
    QTest::newRow("1.2.3 then 1.3") << u"1.2.3"_s << u"1.3"_s << u"update"_s;
    QTest::newRow("0.11.0 then 0.12") << u"0.11.0"_s << u"0.12"_s << u"update"_s;
    QTest::newRow("1.10 then 1.9") << u"1.10"_s << u"1.9"_s << u"none"_s;
    QTest::newRow("equal") << u"1.2.3"_s << u"1.2.3"_s << u"none"_s;
    QTest::newRow("1.2 then 1.2.0") << u"1.2"_s << u"1.2.0"_s << u"none"_s;
    QTest::newRow("installed not numeric")
        << u"1.2b"_s << u"1.3"_s << u"InvalidVersionNumberInVersionFileError"_s;
    QTest::newRow("installed empty") << QString() << u"1.3"_s << u"InvalidVersionNumberInVersionFileError"_s;
    QTest::newRow("announced not numeric")
        << u"1.2"_s << u"1.x"_s
        << boiteGenerique(u"InvalidVersionNumberError"_s, u"CMV 1.x;d;http://h/s.qsx"_s);
    QTest::newRow("announced empty") << u"1.2"_s << QString()
                                     << boiteGenerique(u"InvalidVersionNumberError"_s,
                                                       u"CMV ;d;http://h/s.qsx"_s);
}

void TstScript::versions()
{
    QFETCH(QString, installee);
    QFETCH(QString, annoncee);
    QFETCH(QString, issue);
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    ui::MessageBoxSeam seam;
    seam.pushAnswer(ui::MsgAnswer::Ok);
    seam.pushAnswer(ui::MsgAnswer::No);
    Fenêtre f;
    f.CheminApp = dossier.path();
    f.Text1 =
        u"TIT T\r\nVER "_s + installee + u"\r\nCMV "_s + annoncee + u";d;http://h/s.qsx\r\nMKD \\suite\r\n"_s;
    f.InterprèteScript();

    QString ecart;
    if (issue == u"update") {
        QCOMPARE(f.journal(), u"\r\nTrouvé T\r\nUpdateCanceledByUser"_s);
        QVERIFY2(memesBoites(seam, {u"T\r\nd"_s, u"InstallUpdate"_s}, &ecart), qPrintable(ecart));
        QCOMPARE(seam.records().at(1).style & ui::mb::ButtonsMask, ui::mb::YesNo);
        QCOMPARE(f.MajTrouvée, short(1));
        QCOMPARE(f.Echec, short(0));
        QVERIFY(!QFileInfo::exists(dossier.filePath(u"suite"_s)));
    } else if (issue == u"none") {
        QCOMPARE(seam.count(), 0);
        QCOMPARE(f.MajTrouvée, short(0));
        QVERIFY(QFileInfo::exists(dossier.filePath(u"suite"_s)));
    } else {
        QVERIFY2(memesBoites(seam, {issue}, &ecart), qPrintable(ecart));
        QCOMPARE(seam.records().at(0).style & ui::mb::IconMask, ui::mb::Critical);
        QCOMPARE(f.MajTrouvée, short(1));
        QCOMPARE(f.Echec, short(1));
        QVERIFY(!QFileInfo::exists(dossier.filePath(u"suite"_s)));
    }
}

void TstScript::description()
{
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    ui::MessageBoxSeam seam;
    seam.pushAnswer(ui::MsgAnswer::Ok);
    seam.pushAnswer(ui::MsgAnswer::No);
    Fenêtre f;
    f.CheminApp = dossier.path();
    f.Text1 = u"TIT Norvane\r\nVER 1.0\r\nCMV 2.0;un%PTV%deux%CRLF%trois;http://h/s.qsx\r\n"_s;
    f.InterprèteScript();
    QString ecart;
    QVERIFY2(memesBoites(seam, {u"Norvane\r\nun;deux\r\ntrois"_s, u"InstallUpdate"_s}, &ecart),
             qPrintable(ecart));
}

// A whole update through the start button: the update script downloaded from nginx runs
// nested in the check, then the re-check shows the new state.
void TstScript::miseAJour_data()
{
    QTest::addColumn<QStringList>("maj"); // the update script; %U is the server's address
    QTest::addColumn<QStringList>("boites");
    QTest::addColumn<QStringList>("presents");
    QTest::addColumn<QStringList>("absents");
    QTest::addColumn<QString>("fin");      // how the log ends, or "closed"
    QTest::addColumn<QString>("versions"); // Label3 / Label4 afterwards

    const QString cmv = u"CMV 1.1;Nouveau;%U/maj.qsx"_s;
    QTest::newRow("folders, downloads, deletes, a message")
        << QStringList{u"MKD \\donnees"_s, u"DWN %U/charge.bin;\\donnees\\charge.bin"_s,
                       u"DEL \\ancien.txt"_s, u"DWN %U/v11.txt;\\version.txt"_s, u"MSG Fini%CRLF%ok"_s}
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s, u"Fini\r\nok"_s}
        << QStringList{u"donnees/charge.bin"_s}
        << QStringList{u"ancien.txt"_s, u"Script.qsx"_s, u"version.txt.tmp"_s}
        << u"\r\nUpdateInformationsFileEndScanMessage\r\nNoUpdateAvailableMessage\r\nUpdateInformationsFileEndScanMessage"_s
        << u"1.1/1.1"_s;
    QTest::newRow("OFF ends both runs and the updater")
        << QStringList{u"MKD \\donnees"_s, u"OFF"_s, u"MKD \\jamais"_s}
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s} << QStringList{u"donnees"_s}
        << QStringList{u"jamais"_s, u"Script.qsx"_s, u"version.txt.tmp"_s} << u"closed"_s << u"1.0/1.1"_s;
    QTest::newRow("a script that deletes its own file")
        << QStringList{u"DEL \\Script.qsx"_s}
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s, boiteGenerique(u"*"_s, cmv)} << QStringList{}
        << QStringList{u"Script.qsx"_s, u"version.txt.tmp"_s}
        << u"\r\nDeleteMessage\r\nEndDeleteMessage\r\n*UpdateFailedErrorMessage"_s << u"1.0/1.1"_s;
    QTest::newRow("a failing command stops the update")
        << QStringList{u"DWN %U/absent.bin;\\x.bin"_s, u"MKD \\jamais"_s}
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s,
                       boiteGenerique(u"DownloadError"_s, u"DWN %U/absent.bin;\\x.bin"_s)}
        << QStringList{} << QStringList{u"jamais"_s, u"x.bin"_s, u"Script.qsx"_s}
        << u"*\r\nUpdateFailedErrorMessage"_s << u"1.0/1.1"_s;
}

void TstScript::miseAJour()
{
    QFETCH(QStringList, maj);
    QFETCH(QStringList, boites);
    QFETCH(QStringList, presents);
    QFETCH(QStringList, absents);
    QFETCH(QString, fin);
    QFETCH(QString, versions);

    const QString serveur = u"http://127.0.0.1:%1"_s.arg(m_nginx->port());
    auto avecServeur = [&serveur](QStringList l) {
        for (QString& s : l)
            s.replace(u"%U"_s, serveur);
        return l;
    };
    const QString www = m_nginx->rootFolder() + u'/';
    auto ecrire = [](const QString& chemin, const QByteArray& octets) {
        QFile f(chemin);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(octets) == octets.size();
    };
    QVERIFY(ecrire(www + u"info.inf"_s, script({u"CMV 1.1;Nouveau;"_s + serveur + u"/maj.qsx"_s})));
    QVERIFY(ecrire(www + u"maj.qsx"_s, script(avecServeur(maj))));
    QVERIFY(ecrire(www + u"charge.bin"_s, QByteArray(50'000, 'c')));
    QVERIFY(ecrire(www + u"v11.txt"_s, script({u"VER 1.1"_s})));

    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(
        u"update.cfg"_s, script({u"ADR "_s + serveur + u"/info.inf"_s, u"LOC \\version.txt"_s, u"TIT T"_s})));
    QVERIFY(dossier.writeFile(u"version.txt"_s, script({u"VER 1.0"_s})));
    QVERIFY(dossier.writeFile(u"ancien.txt"_s, "vieux"));

    ui::MessageBoxSeam seam;
    seam.pushAnswer(ui::MsgAnswer::Ok);
    seam.pushAnswer(ui::MsgAnswer::Yes);
    QPointer<Fenêtre> f = ui::form<Fenêtre>();
    QVERIFY(ui::isLoaded<Fenêtre>());
    QCOMPARE(f->Label3->caption() + u'/' + f->Label4->caption(), u"1.0/1.1"_s);
    f->Command1_Click();

    QString ecart;
    QVERIFY2(memesBoites(seam, avecServeur(boites), &ecart), qPrintable(ecart));
    for (const QString& p : presents)
        QVERIFY2(QFileInfo::exists(dossier.filePath(p)), qPrintable(p));
    for (const QString& p : absents)
        QVERIFY2(!QFileInfo::exists(dossier.filePath(p)), qPrintable(p));
    if (presents.contains(u"donnees/charge.bin"_s))
        QCOMPARE(dossier.readFile(u"donnees/charge.bin"_s), QByteArray(50'000, 'c'));
    if (fin == u"closed") {
        QVERIFY(!ui::isLoaded<Fenêtre>());
        QCoreApplication::processEvents(); // the unloaded window is released
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    } else {
        QVERIFY2(correspond(u"*"_s + fin, f->journal()), qPrintable(f->journal()));
        QCOMPARE(f->Terminé, short(1));
        QVERIFY(f->Command1->isEnabled() && f->Command2->isEnabled());
    }
    QCOMPARE(f->Label3->caption() + u'/' + f->Label4->caption(), versions);
    ui::unloadForm<Fenêtre>();
    QCoreApplication::processEvents(); // the unloaded window is released
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TstScript)
#include "tst_script.moc"
