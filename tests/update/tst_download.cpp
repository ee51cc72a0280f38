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
    explicit ServeurScripte(QByteArray reponse) : m_reponse(std::move(reponse))
    {
        m_serveur.listen(QHostAddress::LocalHost);
        connect(&m_serveur, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_serveur.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_requete += s->readAll();
                    if (!m_requete.contains("\r\n\r\n") || s->property("repondu").toBool())
                        return;
                    s->setProperty("repondu", true);
                    s->write(m_reponse);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_serveur.serverPort(); }
    const QByteArray& requete() const { return m_requete; }

private:
    QTcpServer m_serveur;
    QByteArray m_reponse;
    QByteArray m_requete;
};

} // namespace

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
    void progression();

private:
    std::unique_ptr<testsupport::NginxPeer> m_nginx;
    QByteArray m_grand;
};

void TstDownload::initTestCase()
{
    m_nginx = std::make_unique<testsupport::NginxPeer>();
    m_nginx->addServerConfig(u"location = /ailleurs { return 302 /court.txt; }"_s);
    m_grand = QByteArray(300'000, Qt::Uninitialized);
    for (int i = 0; i < m_grand.size(); ++i)
        m_grand[i] = char(i * 7 + i / 251);
    const QString www = m_nginx->rootFolder() + u'/';
    for (const auto& [nom, octets] : {std::pair{u"court.txt"_s, "abc"_ba}, std::pair{u"grand.bin"_s, m_grand},
                                      std::pair{u"vide.txt"_s, QByteArray()}}) {
        QFile f(www + nom);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
    NORVANE_START_PEER(*m_nginx);
}

void TstDownload::cleanupTestCase()
{
    m_nginx.reset();
}

void TstDownload::scripte_data()
{
    QTest::addColumn<QByteArray>("reponse");
    QTest::addColumn<QByteArray>("avant"); // what stands at the target first; "-" for nothing
    QTest::addColumn<bool>("resultat");
    QTest::addColumn<QByteArray>("apres"); // "-" for nothing at the target
    const QByteArray rien = "-";
    QTest::newRow("404") << "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope!"_ba << rien << false
                         << rien;
    QTest::newRow("404 over an existing file")
        << "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope!"_ba
        << "pr\xe9"_ba
           "cieux"_ba
        << false
        << "pr\xe9"_ba
           "cieux"_ba;
    QTest::newRow("500 with a length is stored")
        << "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 7\r\n\r\nerreur!"_ba << rien << true
        << "erreur!"_ba;
    QTest::newRow("chunked, without length")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"_ba
        << "ancien"_ba << false << "ancien"_ba;
    QTest::newRow("no length, ended by the close")
        << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\ncorps"_ba << rien << false << rien;
    QTest::newRow("length 0") << "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"_ba
                              << "ancien"_ba << true << QByteArray();
    QTest::newRow("closed in the middle of the body")
        << "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"_ba + QByteArray(40, 'x') << "ancien"_ba << false
        << "ancien"_ba;
    QTest::newRow("a length that is no number")
        << "HTTP/1.1 200 OK\r\nContent-Length: douze\r\n\r\n"_ba << rien << false << rien;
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
    QCOMPARE(f.ProgressBar1->value(), 0);
}

void TstDownload::nginx_data()
{
    QTest::addColumn<QString>("url"); // %N: nginx, %F: a closed port
    QTest::addColumn<QString>("cible");
    QTest::addColumn<QByteArray>("avant");
    QTest::addColumn<bool>("resultat");
    QTest::addColumn<QByteArray>("apres");
    const QByteArray rien = "-";
    QTest::newRow("a shorter file over a longer one")
        << u"%N/court.txt"_s << u"f.txt"_s << "0123456789"_ba << true << "abc"_ba;
    QTest::newRow("a redirect is followed") << u"%N/ailleurs"_s << u"f.txt"_s << rien << true << "abc"_ba;
    QTest::newRow("an empty file") << u"%N/vide.txt"_s << u"f.txt"_s << rien << true << QByteArray();
    QTest::newRow("not found, over an existing file")
        << u"%N/absent"_s << u"f.txt"_s << "garde"_ba << false << "garde"_ba;
    QTest::newRow("refused") << u"%F/court.txt"_s << u"f.txt"_s << "garde"_ba << false << "garde"_ba;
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
    url.replace(u"%N"_s, u"http://127.0.0.1:%1"_s.arg(m_nginx->port()));
    url.replace(u"%F"_s, u"http://"_s + testsupport::closedLoopbackHost());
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
        QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    } else {
        QVERIFY(lu.open(QIODevice::ReadOnly));
        QCOMPARE(lu.readAll(), apres);
        QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{cible});
    }
}

// The bar's maximum is the length; its value reaches it with the last block, then 0.
void TstDownload::progression()
{
    QTemporaryDir dossier;
    Fenêtre f;
    int plusHaute = 0, releves = 0;
    QTimer releve;
    QObject::connect(&releve, &QTimer::timeout, &releve, [&] {
        plusHaute = qMax(plusHaute, f.ProgressBar1->value());
        ++releves;
    });
    releve.start(0);
    QVERIFY(f.TéléchargeFichier(u"http://127.0.0.1:%1/grand.bin"_s.arg(m_nginx->port()),
                                dossier.filePath(u"g.bin"_s)));
    releve.stop();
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
    QCOMPARE(f.ProgressBar1->max(), m_grand.size());
}

QTEST_MAIN(TstDownload)
#include "tst_download.moc"
