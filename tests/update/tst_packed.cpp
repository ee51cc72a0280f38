// Packed replies to a request for the file as stored: a scripted loopback server that packs
// whatever it is asked, and nginx with only packed copies on disk. What is stored is the
// file itself, unpacked and checked, or nothing: for a file, the update information file and
// the update script alike.
#include "UpdateTestKit.h"

#include "platform/HttpDownload.h"
#include "support/NginxPeer.h"
#include "ui/Events.h"
#include "ui/Label.h"

#include <memory>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using namespace updatetest;

namespace
{

// Answers each GET with the reply set for its path (404 for any other), then closes.
class ServeurEmballeur : public QObject
{
public:
    // GET requests are answered from a table keyed by path, filled by sert(). Each connection gets
    // one reply and is then closed.
    ServeurEmballeur()
    {
        m_serveur.listen(QHostAddress::LocalHost);
        connect(&m_serveur, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_serveur.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Received bytes are kept in the socket's own "recu" property, so requests on
                    // different connections are never mixed together.
                    const QByteArray recu = s->property("recu").toByteArray() + s->readAll();
                    s->setProperty("recu", recu);
                    if (!recu.contains("\r\n\r\n") || s->property("repondu").toBool())
                        return;
                    s->setProperty("repondu", true);
                    // Each complete request is recorded once. codages() uses this to check that
                    // exactly one request was made.
                    m_requetes << recu;
                    // The path is the second space-separated word of the request line, so "GET
                    // /f.bin HTTP/1.1" gives "/f.bin". A query string would stay part of the key.
                    // value(1) gives an empty path if the line has no second word.
                    const QByteArray chemin = recu.left(recu.indexOf("\r\n")).split(' ').value(1);
                    s->write(m_reponses.value(chemin, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // A reply of status 200 with `corps` as its body, and its coding unless that is empty.
    void sert(const QByteArray& chemin, const QByteArray& codage, const QByteArray& corps)
    {
        // The whole reply is prebuilt. Content-Length is the packed body's size, so a 3,000-byte
        // gzip body announces 3000. A later call for the same path replaces the earlier reply.
        QByteArray r = "HTTP/1.1 200 OK\r\n";
        if (!codage.isEmpty())
            r += "Content-Encoding: " + codage + "\r\n";
        m_reponses[chemin] = r + "Content-Length: " + QByteArray::number(corps.size()) + "\r\n\r\n" + corps;
    }
    // The base address has no trailing slash, so callers append paths that start with "/".
    QString url() const { return u"http://127.0.0.1:%1"_s.arg(m_serveur.serverPort()); }
    const QByteArrayList& requetes() const { return m_requetes; }

private:
    QTcpServer m_serveur;
    QHash<QByteArray, QByteArray> m_reponses;
    QByteArrayList m_requetes;
};

// What the window's progress bar would be told.
class Releve : public platform::DownloadObserver
{
public:
    // longueur starts at -1, so a test can tell whether the length was ever reported.
    void lengthKnown(qint32 l) override { longueur = l; }
    void received(int octets) override
    {
        // recus adds up every block received. plusGrandBloc keeps the largest single block, which
        // codages() compares with DownloadBlockSize.
        recus += octets;
        plusGrandBloc = qMax(plusGrandBloc, octets);
    }
    void waitFor(std::uint32_t deadlineTick, const std::function<bool()>& ready) override
    {
        ui::waitUntil(deadlineTick, ready);
    }
    qint64 longueur = -1, recus = 0;
    int plusGrandBloc = 0;
};

// The bytes are piped through the gzip tool. -c writes to standard output, and -n leaves out the
// name and timestamp, so the same input always gives the same bytes. That is what lets
// initTestCase() compare nginx's output with a fresh gzip(). On timeout or failure the result is
// empty.
QByteArray gzip(const QByteArray& octets)
{
    QProcess p;
    p.start(u"gzip"_s, {u"-c"_s, u"-n"_s});
    p.write(octets);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// A zlib stream, header and Adler-32 around the deflate data.
QByteArray zlib(const QByteArray& octets)
{
    return qCompress(octets).mid(4); // after Qt's own length
}

// The body of a reply packed as `recette` says, with the stream broken or not.
QByteArray emballe(const QString& recette, const QByteArray& octets)
{
    // The intact stream is built for every recipe. faux is the copy in which one bit gets flipped.
    const QByteArray g = gzip(octets);
    QByteArray faux = g;
    if (recette == u"gzip")
        return g;
    // The input is split at half, so 300,000 bytes become two gzip members of 150,000 bytes each,
    // placed back to back. A decoder has to go on into the second member.
    if (recette == u"two gzip members") {
        const qsizetype moitie = octets.size() / 2;
        return gzip(octets.left(moitie)) + gzip(octets.mid(moitie));
    }
    if (recette == u"zlib")
        return zlib(octets);
    // This drops the 2-byte zlib header and the 4-byte Adler-32 at the end, leaving bare deflate
    // data.
    if (recette == u"raw deflate")
        return zlib(octets).mid(2).chopped(4);
    if (recette == u"as is")
        return octets;
    // A gzip stream ends with a 4-byte CRC-32 followed by a 4-byte input size. size-8 is the first
    // CRC byte, and size-4 is the first size byte. The lowest bit of that byte is flipped.
    if (recette == u"gzip, CRC changed") {
        faux[faux.size() - 8] = char(faux.at(faux.size() - 8) ^ 0x01);
        return faux;
    }
    if (recette == u"gzip, length changed") {
        faux[faux.size() - 4] = char(faux.at(faux.size() - 4) ^ 0x01);
        return faux;
    }
    // Removing 8 bytes removes the whole trailer, leaving deflate data with nothing to check it
    // against.
    if (recette == u"gzip without its trailer")
        return g.chopped(8);
    if (recette == u"gzip cut in the middle")
        return g.left(g.size() / 2);
    if (recette == u"gzip and more bytes")
        return g + "suite";
    if (recette == u"zlib, Adler-32 changed") {
        QByteArray z = zlib(octets);
        z[z.size() - 1] = char(z.at(z.size() - 1) ^ 0x01);
        return z;
    }
    if (recette == u"zlib and more bytes")
        return zlib(octets) + "suite";
    if (recette == u"nothing")
        return {};
    // A recipe name that matches nothing stops the run, so a misspelt row cannot quietly serve an
    // empty body.
    qFatal("unknown recipe");
}

// Every file under `dossier`, hidden ones too, with its bytes.
QMap<QString, QByteArray> contenu(const QString& dossier)
{
    QMap<QString, QByteArray> fichiers;
    // Hidden and system files are listed as well, in every subfolder, so any leftover file
    // anywhere shows up as an extra key.
    QDirIterator it(dossier, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Keys are relative paths such as "donnees/charge.bin". An unreadable file reads as "?",
        // which matches no expected content.
        fichiers[QDir(dossier).relativeFilePath(f.fileName())] =
            f.open(QIODevice::ReadOnly) ? f.readAll() : "?";
    }
    return fichiers;
}

} // namespace

class TstPacked : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void codages_data();
    void codages();
    void nginx_data();
    void nginx();
    void miseAJour_data();
    void miseAJour();

private:
    QByteArray original(const QString& nom) const;

    // The two peers share one root folder. Only packed .gz copies are written into it.
    std::unique_ptr<testsupport::NginxPeer> m_nginx;
    std::unique_ptr<testsupport::NginxPeer> m_nginxTls;
    QByteArray m_binaire, m_texte;
};

void TstPacked::initTestCase()
{
    m_binaire = QByteArray(300'000, Qt::Uninitialized);
    for (int i = 0; i < m_binaire.size(); ++i)
        m_binaire[i] = char(i * 7 + i / 251);
    for (int i = 0; m_texte.size() < 20'000; ++i)
        m_texte += "ligne " + QByteArray::number(i % 97) + " de la note de version\r\n";
    // This fails early if the gzip tool is missing, since gzip() then returns an empty result.
    QVERIFY(!gzip(m_texte).isEmpty());

    // Only packed copies on disk, served packed whatever the request asks.
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    m_nginxTls = std::make_unique<testsupport::NginxPeer>(m_nginx->rootFolder());
    QVERIFY2(m_nginxTls->useTls(), qPrintable(m_nginxTls->log()));
    // With gzip_static always, nginx sends the .gz copy with Content-Encoding gzip whatever the
    // request accepts. The plain files are never written, so there is nothing else it could send.
    for (testsupport::NginxPeer* peer : {m_nginx.get(), m_nginxTls.get()})
        peer->addServerConfig(u"location /statique/ { gzip_static always; }\n"
                              "location = /vers-note { return 302 /statique/note.txt; }"_s);
    NORVANE_START_PEER(*m_nginx);
    NORVANE_START_PEER(*m_nginxTls);

    // Written once the port is known, which the scripts name.
    const QString statique = m_nginx->rootFolder() + u"/statique/"_s;
    QVERIFY(QDir().mkpath(statique));
    // The scripts name the http peer only, so the nginx row of miseAJour() runs entirely over
    // http.
    const QString u = m_nginx->url(u"/statique"_s);
    const QList<std::pair<QString, QByteArray>> fichiers = {
        {u"note.txt"_s, m_texte},
        {u"grand.bin"_s, m_binaire},
        {u"info.inf"_s, script({u"CMV 1.1;Nouveau;"_s + u + u"/maj.qsx"_s})},
        {u"maj.qsx"_s, script({u"DWN "_s + u + u"/charge.bin;\\donnees\\charge.bin"_s,
                               u"DWN "_s + u + u"/v11.txt;\\version.txt"_s})},
        {u"charge.bin"_s, m_binaire.left(50'000)},
        {u"v11.txt"_s, script({u"VER 1.1"_s})}};
    // Each fixture exists on disk only as name + ".gz".
    for (const auto& [nom, octets] : fichiers) {
        QFile f(statique + nom + u".gz"_s);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(gzip(octets));
    }

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(m_nginxTls->certificateFile()));
    QSslConfiguration::setDefaultConfiguration(tls);

    // The fixture does what it is for: asked for the file as stored, nginx sends it packed.
    QProcess curl;
    // The request asks for identity and has no --compressed, so curl prints the raw bytes nginx
    // sent. These must be the gzip of the text, as produced by the same gzip().
    curl.start(u"curl"_s,
               {u"-sf"_s, u"-H"_s, u"Accept-Encoding: identity"_s, m_nginx->url(u"/statique/note.txt"_s)});
    QVERIFY(curl.waitForFinished(30000));
    QCOMPARE(curl.exitCode(), 0);
    QVERIFY(curl.readAllStandardOutput() == gzip(m_texte));
}

void TstPacked::cleanupTestCase()
{
    m_nginx.reset();
    m_nginxTls.reset();
}

void TstPacked::cleanup()
{
    // The row's window is unloaded. processEvents alone does not deliver deleteLater requests, so
    // they are sent explicitly to destroy the window before the next row.
    ui::unloadForm<Fenêtre>();
    QCoreApplication::processEvents(); // an unloaded window is released
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray TstPacked::original(const QString& nom) const
{
    if (nom == u"texte")
        return m_texte;
    if (nom == u"zeros")
        return QByteArray(6'000'000, '\0'); // a few KB packed
    // Any other name, "binaire" included, gives the 300,000-byte buffer.
    return m_binaire;
}

// One reply, its coding and its body: what the downloader stores, and what the window's bar
// is told.
void TstPacked::codages_data()
{
    QTest::addColumn<QByteArray>("codage"); // Content-Encoding; none when empty
    QTest::addColumn<QString>("recette");   // see emballe()
    QTest::addColumn<QString>("fichier");   // "texte", "binaire" or "zeros"
    QTest::addColumn<bool>("stocke");       // else failed, the target as it was
    // Accepted: gzip or x-gzip in any letter case, deflate either zlib-wrapped or raw, and
    // identity. The stored file must be the unpacked original.
    QTest::newRow("gzip") << "gzip"_ba << u"gzip"_s << u"texte"_s << true;
    QTest::newRow("gzip, binary") << "gzip"_ba << u"gzip"_s << u"binaire"_s << true;
    QTest::newRow("gzip, megabytes packed into kilobytes") << "gzip"_ba << u"gzip"_s << u"zeros"_s << true;
    QTest::newRow("gzip of two members") << "gzip"_ba << u"two gzip members"_s << u"binaire"_s << true;
    QTest::newRow("x-gzip") << "x-gzip"_ba << u"gzip"_s << u"texte"_s << true;
    QTest::newRow("gzip named in capitals") << "GZIP"_ba << u"gzip"_s << u"texte"_s << true;
    QTest::newRow("deflate, zlib-wrapped") << "deflate"_ba << u"zlib"_s << u"binaire"_s << true;
    QTest::newRow("deflate, raw") << "deflate"_ba << u"raw deflate"_s << u"binaire"_s << true;
    QTest::newRow("deflate, raw, text") << "deflate"_ba << u"raw deflate"_s << u"texte"_s << true;
    QTest::newRow("identity named") << "identity"_ba << u"as is"_s << u"binaire"_s << true;

    // A coding outside that set, or a list of two codings, is refused even when the body is valid
    // gzip. The target must keep "ancien".
    QTest::newRow("br") << "br"_ba << u"gzip"_s << u"texte"_s << false;
    QTest::newRow("zstd") << "zstd"_ba << u"gzip"_s << u"texte"_s << false;
    QTest::newRow("an unknown coding") << "x-norvane"_ba << u"as is"_s << u"texte"_s << false;
    QTest::newRow("two codings") << "gzip, br"_ba << u"gzip"_s << u"texte"_s << false;
    // For any damaged stream, truncated stream or stream with trailing bytes, nothing is stored.
    QTest::newRow("gzip with a bad CRC") << "gzip"_ba << u"gzip, CRC changed"_s << u"binaire"_s << false;
    QTest::newRow("gzip with a bad length in its trailer")
        << "gzip"_ba << u"gzip, length changed"_s << u"binaire"_s << false;
    QTest::newRow("gzip without its trailer")
        << "gzip"_ba << u"gzip without its trailer"_s << u"texte"_s << false;
    QTest::newRow("gzip cut in the middle")
        << "gzip"_ba << u"gzip cut in the middle"_s << u"binaire"_s << false;
    QTest::newRow("gzip and bytes after it") << "gzip"_ba << u"gzip and more bytes"_s << u"texte"_s << false;
    // Here, plain bytes labelled gzip must be refused.
    QTest::newRow("gzip that is not") << "gzip"_ba << u"as is"_s << u"texte"_s << false;
    QTest::newRow("gzip with no body") << "gzip"_ba << u"nothing"_s << u"texte"_s << false;
    QTest::newRow("deflate with a bad Adler-32")
        << "deflate"_ba << u"zlib, Adler-32 changed"_s << u"binaire"_s << false;
    QTest::newRow("deflate and bytes after it")
        << "deflate"_ba << u"zlib and more bytes"_s << u"texte"_s << false;
}

void TstPacked::codages()
{
    QFETCH(QByteArray, codage);
    QFETCH(QString, recette);
    QFETCH(QString, fichier);
    QFETCH(bool, stocke);
    const QByteArray octets = original(fichier);
    const QByteArray corps = emballe(recette, octets);
    ServeurEmballeur serveur;
    serveur.sert("/f.bin", codage, corps);

    QTemporaryDir dossier;
    const QString cible = dossier.filePath(u"f.bin"_s);
    {
        QFile f(cible);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ancien");
    }
    Releve releve;
    // The downloader is called directly, with the updater's user agent and the recording observer
    // standing in for the window's bar.
    QCOMPARE(platform::downloadFile(serveur.url() + u"/f.bin"_s, cible, u"Vestrade Direct Update"_s, releve),
             stocke);
    // Exactly one request is expected, whether the reply is stored or refused.
    QCOMPARE(serveur.requetes().size(), 1);
    QVERIFY(serveur.requetes().constFirst().contains("\r\nAccept-Encoding: identity\r\n"));
    const QMap<QString, QByteArray> reste = contenu(dossier.path());
    QCOMPARE(reste.keys(), QStringList{u"f.bin"_s}); // nothing partial beside it
    // On failure, only the byte count is printed, not up to megabytes of content.
    QVERIFY2(reste.value(u"f.bin"_s) == (stocke ? octets : "ancien"_ba),
             qPrintable(u"%1 bytes stored"_s.arg(reste.value(u"f.bin"_s).size())));
    if (stocke) {
        // The bar counts the bytes that came, which the length counts, block by block.
        QCOMPARE(releve.longueur, corps.size());
        QCOMPARE(releve.recus, corps.size());
        QVERIFY(releve.plusGrandBloc <= platform::DownloadBlockSize);
    }
}

// nginx holding only the packed copies, over http and over https (HTTP/2 offered).
void TstPacked::nginx_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("nom"); // of the file whose packed copy is served
    QTest::addColumn<QString>("fichier");
    QTest::newRow("text") << false << u"/statique/note.txt"_s << u"note.txt"_s << u"texte"_s;
    QTest::newRow("binary") << false << u"/statique/grand.bin"_s << u"grand.bin"_s << u"binaire"_s;
    QTest::newRow("text over https") << true << u"/statique/note.txt"_s << u"note.txt"_s << u"texte"_s;
    QTest::newRow("binary over https") << true << u"/statique/grand.bin"_s << u"grand.bin"_s << u"binaire"_s;
    QTest::newRow("reached by a redirect") << false << u"/vers-note"_s << u"note.txt"_s << u"texte"_s;
    QTest::newRow("reached by a redirect over https")
        << true << u"/vers-note"_s << u"note.txt"_s << u"texte"_s;
}

void TstPacked::nginx()
{
    QFETCH(bool, tls);
    QFETCH(QString, chemin);
    QFETCH(QString, nom);
    QFETCH(QString, fichier);
    QTemporaryDir dossier;
    const QString cible = dossier.filePath(nom);
    Releve releve;
    // Either peer works with the same path, since they share one root folder.
    QVERIFY(platform::downloadFile((tls ? m_nginxTls : m_nginx)->url(chemin), cible,
                                   u"Vestrade Direct Update"_s, releve));
    const QMap<QString, QByteArray> stocke = contenu(dossier.path());
    QCOMPARE(stocke.keys(), QStringList{nom});
    QVERIFY(stocke.value(nom) == original(fichier));
    // The length announced is the size of the .gz file on disk, and every announced byte must
    // arrive.
    QCOMPARE(releve.recus, releve.longueur);
    QCOMPARE(releve.longueur, QFileInfo(m_nginx->rootFolder() + u"/statique/"_s + nom + u".gz"_s).size());
}

// A whole check and update through the window, each of its three downloads served packed:
// the information file, the update script, and the files the script fetches.
void TstPacked::miseAJour_data()
{
    // The order of pieces follows the fichiers list in miseAJour(): information file, script,
    // payload, version file.
    QTest::addColumn<QStringList>("pieces"); // "coding:recipe" for info, script, file, version; empty: nginx
    QTest::addColumn<bool>("installe");
    QTest::addColumn<QStringList>("boites");
    QTest::addColumn<bool>("infosLues");
    // ":as is" splits into an empty coding and the "as is" recipe, so sert() sends the bytes with
    // no Content-Encoding header.
    const QString plain = u":as is"_s;
    // With "TIT T" and the description "Nouveau", UpdateFoundDescriptionDialog
    // "%TITLE%%CRLF%%DESCRIPTION%" gives "T\r\nNouveau". The InstallUpdate question comes after
    // it.
    const QStringList installee = {u"T\r\nNouveau"_s, u"InstallUpdate"_s};
    QTest::newRow("nginx with only packed copies") << QStringList() << true << installee << true;
    QTest::newRow("every piece deflated") << QStringList{u"deflate:zlib"_s, u"deflate:raw deflate"_s,
                                                         u"deflate:zlib"_s, u"deflate:raw deflate"_s}
                                          << true << installee << true;
    // If the information file cannot be read, no box is shown and the folder is left as it was.
    QTest::newRow("the information file in br")
        << QStringList{u"br:gzip"_s, plain, plain, plain} << false << QStringList() << false;
    QTest::newRow("the information file with a bad CRC")
        << QStringList{u"gzip:gzip, CRC changed"_s, plain, plain, plain} << false << QStringList() << false;
    // When the script fails, the two boxes are followed by the generic error box, which names
    // DownloadUpdateScriptError and the CMV line.
    QTest::newRow("the update script in zstd")
        << QStringList{plain, u"zstd:gzip"_s, plain, plain} << false
        << installee + QStringList{boiteGenerique(u"DownloadUpdateScriptError"_s, u"CMV *"_s)} << true;
    QTest::newRow("the update script cut short")
        << QStringList{plain, u"gzip:gzip without its trailer"_s, plain, plain} << false
        << installee + QStringList{boiteGenerique(u"DownloadUpdateScriptError"_s, u"CMV *"_s)} << true;
    // When a fetched file fails, the error is DownloadError and the line shown is the DWN command.
    QTest::newRow("a file in an unknown coding")
        << QStringList{plain, plain, u"x-norvane:gzip"_s, plain} << false
        << installee + QStringList{boiteGenerique(u"DownloadError"_s, u"DWN *"_s)} << true;
    QTest::newRow("a file with a bad CRC")
        << QStringList{plain, plain, u"gzip:gzip, CRC changed"_s, plain} << false
        << installee + QStringList{boiteGenerique(u"DownloadError"_s, u"DWN *"_s)} << true;
}

void TstPacked::miseAJour()
{
    QFETCH(QStringList, pieces);
    QFETCH(bool, installe);
    QFETCH(QStringList, boites);
    QFETCH(bool, infosLues);

    ServeurEmballeur serveur;
    // By default, the scripts point at nginx. A row that lists pieces switches u to the scripted
    // server before the scripts are built, because they embed it.
    QString u = m_nginx->url(u"/statique"_s);
    const QByteArray charge = m_binaire.left(50'000);
    if (!pieces.isEmpty()) {
        u = serveur.url();
        const QList<std::pair<QByteArray, QByteArray>> fichiers = {
            {"/info.inf", script({u"CMV 1.1;Nouveau;"_s + u + u"/maj.qsx"_s})},
            {"/maj.qsx", script({u"DWN "_s + u + u"/charge.bin;\\donnees\\charge.bin"_s,
                                 u"DWN "_s + u + u"/v11.txt;\\version.txt"_s})},
            {"/charge.bin", charge},
            {"/v11.txt", script({u"VER 1.1"_s})}};
        for (qsizetype i = 0; i < fichiers.size(); ++i) {
            // For example, "deflate:raw deflate" gives the coding "deflate" and the recipe "raw
            // deflate".
            const QStringList piece = pieces.at(i).split(u':');
            serveur.sert(fichiers.at(i).first, piece.at(0).toLatin1(),
                         emballe(piece.at(1), fichiers.at(i).second));
        }
    }

    testsupport::TempProgramFolder dossier;
    QVERIFY(preparer(dossier));
    // "TIT T" gives the title "T" that the description box shows.
    QVERIFY(dossier.writeFile(u"update.cfg"_s,
                              script({u"ADR "_s + u + u"/info.inf"_s, u"LOC \\version.txt"_s, u"TIT T"_s})));
    QVERIFY(dossier.writeFile(u"version.txt"_s, script({u"VER 1.0"_s})));
    // The old payload is "ancien", so a failed update can be seen to have left it alone.
    QVERIFY(dossier.writeFile(u"donnees/charge.bin"_s, "ancien"));
    // The expected state starts as the folder before the update: update.lng, update.cfg,
    // version.txt and donnees/charge.bin.
    QMap<QString, QByteArray> attendu = contenu(dossier.path());

    ui::MessageBoxSeam seam;
    // Answers are queued in order: Ok for the description box, then Yes for the question.
    seam.pushAnswer(ui::MsgAnswer::Ok);
    seam.pushAnswer(ui::MsgAnswer::Yes);
    QPointer<Fenêtre> f = ui::form<Fenêtre>();
    QVERIFY(ui::isLoaded<Fenêtre>());
    // The first check read the announced version, or says the information file did not come.
    QCOMPARE(f->Label4->caption() == u"1.1", infosLues);
    QCOMPARE(f->journal().contains(u"UdpateInformationsFileErrorMessage"_s), !infosLues);
    f->Command1_Click();

    QString ecart;
    QVERIFY2(memesBoites(seam, boites, &ecart), qPrintable(ecart));
    if (installe) {
        attendu[u"version.txt"_s] = script({u"VER 1.1"_s});
        attendu[u"donnees/charge.bin"_s] = charge;
    }
    // Nothing else in the folder: no packed bytes, no partial file, no copy left behind.
    const QMap<QString, QByteArray> apres = contenu(dossier.path());
    // Comparing the keys catches any extra file. The loop then names the first file whose bytes
    // differ.
    QCOMPARE(apres.keys(), attendu.keys());
    for (auto it = attendu.cbegin(); it != attendu.cend(); ++it)
        QVERIFY2(apres.value(it.key()) == it.value(), qPrintable(it.key()));
}

QTEST_MAIN(TstPacked)
#include "tst_packed.moc"
