// The script language: the interpreter alone, with no window, over real files in a temporary
// program folder and against nginx on loopback for the downloads it makes. A stand-in for
// the window records what it is told to show and answers what it is asked.
#include "UpdateTestKit.h"

#include "platform/HttpDownload.h"
#include "support/FreePort.h"
#include "support/NginxPeer.h"
#include "ui/Events.h"
#include "Update/Interprete.h"

#include <memory>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQueue>

using namespace Qt::StringLiterals;
using namespace updatetest;

namespace
{

// Reports no progress. It only waits through ui::waitUntil until the download is ready or the
// deadline tick passes.
class SansProgression : public platform::DownloadObserver
{
public:
    void waitFor(std::uint32_t deadlineTick, const std::function<bool()>& ready) override
    {
        ui::waitUntil(deadlineTick, ready);
    }
};

// What a window would show, as text: the log as the window keeps it, the boxes in order
// with their kind ("E" error, "I" information, "Q" question), both version labels.
class HoteFactice : public HôteInterpréteur
{
public:
    // Each entry is prefixed with CR LF. An empty log is an empty string, and one entry "X" gives
    // "\r\nX", which is why the expected logs start with "\r\n".
    void ajouteJournal(const QString& message) override { journal += u"\r\n"_s + message; }
    void montreVersionInstallée(const QString& version) override { installee = version; }
    void montreVersionDisponible(const QString& version) override { disponible = version; }
    void montre(const QString& texte, Boîte genre) override
    {
        boites << texte;
        // Every kind other than Erreur is recorded as 'I'.
        genres += genre == Boîte::Erreur ? u'E' : u'I';
    }
    bool demande(const QString& question) override
    {
        boites << question;
        genres += u'Q';
        // Answers come from the queue in order. An empty queue answers no, so an unplanned
        // question is declined.
        return !reponses.isEmpty() && reponses.dequeue();
    }
    bool TéléchargeFichier(const QString& url, const QString& cible) override
    {
        SansProgression observateur;
        // An empty target fails without any network access. Otherwise the call blocks until the
        // download ends, since SansProgression only waits.
        return !cible.isEmpty() &&
               platform::downloadFile(url, cible, u"Vestrade Direct Update"_s, observateur);
    }
    void laisseVivre() override
    {
        // Counts every pass of the window's events. commandes compares this count with the starts
        // that were logged.
        ++tours;
        if (pendantLesEvenements)
            pendantLesEvenements();
    }
    void revérifie() override
    {
        // Records the buffer only when a test has set interpreteur.
        if (interpreteur)
            reverifications << interpreteur->Text1;
        if (pendantLaReverification)
            pendantLaReverification();
    }

    // Not owned. It stays null unless a test needs the re-checks recorded.
    const Interpréteur* interpreteur = nullptr;
    QString journal;
    QStringList boites;
    QString genres;
    QString installee, disponible;
    QQueue<bool> reponses;
    QStringList reverifications; // the buffer as each re-check found it
    int tours = 0;
    std::function<void()> pendantLesEvenements; // what else happens while the events run
    std::function<void()> pendantLaReverification;
};

// ecart is filled before any comparison, so a failure message always shows what was displayed. The
// counts must match, and then each box must match its pattern at the same position through
// correspond.
bool memes(const QStringList& vus, const QStringList& motifs, QString* ecart)
{
    *ecart = u"shown: ["_s + vus.join(u"] ["_s) + u']';
    if (vus.size() != motifs.size())
        return false;
    for (qsizetype i = 0; i < vus.size(); ++i) {
        if (!correspond(motifs.at(i), vus.at(i)))
            return false;
    }
    return true;
}

// Gives one digit per flag, in the order MajTrouvée, Echec, Arrêt. For example, an update found
// with a failure and no stop gives "110".
QString etatDrapeaux(const Interpréteur& i)
{
    return QString::number(int{i.MajTrouvée}) + QString::number(int{i.Echec}) + QString::number(int{i.Arrêt});
}

} // namespace

class TstScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void extraitChamp_data();
    void extraitChamp();
    void lecture_data();
    void lecture();
    void scan_data();
    void scan();
    void commandes_data();
    void commandes();
    void versions_data();
    void versions();
    void description();
    void imbrique_data();
    void imbrique();
    void delEnEchec_data();
    void delEnEchec();
    void reverificationAPart();

private:
    // Only valid between initTestCase and cleanupTestCase, while m_nginx exists.
    QString serveur() const { return u"http://127.0.0.1:%1"_s.arg(m_nginx->port()); }
    std::unique_ptr<testsupport::NginxPeer> m_nginx;
};

void TstScript::initTestCase()
{
    // One server serves the whole test case. Each test writes the files it needs into its root
    // folder before running a script.
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    NORVANE_START_PEER(*m_nginx);
}

void TstScript::cleanupTestCase()
{
    // Destroys the peer after the last test.
    m_nginx.reset();
}

void TstScript::extraitChamp_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("resteAttendu");
    QTest::addColumn<QString>("champAttendu");
    // ExtraitChamp appends the text up to the first ';' to champ and leaves the ';' at the front
    // of texte. With "b;c" and champ "a", that gives texte ";c" and champ "ab". Because the ';'
    // stays, a second call extracts nothing until the caller drops it, as the row with ";b" shows.
    QTest::newRow("up to the first ; which stays") << u"a;b;c"_s << QString() << u";b;c"_s << u"a"_s;
    QTest::newRow("appended to the field") << u"b;c"_s << u"a"_s << u";c"_s << u"ab"_s;
    QTest::newRow("no ; left: all of it") << u"abc"_s << QString() << QString() << u"abc"_s;
    QTest::newRow("a ; in front: nothing moves") << u";b"_s << u"a"_s << u";b"_s << u"a"_s;
    QTest::newRow("empty") << QString() << u"a"_s << QString() << u"a"_s;
}

void TstScript::extraitChamp()
{
    QFETCH(QString, texte);
    QFETCH(QString, champ);
    QFETCH(QString, resteAttendu);
    QFETCH(QString, champAttendu);
    ExtraitChamp(texte, champ);
    QCOMPARE(texte, resteAttendu);
    QCOMPARE(champ, champAttendu);
}

void TstScript::lecture_data()
{
    QTest::addColumn<QByteArray>("texte");
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QStringList>("boites");
    const QStringList aucune;
    // A command is three letters and then any single character. The argument is everything after
    // it, as written.
    QTest::newRow("a blank after the command")
        << "ADR http://h/i.inf\r\n"_ba << u"http://h/i.inf"_s << QString() << aucune;
    QTest::newRow("any fourth character")
        << "ADR_http://h/i.inf\r\n"_ba << u"http://h/i.inf"_s << QString() << aucune;
    // "TIT  deux  " keeps the second blank and the trailing blanks: " deux  ".
    QTest::newRow("argument taken as written") << "TIT  deux  \r\n"_ba << QString() << u" deux  "_s << aucune;
    // Only CR LF ends a line. The LF stays inside the title, together with the text "ADR x".
    QTest::newRow("LF alone ends no line") << "TIT a\nADR x\r\n"_ba << QString() << u"a\nADR x"_s << aucune;
    // A lone CR ends the line and also consumes the character after it. So "X" disappears, and
    // "ADR x" is read as its own line.
    QTest::newRow("a lone CR takes the next character")
        << "TIT a\rXADR x\r\n"_ba << u"x"_s << u"a"_s << aucune;
    QTest::newRow("empty lines and a last line without CR LF")
        << "\r\n\r\nTIT a\r\n\r\nADR x"_ba << u"x"_s << u"a"_s << aucune;
    QTest::newRow("Windows-1252 text")
        << "TIT Mise \xe0 jour\r\n"_ba << QString() << u"Mise à jour"_s << aucune;
    // Command names are case-sensitive. An unknown one shows an error box and stops the run, so
    // the TIT that follows is never read.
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
    HoteFactice hote;
    Interpréteur interpreteur(hote);
    interpreteur.CheminApp = dossier.path();
    // The interpreter reads Text1, which holds the bytes decoded from Windows-1252.
    interpreteur.Text1 = platform::fromWin1252(texte);
    interpreteur.InterprèteScript();
    QCOMPARE(interpreteur.AdresseInfos, adresse);
    QCOMPARE(interpreteur.Titre, titre);
    QString ecart;
    QVERIFY2(memes(hote.boites, boites, &ecart), qPrintable(ecart));
    // In these rows every box is an error, and Echec is set exactly when a box was shown.
    QCOMPARE(hote.genres, QString(boites.size(), u'E'));
    QCOMPARE(interpreteur.Echec, !boites.isEmpty());
}

// The display scan takes values and shows both versions; it acts on nothing and shows no box.
void TstScript::scan_data()
{
    QTest::addColumn<QStringList>("lignes");
    QTest::addColumn<QString>("valeurs");    // AdresseInfos|FichierVersion|Titre|VersionLocale
    QTest::addColumn<QString>("etiquettes"); // installed/available as shown
    QTest::addColumn<QString>("drapeaux");   // MajTrouvée, Echec, Arrêt
    // LOC prefixes the program folder to a path that starts with a backslash. VER is stored
    // without its dots ("1.2" becomes "12"), while the label shows the version as written.
    QTest::newRow("values and both versions")
        << QStringList{u"ADR http://h/i.inf"_s, u"LOC \\v.txt"_s, u"TIT T"_s, u"VER 1.2"_s,
                       u"CMV 1.3;d;http://h/s.qsx"_s}
        << u"http://h/i.inf|%D\\v.txt|T|12"_s << u"1.2/1.3"_s << u"000"_s;
    QTest::newRow("a path without a backslash is taken as written")
        << QStringList{u"LOC /ailleurs/v.txt"_s} << u"|/ailleurs/v.txt||"_s << u"/"_s << u"000"_s;
    QTest::newRow("commands that act are passed over")
        << QStringList{u"MKD \\neuf"_s, u"OFF"_s, u"MSG x"_s, u"XYZ"_s, u"TIT apres"_s} << u"||apres|"_s
        << u"/"_s << u"000"_s;
    // A CMV line without both of its ';' leaves the available label empty.
    QTest::newRow("a CMV without its separators shows nothing")
        << QStringList{u"VER 1.2"_s, u"CMV 1.3;d"_s} << u"|||1.2"_s << u"1.2/"_s << u"000"_s;
    QTest::newRow("an empty announced version is shown as such")
        << QStringList{u"VER 1.2"_s, u"CMV ;d;u"_s} << u"|||12"_s << u"1.2/"_s << u"000"_s;
    // A non-numeric installed version sets MajTrouvée and Echec, with no box (see 533).
    QTest::newRow("an installed version that is no number")
        << QStringList{u"VER 1.2b"_s, u"CMV 1.3;d;u"_s} << u"|||12b"_s << u"1.2b/1.3"_s << u"110"_s;
}

void TstScript::scan()
{
    QFETCH(QStringList, lignes);
    QFETCH(QString, valeurs);
    QFETCH(QString, etiquettes);
    QFETCH(QString, drapeaux);
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    HoteFactice hote;
    Interpréteur interpreteur(hote);
    interpreteur.CheminApp = dossier.path();
    for (const QString& l : lignes)
        interpreteur.Text1 += l + u"\r\n"_s;
    // The display scan consumes the whole of Text1 (see 535), and it acts on nothing (see 536).
    interpreteur.InterprèteScript2();
    // All four values are joined with '|', so one comparison reports every one of them. %D stands
    // for the program folder.
    QCOMPARE(interpreteur.AdresseInfos + u'|' + interpreteur.FichierVersion + u'|' + interpreteur.Titre +
                 u'|' + interpreteur.VersionLocale,
             valeurs.replace(u"%D"_s, dossier.path()));
    QCOMPARE(hote.installee + u'/' + hote.disponible, etiquettes);
    QCOMPARE(etatDrapeaux(interpreteur), drapeaux);
    QCOMPARE(hote.boites, QStringList());
    QCOMPARE(hote.journal, QString());
    QCOMPARE(interpreteur.Text1, QString());
    QVERIFY(!QFileInfo::exists(dossier.filePath(u"neuf"_s)));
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

    // Downloads from this host fail.
    const QString ferme = testsupport::closedLoopbackHost();
    // cree and efface are the log entries of a completed creation and of a completed deletion.
    const QString cree = u"\r\nCreateDirectory\r\nDirectoryCreated"_s;
    const QString efface = u"\r\nDeleteMessage\r\nEndDeleteMessage"_s;
    const QStringList rien;
    QTest::newRow("MKD makes a folder") << QStringList{u"MKD \\neuf"_s} << cree << rien << u"000"_s
                                        << QStringList{u"neuf"_s} << rien << QString();
    QTest::newRow("MKD over a folder does nothing")
        << QStringList{u"MKD \\vide"_s} << QString() << rien << u"000"_s << QStringList{u"vide"_s} << rien
        << QString();
    // "a" does not exist, so the second level cannot be made. The start is logged but not its end,
    // flags become 110, and the next line stays unread.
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
    // A missing folder logs nothing and is no error.
    QTest::newRow("RMD of nothing") << QStringList{u"RMD \\absent"_s} << QString() << rien << u"000"_s << rien
                                    << rien << QString();
    // The whole tree goes, including the read-only ancien/sous/b.txt.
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
    // The path \ANCIEN\Sous\B.TXT finds ancien/sous/b.txt. Only the file goes, and its folder
    // stays.
    QTest::newRow("DEL matches names without regard to case")
        << QStringList{u"DEL \\ANCIEN\\Sous\\B.TXT"_s} << efface << rien << u"000"_s
        << QStringList{u"ancien/sous"_s} << QStringList{u"ancien/sous/b.txt"_s} << QString();
    QTest::newRow("DEL of a folder does nothing") << QStringList{u"DEL \\vide"_s} << QString() << rien
                                                  << u"000"_s << QStringList{u"vide"_s} << rien << QString();
    // The DEL line silently does nothing, and the MKD line fails, so lecture.txt stays.
    QTest::newRow("a drive letter names nothing")
        << QStringList{u"DEL C:\\lecture.txt"_s, u"MKD C:\\x"_s} << u"\r\nCreateDirectory"_s
        << QStringList{boiteGenerique(u"*"_s, u"MKD C:\\x"_s)} << u"110"_s << QStringList{u"lecture.txt"_s}
        << rien << QString();
    // %CRLF% becomes CR LF. MSG boxes are recorded as information boxes (see 666).
    QTest::newRow("MSG with a line break")
        << QStringList{u"MSG un%CRLF%deux"_s} << QString() << QStringList{u"un\r\ndeux"_s} << u"000"_s << rien
        << rien << QString();
    // "MSG " is exactly four characters and shows an empty box.
    QTest::newRow("MSG of four characters") << QStringList{u"MSG "_s} << QString() << QStringList{QString()}
                                            << u"000"_s << rien << rien << QString();
    // OFF sets only Arrêt, giving "001", and leaves every later line in Text1.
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
    // The "wait:" prefix is case-sensitive. In lower case it is taken as part of the path, so the
    // launch fails and fait.txt is never written.
    QTest::newRow("EXE with wait: in lower case")
        << QStringList{u"EXE wait:\\prog.exe"_s} << QString()
        << QStringList{boiteGenerique(u"LaunchError"_s, u"EXE wait:\\prog.exe"_s)} << u"110"_s << rien
        << QStringList{u"fait.txt"_s} << QString();
    // PROG.exe finds prog.exe. Because the program is waited for, the fait.txt written after its
    // 0.2 s sleep exists when DEL runs.
    QTest::newRow("EXE WAIT: runs a program of the folder to its end")
        << QStringList{u"EXE WAIT:\\PROG.exe"_s, u"DEL \\fait.txt"_s} << efface << rien << u"000"_s << rien
        << QStringList{u"fait.txt"_s} << QString();
    // A download is written as url;target.
    const QString dwn = u"DWN http://%1/f.bin;\\f.bin"_s.arg(ferme);
    QTest::newRow("DWN that fails") << QStringList{dwn, u"MKD \\neuf"_s} << u"\r\nDWN\r\nsuite"_s
                                    << QStringList{boiteGenerique(u"DownloadError"_s, dwn)} << u"110"_s
                                    << rien << QStringList{u"f.bin"_s, u"neuf"_s} << u"MKD \\neuf\r\n"_s;
    QTest::newRow("DWN without its target") << QStringList{u"DWN http://h/f.bin"_s} << QString()
                                            << QStringList{boiteGenerique(u"*"_s, u"DWN http://h/f.bin"_s)}
                                            << u"110"_s << rien << rien << QString();
    // A third field is ignored. The file from the server is stored at the target.
    QTest::newRow("DWN stores the file at its target")
        << QStringList{u"DWN %U/charge.bin;\\charge.bin;en trop"_s}
        << u"\r\nDWN\r\nsuite\r\nEndDownloadMessage"_s << rien << u"000"_s << QStringList{u"charge.bin"_s}
        << rien << QString();
    // After a successful MKD, a TIT with no argument gives a generic error box naming the TIT
    // line. The run stops there, and the RMD line stays unread.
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

    // Rewritten for every row, so the expected content "charge" is always there.
    QFile charge(m_nginx->rootFolder() + u"/charge.bin"_s);
    QVERIFY(charge.open(QIODevice::WriteOnly | QIODevice::Truncate));
    charge.write("charge");
    charge.close();
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(u"ancien/a.txt"_s, "a"));
    QVERIFY(dossier.writeFile(u"ancien/sous/b.txt"_s, "b"));
    QVERIFY(QDir(dossier.path()).mkdir(u"vide"_s));
    QVERIFY(dossier.writeFile(u"lecture.txt"_s, "r"));
    QVERIFY(dossier.writeFile(u".cache"_s, "h"));
    // The script writes fait.txt into the current folder, hence the setCurrent on 654.
    QVERIFY(dossier.writeFile(u"prog.exe"_s, "#!/bin/sh\nsleep 0.2\necho fini > fait.txt\n"));
    QFile::setPermissions(dossier.filePath(u"prog.exe"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Read-only files check that DEL and ERD still remove them.
    QFile::setPermissions(dossier.filePath(u"lecture.txt"_s), QFile::ReadOwner);
    QFile::setPermissions(dossier.filePath(u"ancien/sous/b.txt"_s), QFile::ReadOwner);
    QDir::setCurrent(dossier.path());

    HoteFactice hote;
    Interpréteur interpreteur(hote);
    interpreteur.CheminApp = dossier.path();
    for (const QString& l : lignes)
        interpreteur.Text1 += QString(l).replace(u"%U"_s, serveur()) + u"\r\n"_s;
    interpreteur.InterprèteScript();

    QCOMPARE(hote.journal, journal);
    QString ecart;
    QVERIFY2(memes(hote.boites, boites, &ecart), qPrintable(ecart));
    // The boxes are information boxes only in the MSG rows, and error boxes in every other row.
    QCOMPARE(hote.genres, QString(boites.size(), lignes.first().startsWith(u"MSG"_s) ? u'I' : u'E'));
    QCOMPARE(etatDrapeaux(interpreteur), drapeaux);
    for (const QString& p : presents)
        QVERIFY2(QFileInfo::exists(dossier.filePath(p)), qPrintable(p));
    for (const QString& p : absents)
        QVERIFY2(!QFileInfo::exists(dossier.filePath(p)), qPrintable(p));
    if (presents.contains(u"charge.bin"_s))
        QCOMPARE(dossier.readFile(u"charge.bin"_s), "charge"_ba);
    QCOMPARE(interpreteur.Text1, reste);
    // Each logged start lets the window's events run once before the work.
    QCOMPARE(hote.tours, int(journal.count(u"\r\nCreateDirectory"_s) + journal.count(u"\r\nDeleteMessage"_s) +
                             journal.count(u"\r\nDWN"_s)));
    // Sets the current folder back to the temporary folder, away from the program folder used by
    // this row.
    QDir::setCurrent(QDir::tempPath());
}

void TstScript::versions_data()
{
    QTest::addColumn<QString>("installee");
    QTest::addColumn<QString>("annoncee");
    QTest::addColumn<QString>("issue"); // "update", "none", or the pattern of the one box
    // Parts are compared as numbers, so 1.10 is newer than 1.9.
    QTest::newRow("1.9 then 1.10") << u"1.9"_s << u"1.10"_s << u"update"_s;
    QTest::newRow("1.2.3 then 1.2.4") << u"1.2.3"_s << u"1.2.4"_s << u"update"_s;
    QTest::newRow("1.2.3 then 1.3") << u"1.2.3"_s << u"1.3"_s << u"update"_s;
    QTest::newRow("0.11.0 then 0.12") << u"0.11.0"_s << u"0.12"_s << u"update"_s;
    QTest::newRow("1.10 then 1.9") << u"1.10"_s << u"1.9"_s << u"none"_s;
    QTest::newRow("equal") << u"1.2.3"_s << u"1.2.3"_s << u"none"_s;
    // 1.2.0 does not count as newer than 1.2.
    QTest::newRow("1.2 then 1.2.0") << u"1.2"_s << u"1.2.0"_s << u"none"_s;
    // A faulty installed version shows only the message, while a faulty announced version shows
    // the message with its CMV line.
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
    HoteFactice hote;
    // One "no": a found update is declined.
    hote.reponses.enqueue(false);
    Interpréteur interpreteur(hote);
    interpreteur.CheminApp = dossier.path();
    interpreteur.Text1 =
        u"TIT T\r\nVER "_s + installee + u"\r\nCMV "_s + annoncee + u";d;http://h/s.qsx\r\nMKD \\suite\r\n"_s;
    interpreteur.InterprèteScript();

    QString ecart;
    if (issue == u"update") {
        // The log records the title that was found and then the cancel. The boxes are the
        // description (information) followed by the question.
        QCOMPARE(hote.journal, u"\r\nTrouvé T\r\nUpdateCanceledByUser"_s);
        QVERIFY2(memes(hote.boites, {u"T\r\nd"_s, u"InstallUpdate"_s}, &ecart), qPrintable(ecart));
        QCOMPARE(hote.genres, u"IQ"_s);
        QCOMPARE(interpreteur.MajTrouvée, true);
        QCOMPARE(interpreteur.Echec, false);
        QVERIFY(!QFileInfo::exists(dossier.filePath(u"suite"_s)));
    } else if (issue == u"none") {
        QCOMPARE(hote.boites.size(), 0);
        QCOMPARE(interpreteur.MajTrouvée, false);
        QVERIFY(QFileInfo::exists(dossier.filePath(u"suite"_s)));
    } else {
        QVERIFY2(memes(hote.boites, {issue}, &ecart), qPrintable(ecart));
        QCOMPARE(hote.genres, u"E"_s);
        QCOMPARE(interpreteur.MajTrouvée, true);
        QCOMPARE(interpreteur.Echec, true);
        QVERIFY(!QFileInfo::exists(dossier.filePath(u"suite"_s)));
    }
    // The full interpreter leaves the labels to the scan.
    QCOMPARE(hote.installee + hote.disponible, QString());
}

void TstScript::description()
{
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    HoteFactice hote;
    hote.reponses.enqueue(false);
    Interpréteur interpreteur(hote);
    interpreteur.CheminApp = dossier.path();
    // %PTV% becomes ';' and %CRLF% becomes CR LF. A literal ';' would split the CMV fields.
    interpreteur.Text1 = u"TIT Norvane\r\nVER 1.0\r\nCMV 2.0;un%PTV%deux%CRLF%trois;http://h/s.qsx\r\n"_s;
    interpreteur.InterprèteScript();
    QString ecart;
    QVERIFY2(memes(hote.boites, {u"Norvane\r\nun;deux\r\ntrois"_s, u"InstallUpdate"_s}, &ecart),
             qPrintable(ecart));
}

// An accepted update: its script is fetched from nginx and runs nested in the current run;
// once it ran to its end, the saved rest comes back and the window checks again.
void TstScript::imbrique_data()
{
    QTest::addColumn<QStringList>("maj"); // the update script; %U is the server's address
    QTest::addColumn<bool>("oui");
    QTest::addColumn<QStringList>("boites");
    QTest::addColumn<QString>("drapeaux");
    QTest::addColumn<QStringList>("reverifications");
    QTest::addColumn<QStringList>("presents");
    QTest::addColumn<QStringList>("absents");
    QTest::addColumn<QString>("reste");
    QTest::addColumn<QString>("fin"); // how the log ends

    const QString cmv = u"CMV 1.1;Nouveau;%U/maj.qsx"_s;
    const QStringList question = {u"T\r\nNouveau"_s, u"InstallUpdate"_s};
    const QString apres = u"MKD \\apres\r\n"_s;
    // After a successful nested run, flags are "100" and Script.qsx is gone. The re-check finds
    // the saved rest "MKD \apres" in Text1, which then runs.
    QTest::newRow("run to its end, then the rest and a re-check")
        << QStringList{u"MKD \\donnees"_s, u"DWN %U/charge.bin;\\donnees\\charge.bin"_s} << true << question
        << u"100"_s << QStringList{apres} << QStringList{u"donnees/charge.bin"_s, u"apres"_s}
        << QStringList{u"Script.qsx"_s} << QString()
        << u"\r\nEndDownloadMessage\r\nUpdateFinished\r\nCreateDirectory\r\nDirectoryCreated"_s;
    QTest::newRow("OFF ends both runs, the rest stays saved")
        << QStringList{u"OFF"_s, u"MKD \\jamais"_s} << true << question << u"101"_s << QStringList{}
        << QStringList{} << QStringList{u"jamais"_s, u"apres"_s, u"Script.qsx"_s} << u"MKD \\jamais\r\n"_s
        << u"\r\nUpdating"_s;
    QTest::newRow("a failing command ends both runs")
        << QStringList{u"XYZ"_s, u"MKD \\jamais"_s} << true
        << question + QStringList{boiteGenerique(u"UnknownCommand"_s, u"XYZ"_s)} << u"110"_s << QStringList{}
        << QStringList{} << QStringList{u"jamais"_s, u"apres"_s, u"Script.qsx"_s} << u"MKD \\jamais\r\n"_s
        << u"\r\nUpdating"_s;
    // The error box names the CMV line that installed the script, not the DEL line.
    QTest::newRow("a script that deletes its own file")
        << QStringList{u"DEL \\Script.qsx"_s} << true << question + QStringList{boiteGenerique(u"*"_s, cmv)}
        << u"110"_s << QStringList{} << QStringList{} << QStringList{u"apres"_s, u"Script.qsx"_s} << QString()
        << u"\r\nEndDeleteMessage"_s;
    // A declined update leaves the rest unread in Text1, so apres is not made.
    QTest::newRow("declined") << QStringList{u"MKD \\jamais"_s} << false << question << u"100"_s
                              << QStringList{} << QStringList{} << QStringList{u"jamais"_s, u"apres"_s}
                              << apres << u"\r\nUpdateCanceledByUser"_s;
    // maj2.qsx installs maj3.qsx; each level downloads to the same Script.qsx.
    const QStringList troisQuestions =
        question + QStringList{u"T\r\nDeux"_s, u"InstallUpdate"_s, u"T\r\nTrois"_s, u"InstallUpdate"_s};
    // The re-checks come innermost first. Each one sees the rest of the level above it: first
    // maj2's line, then maj's line, then the outer line.
    QTest::newRow("an update that installs a further one, which installs a third")
        << QStringList{u"CMV 1.2;Deux;%U/maj2.qsx"_s, u"MKD \\niveau1"_s} << true << troisQuestions
        << u"100"_s << QStringList{u"MKD \\niveau2\r\n"_s, u"MKD \\niveau1\r\n"_s, apres}
        << QStringList{u"niveau1"_s, u"niveau2"_s, u"niveau3"_s, u"apres"_s} << QStringList{u"Script.qsx"_s}
        << QString() << u"\r\nUpdateFinished\r\nCreateDirectory\r\nDirectoryCreated"_s;
    // The error box names the CMV line of the script that installed efface.qsx, not the outer CMV
    // line.
    QTest::newRow("a nested update script that deletes its own file: one box, for its level")
        << QStringList{u"CMV 1.2;Deux;%U/efface.qsx"_s, u"MKD \\jamais"_s} << true
        << question + QStringList{u"T\r\nDeux"_s, u"InstallUpdate"_s,
                                  boiteGenerique(u"*"_s, u"CMV 1.2;Deux;%U/efface.qsx"_s)}
        << u"110"_s << QStringList{} << QStringList{} << QStringList{u"jamais"_s, u"apres"_s, u"Script.qsx"_s}
        << QString() << u"\r\nEndDeleteMessage"_s;
}

void TstScript::imbrique()
{
    QFETCH(QStringList, maj);
    QFETCH(bool, oui);
    QFETCH(QStringList, boites);
    QFETCH(QString, drapeaux);
    QFETCH(QStringList, reverifications);
    QFETCH(QStringList, presents);
    QFETCH(QStringList, absents);
    QFETCH(QString, reste);
    QFETCH(QString, fin);

    // Takes the list by value and returns the changed copy.
    auto avecServeur = [this](QStringList l) {
        l.replaceInStrings(u"%U"_s, serveur());
        return l;
    };
    const QString www = m_nginx->rootFolder() + u'/';
    // Shadows the namespace ecrire and creates no folders, since the server's root folder already
    // exists.
    auto ecrire = [](const QString& chemin, const QByteArray& octets) {
        QFile f(chemin);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(octets) == octets.size();
    };
    QVERIFY(ecrire(www + u"maj.qsx"_s, script(avecServeur(maj))));
    QVERIFY(ecrire(www + u"maj2.qsx"_s,
                   script(avecServeur({u"CMV 1.3;Trois;%U/maj3.qsx"_s, u"MKD \\niveau2"_s}))));
    QVERIFY(ecrire(www + u"maj3.qsx"_s, script({u"MKD \\niveau3"_s})));
    QVERIFY(ecrire(www + u"efface.qsx"_s, script({u"DEL \\Script.qsx"_s})));
    // A 50,000-byte file for the download inside the nested script.
    QVERIFY(ecrire(www + u"charge.bin"_s, QByteArray(50'000, 'c')));

    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    HoteFactice hote;
    // Three answers, enough for the deepest row. Every question in a row gets the same answer.
    for (int i = 0; i < 3; ++i)
        hote.reponses.enqueue(oui);
    Interpréteur interpreteur(hote);
    // Lets revérifie record Text1 at each re-check.
    hote.interpreteur = &interpreteur;
    interpreteur.CheminApp = dossier.path();
    interpreteur.Text1 =
        u"TIT T\r\nVER 1.0\r\nCMV 1.1;Nouveau;"_s + serveur() + u"/maj.qsx\r\nMKD \\apres\r\n"_s;
    interpreteur.InterprèteScript();

    QString ecart;
    QVERIFY2(memes(hote.boites, avecServeur(boites), &ecart), qPrintable(ecart));
    QCOMPARE(etatDrapeaux(interpreteur), drapeaux);
    QCOMPARE(hote.reverifications, reverifications);
    QVERIFY2(fichiersAttendus(dossier, presents, absents, &ecart), qPrintable(ecart));
    QCOMPARE(interpreteur.Text1, reste);
    // The rest of the outer file was saved once the script came.
    if (!maj.join(u'|').contains(u"CMV"_s))
        QCOMPARE(interpreteur.Text3, oui ? u"MKD \\apres\r\n"_s : QString());
    // The leading "*" makes fin match only the end of the log.
    QVERIFY2(correspond(u"*"_s + fin, hote.journal), qPrintable(hote.journal));
}

// A DEL whose file cannot be deleted (here another process takes it away while the window's
// events run) names its own line in the box, wherever it stands.
void TstScript::delEnEchec_data()
{
    QTest::addColumn<QString>("texte");     // the file read; %U is the server's address
    QTest::addColumn<QStringList>("maj");   // the update script it installs, if any
    QTest::addColumn<QStringList>("avant"); // the boxes before the error

    // DEL sits between two MKD lines.
    const QStringList lignes = {u"MKD \\neuf"_s, u"DEL \\fuyant.txt"_s, u"MKD \\jamais"_s};
    QTest::newRow("alone") << u"DEL \\fuyant.txt\r\nMKD \\jamais\r\n"_s << QStringList{} << QStringList{};
    QTest::newRow("after a line that already catches failures")
        << lignes.join(u"\r\n"_s) + u"\r\n"_s << QStringList{} << QStringList{};
    QTest::newRow("in an update script")
        << u"TIT T\r\nVER 1.0\r\nCMV 1.1;Nouveau;%U/fuyant.qsx\r\nMKD \\apres\r\n"_s << lignes
        << QStringList{u"T\r\nNouveau"_s, u"InstallUpdate"_s};
}

void TstScript::delEnEchec()
{
    QFETCH(QString, texte);
    QFETCH(QStringList, maj);
    QFETCH(QStringList, avant);

    QFile f(m_nginx->rootFolder() + u"/fuyant.qsx"_s);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(script(maj));
    f.close();
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    QVERIFY(dossier.writeFile(u"fuyant.txt"_s, "f"));
    HoteFactice hote;
    // Answers the update question of the third row. The other rows ask none.
    hote.reponses.enqueue(true);
    // The commandes test shows that events run once after a logged start and before the work.
    // Removing the file there makes the DEL itself fail.
    hote.pendantLesEvenements = [&] {
        if (hote.journal.endsWith(u"\r\nDeleteMessage"_s))
            QFile::remove(dossier.filePath(u"fuyant.txt"_s));
    };
    Interpréteur interpreteur(hote);
    interpreteur.CheminApp = dossier.path();
    interpreteur.Text1 = QString(texte).replace(u"%U"_s, serveur());
    interpreteur.InterprèteScript();

    QString ecart;
    // Every row expects one error box that names the DEL line, even when the DEL sits inside an
    // update script.
    QVERIFY2(memes(hote.boites, avant + QStringList{boiteGenerique(u"*"_s, u"DEL \\fuyant.txt"_s)}, &ecart),
             qPrintable(ecart));
    QCOMPARE(etatDrapeaux(interpreteur), u"110"_s);
    QVERIFY(!QFileInfo::exists(dossier.filePath(u"jamais"_s)));
    QVERIFY(!QFileInfo::exists(dossier.filePath(u"apres"_s)));
}

// A re-check is a check of its own, which clears the flags and sets them as it finds: what
// it finds does not end the runs around the update that started it. Here its scan meets an
// installed version that is not numeric, once per re-check.
void TstScript::reverificationAPart()
{
    const QString www = m_nginx->rootFolder() + u'/';
    // apart1 installs apart2, so there are two nested levels and two re-checks.
    for (const auto& [nom, lignes] :
         {std::pair{u"apart1.qsx"_s, QStringList{u"CMV 1.2;Deux;"_s + serveur() + u"/apart2.qsx"_s}},
          std::pair{u"apart2.qsx"_s, QStringList{u"MKD \\niveau2"_s}}}) {
        QFile f(www + nom);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(script(lignes));
    }
    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    HoteFactice hote;
    // Two "yes" answers, one for each of the two questions.
    hote.reponses << true << true;
    Interpréteur interpreteur(hote);
    hote.interpreteur = &interpreteur;
    // Sets both flags during each re-check. The runs around the update must carry on regardless.
    hote.pendantLaReverification = [&] {
        interpreteur.MajTrouvée = true;
        interpreteur.Echec = true;
    };
    interpreteur.CheminApp = dossier.path();
    interpreteur.Text1 =
        u"TIT T\r\nVER 1.0\r\nCMV 1.1;Nouveau;"_s + serveur() + u"/apart1.qsx\r\nMKD \\apres\r\n"_s;
    interpreteur.InterprèteScript();

    // One re-check for each finished update level.
    QCOMPARE(hote.reverifications.size(), 2);
    QCOMPARE(hote.journal.count(u"\r\nUpdateFinished"_s), 2);
    QVERIFY(QFileInfo::exists(dossier.filePath(u"niveau2"_s)));
    QVERIFY(QFileInfo::exists(dossier.filePath(u"apres"_s)));
    QCOMPARE(hote.boites.size(), 4); // two descriptions, two questions: no error box
}

QTEST_MAIN(TstScript)
#include "tst_script.moc"
