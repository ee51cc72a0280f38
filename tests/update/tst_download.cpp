// The updater's downloader against a scripted loopback server and nginx, through the
// window's progress bar, storing into real files.
#include "UpdateTestKit.h"

#include "support/FreePort.h"
#include "support/NginxPeer.h"
#include "ui/ProgressBar.h"

#include <memory>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace updatetest;

namespace
{

// Answers every request with the same bytes, then closes the connection.
class ServeurScripte : public QObject
{
public:
    // Each request is answered with the fixed bytes given here, written once per connection as
    // soon as the request's headers have ended. The connection is then closed. Closing is also
    // what ends a reply that has no length, as in the "no length, ended by the close" row.
    explicit ServeurScripte(QByteArray reponse) : m_reponse(std::move(reponse))
    {
        // With no port given, listen() takes any free loopback port, so every row gets its own
        // server and port() reports the port that was chosen.
        m_serveur.listen(QHostAddress::LocalHost);
        connect(&m_serveur, &QTcpServer::newConnection, this, [this] {
            // The loop drains every pending connection, because several can be queued before this
            // slot runs.
            while (QTcpSocket* s = m_serveur.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // All connections append to this one buffer. A request can come in several
                    // readyRead chunks, so the blank line that ends the headers is looked for in
                    // everything received so far.
                    m_requete += s->readAll();
                    // The reply waits for the CR LF CR LF that ends the headers. The "repondu"
                    // property on the socket stops a later readyRead on that same socket from
                    // writing the reply a second time.
                    if (!m_requete.contains("\r\n\r\n") || s->property("repondu").toBool())
                        return;
                    s->setProperty("repondu", true);
                    s->write(m_reponse);
                    s->disconnectFromHost();
                });
                // Each socket is deleted once its peer has gone, so sockets do not pile up across
                // rows.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_serveur.serverPort(); }
    // This is the raw request text. scripte() checks its request line and its User-Agent header.
    const QByteArray& requete() const { return m_requete; }

private:
    QTcpServer m_serveur;
    QByteArray m_reponse;
    QByteArray m_requete;
};

} // namespace

// Each data-driven slot runs Fenêtre::TéléchargeFichier against a different server. scripte() uses
// a byte-exact scripted reply, nginx() uses real nginx with redirects and https, and compression()
// uses servers set up to compress. progression() watches the window's bar during a real transfer.
class TstDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scripte_data();
    void scripte();
    void nginx_data();
    void nginx();
    void compression_data();
    void compression();
    void progression();

private:
    QString adresse(QString url) const;

    // The two peers share one root folder, so a path names the same bytes over http and over
    // https.
    std::unique_ptr<testsupport::NginxPeer> m_nginx;
    std::unique_ptr<testsupport::NginxPeer> m_nginxTls;
    // Both buffers are filled once in initTestCase() and are compared against what is stored on
    // disk.
    QByteArray m_grand;
    QByteArray m_texte;
};

void TstDownload::initTestCase()
{
    // Each byte is (i*7 + i/251) truncated to char. For example, i=1 gives 7, and i=251 gives
    // 1757+1=1758, which keeps 222. The i/251 term shifts the pattern every 251 bytes, so a block
    // that is lost or repeated changes the content.
    m_grand = QByteArray(300'000, Qt::Uninitialized);
    for (int i = 0; i < m_grand.size(); ++i)
        m_grand[i] = char(i * 7 + i / 251);
    // Lines are added until the text reaches at least 20,000 bytes. The numbers cycle through
    // i%97, so the text is repetitive and compresses well.
    for (int i = 0; m_texte.size() < 20'000; ++i)
        m_texte += "ligne " + QByteArray::number(i % 97) + " de la note de version\r\n";

    // Both servers serve the same folder in the same way, one over http, one over https.
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    m_nginxTls = std::make_unique<testsupport::NginxPeer>(m_nginx->rootFolder());
    QVERIFY2(m_nginxTls->useTls(), qPrintable(m_nginxTls->log()));
    // The same location rules go into both peers, so redirect rows behave alike over http and
    // https. $arg_port is the "port" query parameter, which adresse() fills from %P or %T.
    for (testsupport::NginxPeer* peer : {m_nginx.get(), m_nginxTls.get()}) {
        // Compressed as many servers are set up: a .gz stored beside the file, or on the fly.
        peer->addServerConfig(u"location = /ailleurs { return 302 /court.txt; }\n"
                              "location = /vers-http { return 302 http://127.0.0.1:$arg_port/court.txt; }\n"
                              "location = /vers-https { return 302 https://127.0.0.1:$arg_port/court.txt; }\n"
                              "location = /vers-fichier { return 302 file:///etc/hostname; }\n"
                              "location = /vers-gz { return 302 /gz/note.txt; }\n"
                              "location /gz/ { gzip_static on; }\n"
                              "location /zip/ { gzip on; gzip_types *; gzip_min_length 1; }"_s);
    }
    const QString www = m_nginx->rootFolder() + u'/';
    QVERIFY(QDir(www).mkpath(u"gz"_s) && QDir(www).mkpath(u"zip"_s));
    // The empty vide.txt is written as well, for the "an empty file" and length-0 checks. Copies
    // under gz/ and zip/ serve the two compression setups.
    for (const auto& [nom, octets] :
         {std::pair{u"court.txt"_s, "abc"_ba}, std::pair{u"grand.bin"_s, m_grand},
          std::pair{u"vide.txt"_s, QByteArray()}, std::pair{u"gz/note.txt"_s, m_texte},
          std::pair{u"gz/grand.bin"_s, m_grand}, std::pair{u"zip/note.txt"_s, m_texte},
          std::pair{u"zip/grand.bin"_s, m_grand}}) {
        QFile f(www + nom);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
    // With -k, gzip keeps each original and writes a .gz beside it, so gzip_static has a packed
    // copy to send while the plain file stays as the reference.
    QCOMPARE(QProcess::execute(u"gzip"_s, {u"-k"_s, www + u"gz/note.txt"_s, www + u"gz/grand.bin"_s}), 0);
    NORVANE_START_PEER(*m_nginx);
    NORVANE_START_PEER(*m_nginxTls);

    // Only this test's process trusts the test server's certificate.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(m_nginxTls->certificateFile()));
    QSslConfiguration::setDefaultConfiguration(tls);
}

void TstDownload::cleanupTestCase()
{
    m_nginx.reset();
    m_nginxTls.reset();
}

// %N: nginx over http, %S: the same files over https, %P and %T: their ports, %F: a closed port.
QString TstDownload::adresse(QString url) const
{
    // Placeholders are replaced in place. For example, "%N/vers-https?port=%T" becomes the http
    // peer's base, then "/vers-https?port=", then the TLS port, so nginx redirects the request to
    // the https peer.
    url.replace(u"%N"_s, m_nginx->url(QString()));
    url.replace(u"%S"_s, m_nginxTls->url(QString()));
    url.replace(u"%P"_s, QString::number(m_nginx->port()));
    url.replace(u"%T"_s, QString::number(m_nginxTls->port()));
    url.replace(u"%F"_s, u"http://"_s + testsupport::closedLoopbackHost());
    return url;
}

void TstDownload::scripte_data()
{
    QTest::addColumn<QByteArray>("reponse");
    QTest::addColumn<QByteArray>("avant"); // what stands at the target first; "-" for nothing
    QTest::addColumn<bool>("resultat");
    QTest::addColumn<QByteArray>("apres"); // "-" for nothing at the target
    // "-" means no file at all. An empty QByteArray instead means a file of zero bytes, as in the
    // "length 0" row.
    const QByteArray rien = "-";
    QTest::newRow("404") << "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope!"_ba << rien << false
                         << rien;
    // When a download fails over an existing file, the row expects that file's bytes to be left
    // exactly as they were.
    QTest::newRow("404 over an existing file")
        << "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope!"_ba
        << "pr\xe9"_ba
           "cieux"_ba
        << false
        << "pr\xe9"_ba
           "cieux"_ba;
    // A 500 reply that has a length still counts as a success and its body is stored. The
    // expectations follow the announced length, not the status code.
    QTest::newRow("500 with a length is stored")
        << "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 7\r\n\r\nerreur!"_ba << rien << true
        << "erreur!"_ba;
    // A chunked reply without Content-Length is refused, and the old target is kept.
    QTest::newRow("chunked, without length")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"_ba
        << "ancien"_ba << false << "ancien"_ba;
    QTest::newRow("no length, ended by the close")
        << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\ncorps"_ba << rien << false << rien;
    // A length of 0 succeeds and leaves the existing target empty, not untouched.
    QTest::newRow("length 0") << "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"_ba
                              << "ancien"_ba << true << QByteArray();
    // Only 40 of the 100 announced bytes arrive before the close, so the row expects a failure and
    // the old file kept.
    QTest::newRow("closed in the middle of the body")
        << "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"_ba + QByteArray(40, 'x') << "ancien"_ba << false
        << "ancien"_ba;
    // Replies that end, as far as the connection goes, before the length they announce.
    QTest::newRow("a length with no body after it")
        << "HTTP/1.1 204 No Content\r\nContent-Length: 6\r\n\r\n"_ba
        << "ancien"_ba << false << "ancien"_ba;
    // The body matches the first of two Content-Length headers that disagree, and the row still
    // expects a failure.
    QTest::newRow("two lengths, the body as long as the first")
        << "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 6\r\n\r\nabc"_ba
        << "ancien"_ba << false << "ancien"_ba;
    QTest::newRow("a length that is no number")
        << "HTTP/1.1 200 OK\r\nContent-Length: douze\r\n\r\n"_ba << rien << false << rien;
    // A redirect leads to http or https only; its own empty body is no file.
    QTest::newRow("a redirect to a local file")
        << "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n"_ba
        << "ancien"_ba << false << "ancien"_ba;
    // An ftp Location is not followed. The redirect's own empty body is not stored either.
    QTest::newRow("a redirect to ftp")
        << "HTTP/1.1 301 Moved Permanently\r\nLocation: ftp://127.0.0.1/f.bin\r\nContent-Length: 0\r\n\r\n"_ba
        << rien << false << rien;
}

void TstDownload::scripte()
{
    QFETCH(QByteArray, reponse);
    QFETCH(QByteArray, avant);
    QFETCH(bool, resultat);
    QFETCH(QByteArray, apres);
    ServeurScripte serveur(reponse);
    QTemporaryDir dossier;
    const QString cible = dossier.filePath(u"fichier.bin"_s);
    if (avant != "-") {
        QFile f(cible);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(avant);
    }
    Fenêtre f;
    QCOMPARE(f.TéléchargeFichier(u"http://127.0.0.1:%1/f.bin"_s.arg(serveur.port()), cible), resultat);
    // The leading CR LF makes the search match a whole header line, not text inside another
    // header.
    QVERIFY(serveur.requete().contains("\r\nUser-Agent: Vestrade Direct Update\r\n"));
    QVERIFY(serveur.requete().startsWith("GET /f.bin HTTP/1.1\r\n"));
    QFile lu(cible);
    if (apres == "-") {
        QVERIFY(!lu.exists());
    } else {
        QVERIFY(lu.open(QIODevice::ReadOnly));
        QCOMPARE(lu.readAll(), apres);
    }
    // Nothing of a partial body anywhere beside it.
    QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             apres == "-" ? QStringList() : QStringList{u"fichier.bin"_s});
    // After every download, failed or not, the row expects the bar to be back at 0.
    QCOMPARE(f.ProgressBar1->value(), 0);
}

void TstDownload::nginx_data()
{
    QTest::addColumn<QString>("url"); // see adresse()
    QTest::addColumn<QString>("cible");
    QTest::addColumn<QByteArray>("avant");
    QTest::addColumn<bool>("resultat");
    QTest::addColumn<QByteArray>("apres");
    const QByteArray rien = "-";
    // A 10-byte file is replaced by 3 bytes. The check is for exactly "abc", so bytes of the old
    // file left past the new end would fail it.
    QTest::newRow("a shorter file over a longer one")
        << u"%N/court.txt"_s << u"f.txt"_s << "0123456789"_ba << true << "abc"_ba;
    QTest::newRow("a redirect is followed") << u"%N/ailleurs"_s << u"f.txt"_s << rien << true << "abc"_ba;
    QTest::newRow("over https") << u"%S/court.txt"_s << u"f.txt"_s << rien << true << "abc"_ba;
    QTest::newRow("a redirect from http to https")
        << u"%N/vers-https?port=%T"_s << u"f.txt"_s << rien << true << "abc"_ba;
    QTest::newRow("a redirect within https")
        << u"%S/vers-https?port=%T"_s << u"f.txt"_s << rien << true << "abc"_ba;
    // A redirect from https down to http is refused, and the existing file is kept.
    QTest::newRow("a redirect from https down to http")
        << u"%S/vers-http?port=%P"_s << u"f.txt"_s << "garde"_ba << false << "garde"_ba;
    QTest::newRow("a redirect to a local file, over an existing file")
        << u"%N/vers-fichier"_s << u"f.txt"_s << "garde"_ba << false << "garde"_ba;
    QTest::newRow("an empty file") << u"%N/vide.txt"_s << u"f.txt"_s << rien << true << QByteArray();
    QTest::newRow("not found, over an existing file")
        << u"%N/absent"_s << u"f.txt"_s << "garde"_ba << false << "garde"_ba;
    QTest::newRow("refused") << u"%F/court.txt"_s << u"f.txt"_s << "garde"_ba << false << "garde"_ba;
    // When the target's folder does not exist, the download fails and nothing is created.
    QTest::newRow("a target folder that does not exist")
        << u"%N/court.txt"_s << u"absent/f.txt"_s << rien << false << rien;
    QTest::newRow("no address") << QString() << u"f.txt"_s << rien << false << rien;
    QTest::newRow("not http") << u"ftp://127.0.0.1/x"_s << u"f.txt"_s << rien << false << rien;
}

void TstDownload::nginx()
{
    QFETCH(QString, url);
    QFETCH(QString, cible);
    QFETCH(QByteArray, avant);
    QFETCH(bool, resultat);
    QFETCH(QByteArray, apres);
    // The url column is expanded here. The expanded url is passed to TéléchargeFichier.
    url = adresse(url);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(cible);
    if (avant != "-") {
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(avant);
    }
    Fenêtre f;
    QCOMPARE(f.TéléchargeFichier(url, chemin), resultat);
    QFile lu(chemin);
    if (apres == "-") {
        QVERIFY(!lu.exists());
        // When no target is expected, the temporary folder must be completely empty.
        QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    } else {
        QVERIFY(lu.open(QIODevice::ReadOnly));
        QCOMPARE(lu.readAll(), apres);
        QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{cible});
    }
}

// A server that would compress still gives the file as it is stored, the bytes that curl
// fetches too, and the length it announces is the one that comes.
void TstDownload::compression_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<bool>("texte"); // else the binary file
    QTest::newRow("stored compressed beside it") << u"/gz/note.txt"_s << true;
    QTest::newRow("stored compressed beside it, binary") << u"/gz/grand.bin"_s << false;
    QTest::newRow("compressed on the fly") << u"/zip/note.txt"_s << true;
    QTest::newRow("compressed on the fly, binary") << u"/zip/grand.bin"_s << false;
    // /vers-gz redirects to /gz/note.txt, so the request after the redirect is the one that meets
    // gzip_static.
    QTest::newRow("reached by a redirect") << u"/vers-gz"_s << true;
}

void TstDownload::compression()
{
    QFETCH(QString, chemin);
    QFETCH(bool, texte);
    const QString url = m_nginx->url(chemin);
    QTemporaryDir dossier;
    const QString cible = dossier.filePath(u"note.txt"_s);
    Fenêtre f;
    QVERIFY(f.TéléchargeFichier(url, cible));
    QFile lu(cible);
    QVERIFY(lu.open(QIODevice::ReadOnly));
    const QByteArray octets = lu.readAll();
    QVERIFY(octets == (texte ? m_texte : m_grand));

    QProcess curl;
    // -s is silent, -f fails on HTTP errors, and -L follows redirects. Without --compressed, curl
    // asks for no coding, so its output is the stored file. That output must match the
    // downloader's bytes.
    curl.start(u"curl"_s, {u"-sfL"_s, url});
    QVERIFY(curl.waitForFinished(30000));
    QCOMPARE(curl.exitCode(), 0);
    QVERIFY(curl.readAllStandardOutput() == octets);
}

// The bar's maximum is the length; its value reaches it with the last block, then 0.
void TstDownload::progression()
{
    QTemporaryDir dossier;
    Fenêtre f;
    int plusHaute = 0, releves = 0;
    // A zero-interval timer fires only while events are being processed. If the download processed
    // no events, the counter stays 0 and the check below fails.
    QTimer releve;
    QObject::connect(&releve, &QTimer::timeout, &releve, [&] {
        // Only the highest value seen is kept. It must equal the full 300,000, so the bar has to
        // show its maximum at least once before it goes back to 0.
        plusHaute = qMax(plusHaute, f.ProgressBar1->value());
        ++releves;
    });
    releve.start(0);
    QVERIFY(f.TéléchargeFichier(u"http://127.0.0.1:%1/grand.bin"_s.arg(m_nginx->port()),
                                dossier.filePath(u"g.bin"_s)));
    releve.stop();
    // The maximum is the announced length, which here is the size of grand.bin.
    QCOMPARE(f.ProgressBar1->max(), m_grand.size());
    QCOMPARE(plusHaute, m_grand.size());
    QCOMPARE(f.ProgressBar1->value(), 0);
    // Window events ran during the transfer.
    QVERIFY2(releves > 0, qPrintable(QString::number(releves)));
    QFile lu(dossier.filePath(u"g.bin"_s));
    QVERIFY(lu.open(QIODevice::ReadOnly));
    QVERIFY(lu.readAll() == m_grand);

    // A length of 0 leaves the bar as it was.
    QVERIFY(f.TéléchargeFichier(u"http://127.0.0.1:%1/vide.txt"_s.arg(m_nginx->port()),
                                dossier.filePath(u"v.txt"_s)));
    // After vide.txt, whose length is 0, the maximum still holds the 300,000 set by the download
    // before it.
    QCOMPARE(f.ProgressBar1->max(), m_grand.size());
}

QTEST_MAIN(TstDownload)
#include "tst_download.moc"
