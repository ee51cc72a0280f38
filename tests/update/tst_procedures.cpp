// The updater's file, process and language-text procedures on real files and programs.
#include "support/TempProgramFolder.h"
#include "Update/ExecuteFichier.h"
#include "Update/FichiersINI.h"
#include "Update/Module.h"
#include "Update/SupprimerRepertoire.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Creates every missing parent folder first, so a deep path such as "arbre/m/n/o/p.txt" takes one
// call. Truncate replaces any earlier content. The result is true only if the file opened and
// every byte was written.
bool ecrire(const QString& chemin, const QByteArray& octets)
{
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(octets) == octets.size();
}

// Sets or clears the file system's "immutable" flag: what even root cannot delete.
bool immuable(const QString& chemin, bool on)
{
    // A read-only descriptor is enough for the flag calls. O_CLOEXEC keeps it out of the programs
    // that other tests start.
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int drapeaux = 0;
    // If reading the flags fails, the short-circuit on 44 skips the write and the function returns
    // false. Only the immutable bit changes, so every other flag the file had is written back as
    // it was.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &drapeaux) == 0;
    drapeaux = on ? (drapeaux | FS_IMMUTABLE_FL) : (drapeaux & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &drapeaux) == 0;
    ::close(fd);
    return ok;
}

// Reports this process's processor time, user plus system, in milliseconds. For example, 0 s 30000
// µs of user time and 0 s 15000 µs of system time give 45.0. A wait that sleeps barely moves this
// value, while a wait that spins makes it grow.
double cpuMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// A program that writes its arguments, one a line, into the file named by its first one's
// folder: "<its folder>/args.txt".
bool programme(const QString& chemin)
{
    // "$@" leaves out $0, so only the arguments the program received are written. printf '%s\n'
    // writes backslashes and leading dashes as they are. The output goes beside the script through
    // dirname "$0", whatever the working folder is.
    return ecrire(chemin, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname "
                          "\"$0\")/args.txt\"\n") &&
           QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows that the slot of the
// same name reads through QFETCH.
class TstProcedures : public QObject
{
    Q_OBJECT

private slots:
    void effaceRepertoire_data();
    void effaceRepertoire();
    void effaceRacine();
    void decoupe_data();
    void decoupe();
    void lanceAvecAttente();
    void lanceArguments_data();
    void lanceArguments();
    void chargeFichier();
    void litValeurINI();
};

void TstProcedures::effaceRepertoire_data()
{
    QTest::addColumn<QString>("cas");
    QTest::addColumn<bool>("resultat");
    // Each row gives a case name, the value EffaceRépertoire must return, and exactly the files
    // that must remain afterwards.
    QTest::addColumn<QStringList>("restent"); // relative to the tree's parent
    const QStringList dehors = {u"dehors/garde.txt"_s, u"dehors/sous/x.txt"_s};
    QTest::newRow("nested, read-only and hidden") << u"lecture"_s << true << dehors;
    QTest::newRow("a read-only folder") << u"dossier"_s << true << dehors;
    // The tree will hold a link to a folder outside it, a link to a file outside it and a dangling
    // link. All of dehors must survive, so no link may be followed.
    QTest::newRow("links to the outside are removed, not followed")
        << u"liens"_s << true << QStringList{u"dehors/garde.txt"_s, u"dehors/sous/x.txt"_s};
    // The call must report failure. The locked file and z.txt remain, and every other file of the
    // tree is expected gone.
    QTest::newRow("an entry that cannot be deleted")
        << u"immuable"_s << false << dehors + QStringList{u"arbre/m/verrou.txt"_s, u"arbre/z.txt"_s};
    // The target is a link to dehors, written with a trailing slash. Nothing behind it may go, not
    // even dehors's own files.
    QTest::newRow("a link given as the folder: only the link goes")
        << u"lien seul"_s << true
        << dehors + QStringList{u"arbre/a.txt"_s, u"arbre/.cache/h.txt"_s, u"arbre/m/n/o/p.txt"_s,
                                u"arbre/z.txt"_s};
}

void TstProcedures::effaceRepertoire()
{
    QFETCH(QString, cas);
    QFETCH(bool, resultat);
    QFETCH(QStringList, restent);
    // r ends with '/', so the mid(r.size()) on 143 turns every path found into the relative form
    // used in the rows.
    QTemporaryDir racine;
    const QString r = racine.path() + u'/';
    QVERIFY(ecrire(r + u"dehors/garde.txt"_s, "g"));
    QVERIFY(ecrire(r + u"dehors/sous/x.txt"_s, "x"));
    QVERIFY(ecrire(r + u"arbre/a.txt"_s, "a"));
    QVERIFY(ecrire(r + u"arbre/.cache/h.txt"_s, "h"));
    QVERIFY(ecrire(r + u"arbre/m/n/o/p.txt"_s, "p"));
    QVERIFY(ecrire(r + u"arbre/z.txt"_s, "z"));
    // Every case passes a folder path that ends with a separator.
    QString cible = r + u"arbre/"_s;
    if (cas == u"lecture") {
        // Removing a read-only file only needs write permission on its folder under POSIX, so
        // these files test that no extra check stops the deletion.
        QFile::setPermissions(r + u"arbre/a.txt"_s, QFile::ReadOwner);
        QFile::setPermissions(r + u"arbre/m/n/o/p.txt"_s, QFile::ReadOwner);
    } else if (cas == u"dossier") {
        // The folder m/n loses write permission, so its entry o cannot be unlinked as it stands.
        // The row still expects success.
        QFile::setPermissions(r + u"arbre/m/n"_s, QFile::ReadOwner | QFile::ExeOwner);
    } else if (cas == u"liens") {
        QVERIFY(QFile::link(r + u"dehors/sous"_s, r + u"arbre/lien"_s));
        QVERIFY(QFile::link(r + u"dehors/garde.txt"_s, r + u"arbre/m/fichier-lien"_s));
        QVERIFY(QFile::link(r + u"nulle-part"_s, r + u"arbre/casse"_s));
    } else if (cas == u"immuable") {
        QVERIFY(ecrire(r + u"arbre/m/verrou.txt"_s, "v"));
        // Setting the flag needs privilege, so an ordinary run skips this row.
        if (!immuable(r + u"arbre/m/verrou.txt"_s, true))
            QSKIP("the file system refuses the immutable flag here");
    } else if (cas == u"lien seul") {
        QVERIFY(QFile::link(r + u"dehors"_s, r + u"lien"_s));
        cible = r + u"lien/"_s;
    }
    const bool fait = EffaceRépertoire(cible);
    // The flag is cleared before QCOMPARE. A failing compare returns from the test, and
    // QTemporaryDir could not then remove the locked file.
    if (cas == u"immuable")
        immuable(r + u"arbre/m/verrou.txt"_s, false);
    QCOMPARE(fait, resultat);

    // Every file left under the parent, sorted.
    QStringList vus;
    // Hidden is needed for .cache/h.txt. Only files are listed, so leftover empty folders are
    // checked on 150 instead.
    QDirIterator it(r, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        vus << it.next().mid(r.size());
    vus.sort();
    restent.sort();
    QCOMPARE(vus, restent);
    // isSymLink is used because QFileInfo::exists follows the link, and dehors still exists.
    if (cas == u"lien seul")
        QVERIFY(!QFileInfo(r + u"lien"_s).isSymLink());
    else if (resultat)
        QVERIFY(!QFileInfo::exists(r + u"arbre"_s));
}

void TstProcedures::effaceRacine()
{
    // The drive-root rule would empty it: the root of the file system is refused.
    QVERIFY(!EffaceRépertoire(u"/"_s));
    // "//" and "/tmp/.." both resolve to the root, so the refusal must hold for every spelling of
    // it. The check on 159 confirms nothing under it went.
    QVERIFY(!EffaceRépertoire(u"//"_s));
    QVERIFY(!EffaceRépertoire(u"/tmp/.."_s));
    QVERIFY(QFileInfo::exists(u"/tmp"_s));
}

void TstProcedures::decoupe_data()
{
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a program alone") << u"/bin/prog"_s << u"/bin/prog"_s << QStringList{};
    QTest::newRow("quoted path with blanks")
        << u"\"/x/mon dossier/p.exe\" un \"deux trois\""_s << u"/x/mon dossier/p.exe"_s
        << QStringList{u"un"_s, u"deux trois"_s};
    // Inside quotes, a doubled quote gives one quote. So "c""d" yields c"d, and \" yields a
    // literal quote in a"b.
    QTest::newRow("escaped quotes") << u"p a\\\"b \"c\"\"d\""_s << u"p"_s
                                    << QStringList{u"a\"b"_s, u"c\"d"_s};
    // The two backslashes before the closing quote become one and the quote still closes, giving
    // a\. A backslash that is not before a quote stays, as in b\c.
    QTest::newRow("backslashes before a quote")
        << u"p \"a\\\\\" b\\c"_s << u"p"_s << QStringList{u"a\\"_s, u"b\\c"_s};
    QTest::newRow("blanks between arguments") << u"  p   a    b "_s << u"p"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("an empty quoted argument") << u"p \"\" b"_s << u"p"_s << QStringList{QString(), u"b"_s};
    // The program comes out empty while the arguments are still split off.
    QTest::newRow("a drive letter names nothing")
        << u"C:\\prog.exe /S"_s << QString() << QStringList{u"/S"_s};
}

void TstProcedures::decoupe()
{
    QFETCH(QString, ligne);
    QFETCH(QString, programme);
    QFETCH(QStringList, arguments);
    const LigneCommande c = découpeLigneCommande(ligne);
    QCOMPARE(c.programme, programme);
    QCOMPARE(c.arguments, arguments);
}

// The wait lets window events through and sleeps meanwhile.
void TstProcedures::lanceAvecAttente()
{
    QTemporaryDir d;
    const QString marque = d.filePath(u"fin.txt"_s);
    const QString prog = d.filePath(u"attend.exe"_s);
    QVERIFY(ecrire(prog, "#!/bin/sh\nsleep 2\necho fin > \"$(dirname \"$0\")/fin.txt\"\n"));
    QFile::setPermissions(prog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The timer counts while LanceProgramme waits. The script sleeps 2 s, which gives about 20
    // ticks at 100 ms each, and at least 5 show that events were processed during the wait.
    int tics = 0;
    QTimer minuterie;
    // Using the timer as the context object ends the connection together with it.
    QObject::connect(&minuterie, &QTimer::timeout, &minuterie, [&tics] { ++tics; });
    minuterie.start(100);
    const double avant = cpuMs();
    QVERIFY(LanceProgramme(prog, true, 1));
    const double cpu = cpuMs() - avant;
    // fin.txt is written after the sleep, so its presence shows the call returned only after the
    // program ended.
    QVERIFY2(QFileInfo::exists(marque), "returned before the program ended");
    QVERIFY2(tics >= 5, qPrintable(QString::number(tics)));
    // Under 50 ms of processor time over a two-second wait shows that the wait sleeps instead of
    // spinning.
    QVERIFY2(cpu < 50, qPrintable(QString::number(cpu) + u" ms of processor time"_s));

    // A missing program fails whether or not the caller waits, and so does an empty path.
    QVERIFY(!LanceProgramme(d.filePath(u"absent.exe"_s), true, 1));
    QVERIFY(!LanceProgramme(d.filePath(u"absent.exe"_s), false, 1));
    QVERIFY(!LanceProgramme(QString(), false, 1));
}

void TstProcedures::lanceArguments_data()
{
    QTest::addColumn<QString>("ligne"); // %D: the folder with blanks
    QTest::addColumn<QByteArray>("recus");
    QTest::newRow("quoted path, arguments")
        << u"\"%D/p.exe\" un \"deux trois\" a\\\"b"_s << "un\ndeux trois\na\"b\n"_ba;
    // The path is unquoted and its folder name contains a blank, yet the program is still found
    // and receives only "un".
    QTest::newRow("unquoted path with blanks") << u"%D/p.exe un"_s << "un\n"_ba;
    // $HOME and ; reach the program as literal text, split only at blanks, so no shell expands
    // them.
    QTest::newRow("no shell between") << u"\"%D/p.exe\" $HOME ;echo x"_s << "$HOME\n;echo\nx\n"_ba;
}

void TstProcedures::lanceArguments()
{
    QFETCH(QString, ligne);
    QFETCH(QByteArray, recus);
    QTemporaryDir d;
    const QString dossier = d.filePath(u"mon dossier"_s);
    QVERIFY(programme(dossier + u"/p.exe"_s));
    // replace changes ligne in place. Waiting guarantees that args.txt is complete when it is
    // read.
    QVERIFY(LanceProgramme(ligne.replace(u"%D"_s, dossier), true, 1));
    QFile f(dossier + u"/args.txt"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), recus);
}

void TstProcedures::chargeFichier()
{
    QTemporaryDir d;
    QByteArray octets;
    // 3000 bytes, cycling through five values 600 times, one of them a byte above 127.
    for (int i = 0; i < 3000; ++i)
        octets += char("ab\xe9\r\n"[i % 5]);
    QVERIFY(ecrire(d.filePath(u"s.txt"_s), octets));
    QString tampon = u"avant"_s;
    ChargeFichier(d.filePath(u"s.txt"_s), tampon);
    // "avant" is kept, so the load appends. Each byte becomes exactly one character, and CR and LF
    // stay two characters, so 5 + 3000 = 3005.
    QCOMPARE(tampon.size(), 5 + 3000);
    QVERIFY(tampon.startsWith(u"avantab\u00e9\r\nab"_s));
    bool echec = false;
    // A missing file makes the call throw. Any exception type is accepted here.
    try {
        ChargeFichier(d.filePath(u"absent"_s), tampon);
    } catch (...) {
        echec = true;
    }
    QVERIFY(echec);
}

void TstProcedures::litValeurINI()
{
    QTemporaryDir d;
    const QByteArray long1500(1500, 'x');
    QVERIFY(ecrire(d.filePath(u"u.lng"_s),
                   "[Vestrade Direct Update]\r\nLong=" + long1500 + "\r\nCourt=Mise \xe0 jour\r\n"));
    const QString f = d.filePath(u"u.lng"_s);
    // The stored value is 1500 characters long, and it is read back cut to 1023.
    QCOMPARE(LitValeurINI(f, u"Vestrade Direct Update"_s, u"Long"_s), QString(1023, u'x'));
    // The single byte \xe0 in the file comes back as "à".
    QCOMPARE(LitValeurINI(f, u"Vestrade Direct Update"_s, u"Court"_s), u"Mise à jour"_s);
    // A missing key and a missing file both give a null QString.
    QCOMPARE(LitValeurINI(f, u"Vestrade Direct Update"_s, u"Absent"_s), QString());
    QCOMPARE(LitValeurINI(d.filePath(u"absent.lng"_s), u"Vestrade Direct Update"_s, u"Court"_s), QString());
}

QTEST_MAIN(TstProcedures)
#include "tst_procedures.moc"
