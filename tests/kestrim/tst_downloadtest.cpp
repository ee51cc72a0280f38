// The test engine on its own, without a window: a scripted loopback server sends the
// reply block by block, the test moves the time of day by hand and drives the one-second
// tick, and reads what the engine reports and the output file it writes.
#include "Down/DownloadTest.h"
#include "platform/Clock.h"
#include "platform/TcpClient.h"
#include "ServeurScripte.h"
#include "support/FreePort.h"
#include "ui/Timer.h"

#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Blocs = QList<QByteArray>;

namespace
{

// Whether this process holds a descriptor on the file.
bool tenuOuvert(const QString& chemin)
{
    const QString cible = QFileInfo(chemin).canonicalFilePath();
    if (cible.isEmpty())
        return false;
    const QDir fds(u"/proc/self/fd"_s);
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == cible)
            return true;
    }
    return false;
}
} // namespace

class TstDownloadTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void deroulement_data();
    void deroulement();
    void mesures_data();
    void mesures();
    void fichierTenuOuvert();
    void ancienFichierRemplace();
    void connexionRefusee();

private:
    void demarrer();
    void recevoir(const QByteArray& bloc);
    void tic(double horloge);

    std::unique_ptr<QTemporaryDir> m_dossier;
    std::unique_ptr<ServeurScripte> m_serveur;
    std::unique_ptr<platform::ManualClock> m_horloge;
    std::unique_ptr<DownloadTest> m_test;
    std::unique_ptr<QSignalSpy> m_fins;
};

void TstDownloadTest::init()
{
    m_dossier = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dossier->isValid());
    m_serveur = std::make_unique<ServeurScripte>();
    m_horloge = std::make_unique<platform::ManualClock>(1000.0);
    m_test = std::make_unique<DownloadTest>();
    m_test->ServeurURL = u"127.0.0.1:%1"_s.arg(m_serveur->port());
    m_test->CheminURL = u"/512.rnd"_s;
    m_test->FichierSortie = m_dossier->filePath(u"512.rnd.html"_s);
    m_fins = std::make_unique<QSignalSpy>(m_test.get(), &DownloadTest::termine);
}

void TstDownloadTest::cleanup()
{
    m_fins.reset();
    m_test.reset();
    m_horloge.reset();
    m_serveur.reset();
    m_dossier.reset();
}

void TstDownloadTest::demarrer()
{
    QVERIFY(m_test->lancer());
    QVERIFY(m_test->enCours());
    QVERIFY(m_test->Timer_Seconde->isEnabled());
    // The test drives the one-second tick itself.
    m_test->Timer_Seconde->setEnabled(false);
    QTRY_VERIFY(m_serveur->requeteRecue());
}

void TstDownloadTest::recevoir(const QByteArray& bloc)
{
    QSignalSpy arrivee(m_test->Winsock, &platform::TcpClient::dataArrival);
    m_serveur->envoyer(bloc);
    QVERIFY(arrivee.wait(5000));
    QTRY_COMPARE(m_test->Winsock->bytesReceived(), qint64(0));
}

void TstDownloadTest::tic(double horloge)
{
    m_horloge->setTimeOfDay(horloge);
    m_test->Timer_Seconde_Timer();
}

void TstDownloadTest::deroulement_data()
{
    QTest::addColumn<Blocs>("blocs");
    QTest::addColumn<QList<double>>("tics"); // the clock at each tick, after the blocks
    QTest::addColumn<QString>("fin");        // then: "close", "reset", "stop", or nothing
    QTest::addColumn<int>("moyenne");        // bytes per second of the verdict; -1: none
    QTest::addColumn<bool>("coupe");
    QTest::addColumn<QByteArray>("fichier"); // the output file at the end
    const QByteArray c = corps(3000);
    const QByteArray h = entete(c.size());
    // Ticks with neither data nor an end, one a second after 1002.
    const auto attente = [](int n) {
        QList<double> t;
        for (int i = 1; i <= n; ++i)
            t << 1002.0 + i;
        return t;
    };
    QTest::newRow("header and body in one block")
        << Blocs{h + c} << QList<double>{1002.0} << QString() << 1000 << false << c;
    QTest::newRow("header over two blocks, body over three")
        << Blocs{h.left(40), h.mid(40) + c.left(100), c.mid(100, 1000), c.mid(1100)} << QList<double>{1002.0}
        << QString() << 1000 << false << c;
    QTest::newRow("block ends with the blank line")
        << Blocs{h, c} << QList<double>{1002.0} << QString() << 1000 << false << c;
    QTest::newRow("no content type") << Blocs{"HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n" + c}
                                     << QList<double>{} << QString() << -1 << false << QByteArray();
    QTest::newRow("error page with a length")
        << Blocs{"HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 3000\r\n\r\n" + c}
        << QList<double>{} << QString() << -1 << false << QByteArray();
    // 10,001 bytes in 2 s: 5 thousand bytes a second shown.
    const QByteArray debut = entete(40000) + corps(10000);
    QTest::newRow("stopped after an average")
        << Blocs{debut} << QList<double>{1002.0} << u"stop"_s << 5000 << false << corps(10000);
    QTest::newRow("stopped before any average")
        << Blocs{debut} << QList<double>{} << u"stop"_s << -1 << false << corps(10000);
    QTest::newRow("closed short after an average")
        << Blocs{debut} << QList<double>{1002.0} << u"close"_s << -1 << true << corps(10000);
    QTest::newRow("reset short after an average")
        << Blocs{debut} << QList<double>{1002.0} << u"reset"_s << -1 << true << corps(10000);
    QTest::newRow("silent short after an average")
        << Blocs{debut} << QList<double>{1002.0} + attente(60) << QString() << -1 << true << corps(10000);
    QTest::newRow("silent from the start")
        << Blocs{} << attente(61) << QString() << -1 << true << QByteArray();
    QTest::newRow("closed once the whole body came")
        << Blocs{h + c} << QList<double>{} << u"close"_s << 1000 << false << c;
}

void TstDownloadTest::deroulement()
{
    QFETCH(Blocs, blocs);
    QFETCH(QList<double>, tics);
    QFETCH(QString, fin);
    QFETCH(int, moyenne);
    QFETCH(bool, coupe);
    QFETCH(QByteArray, fichier);
    demarrer();
    for (const QByteArray& b : blocs)
        recevoir(b);
    for (double t : tics)
        tic(t);
    if (fin == u"stop"_s)
        m_test->Ferme_Connect();
    else if (fin == u"close"_s)
        m_serveur->fermer();
    else if (fin == u"reset"_s)
        m_serveur->couper();
    if (fin == u"close"_s && !coupe) {
        // Nothing is missing: the close changes nothing, the next tick ends the test.
        QTest::qWait(100);
        QVERIFY(m_fins->isEmpty());
        tic(1002.0);
    }
    QTRY_COMPARE(m_fins->count(), 1);
    QVERIFY(!m_test->enCours());
    QVERIFY(!m_test->Timer_Seconde->isEnabled());
    QCOMPARE(m_test->Winsock->state(), platform::TcpClient::Closed);
    const auto verdict = m_fins->first().first().value<DownloadTest::Verdict>();
    QCOMPARE(verdict.moyenne.value_or(-1), moyenne);
    QCOMPARE(verdict.coupe, coupe);
    QVERIFY(!tenuOuvert(m_test->FichierSortie)); // let go at the end
    QFile sortie(m_test->FichierSortie);
    if (fichier.isNull()) {
        QVERIFY(!sortie.exists());
    } else {
        QVERIFY(sortie.open(QIODevice::ReadOnly));
        QCOMPARE(sortie.readAll(), fichier);
    }
}

void TstDownloadTest::mesures_data()
{
    QTest::addColumn<double>("debut"); // the clock when the header comes
    QTest::addColumn<QList<double>>("tics");
    QTest::addColumn<int>("octets");      // body bytes received, 450 Ko before the end
    QTest::addColumn<int>("moyenne");     // bytes per second the last tick shows; -1: none
    QTest::addColumn<int>("reste");       // seconds left it shows; -1: none
    QTest::addColumn<int>("instantanee"); // -1: none
    QTest::addColumn<QString>("passe");
    QTest::newRow("steady") << 1000.0 << QList<double>{1002.0} << 89999 << 45000 << 10 << 90000
                            << u"00:00:01"_s;
    QTest::newRow("across midnight") << 86399.2 << QList<double>{1.2} << 199999 << 90000 << 5 << 200000
                                     << u"00:00:01"_s;
    QTest::newRow("tick before the rounded start")
        << 1000.6 << QList<double>{1000.9} << 199999 << -1 << -1 << 200000 << u"00:00:01"_s;
    QTest::newRow("then the next tick, nothing new")
        << 1000.6 << QList<double>{1000.9, 1001.9} << 199999 << 222000 << 2 << -1 << u"00:00:02"_s;
    QTest::newRow("below 10 bytes in the last second")
        << 1000.0 << QList<double>{1001.0} << 4 << -1 << -1 << -1 << u"00:00:01"_s;
}

// What each tick reports, from the bytes received and the time of day.
void TstDownloadTest::mesures()
{
    QFETCH(double, debut);
    QFETCH(QList<double>, tics);
    QFETCH(int, octets);
    QFETCH(int, moyenne);
    QFETCH(int, reste);
    QFETCH(int, instantanee);
    QFETCH(QString, passe);
    QSignalSpy secondes(m_test.get(), &DownloadTest::seconde);
    demarrer();
    m_horloge->setTimeOfDay(debut);
    recevoir(entete(octets + 1 + 450 * 1024) + corps(octets));
    QTRY_COMPARE(m_test->PositionEcriture, octets + 1);
    for (double t : tics)
        tic(t);
    QCOMPARE(secondes.count(), tics.size());
    const Tic t = secondes.last().first().value<Tic>();
    QVERIFY(t.mesure);
    QVERIFY(!t.complet);
    QCOMPARE(t.moyenne.value_or(-1), moyenne);
    QCOMPARE(t.resteSecondes.value_or(-1), reste);
    QCOMPARE(t.instantanee.value_or(-1), instantanee);
    QCOMPARE(formatHeures(m_test->Heures, m_test->Minutes, m_test->Secondes), passe);
    QVERIFY(m_test->enCours());
    QVERIFY(m_fins->isEmpty());
}

// The output file stays open from the first body byte to the end of the test, not opened
// and closed again for every block.
void TstDownloadTest::fichierTenuOuvert()
{
    demarrer();
    recevoir(entete(3000));
    QVERIFY(!QFileInfo::exists(m_test->FichierSortie)); // no body yet
    recevoir(corps(1000));
    QVERIFY(tenuOuvert(m_test->FichierSortie));
    recevoir(corps(2000));
    QVERIFY(tenuOuvert(m_test->FichierSortie));
    tic(1002.0);
    QCOMPARE(m_fins->count(), 1);
    QVERIFY(!tenuOuvert(m_test->FichierSortie));
    QCOMPARE(QFileInfo(m_test->FichierSortie).size(), 3000);
}

// An older, longer file leaves nothing of its tail; a second test writes its file afresh.
void TstDownloadTest::ancienFichierRemplace()
{
    {
        QFile ancien(m_test->FichierSortie);
        QVERIFY(ancien.open(QIODevice::WriteOnly));
        QVERIFY(ancien.write(QByteArray(5000, 'z')) == 5000);
    }
    for (int essai = 0; essai < 2; ++essai) {
        if (essai == 1) {
            m_serveur = std::make_unique<ServeurScripte>();
            m_test->ServeurURL = u"127.0.0.1:%1"_s.arg(m_serveur->port());
        }
        demarrer();
        recevoir(entete(300) + corps(300));
        tic(1002.0 + essai * 10);
        QCOMPARE(m_fins->count(), essai + 1);
        QFile sortie(m_test->FichierSortie);
        QVERIFY(sortie.open(QIODevice::ReadOnly));
        QCOMPARE(sortie.readAll(), corps(300));
    }
}

// A connection refused is reported through the client's error: a failed test.
void TstDownloadTest::connexionRefusee()
{
    m_serveur.reset();
    const quint16 libre = testsupport::freeLoopbackPort();
    m_test->ServeurURL = u"127.0.0.1:%1"_s.arg(libre);
    QVERIFY(m_test->lancer());
    QTRY_COMPARE(m_fins->count(), 1);
    const auto verdict = m_fins->first().first().value<DownloadTest::Verdict>();
    QVERIFY(!verdict.moyenne);
    QVERIFY(verdict.coupe);
    QVERIFY(!m_test->enCours());
}

int main(int argc, char** argv)
{
    qputenv("LC_ALL", "fr_FR.UTF-8");
    QCoreApplication app(argc, argv);
    TstDownloadTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_downloadtest.moc"
