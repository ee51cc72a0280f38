#include "Down/DownloadTest.h"

#include "common/Ini.h"
#include "platform/Clock.h"
#include "platform/TcpClient.h"
#include "ui/Timer.h"

#include <limits>
#include <QFileInfo>

using namespace Qt::StringLiterals;

DownloadTest::DownloadTest(QObject* parent) : QObject(parent)
{
    Timer_Seconde = new ui::Timer(this, 1000, false);
    connect(Timer_Seconde, &ui::Timer::Tick, this, &DownloadTest::Timer_Seconde_Timer);
    Winsock = new platform::TcpClient(this);
    connect(Winsock, &platform::TcpClient::connected, this, &DownloadTest::Winsock_Connect);
    connect(Winsock, &platform::TcpClient::dataArrival, this, &DownloadTest::Winsock_DataArrival);
    connect(Winsock, &platform::TcpClient::error, this, &DownloadTest::Winsock_Error);
    connect(Winsock, &platform::TcpClient::peerClosed, this, &DownloadTest::Winsock_Close);
}

DownloadTest::~DownloadTest() = default;

bool DownloadTest::lancer()
{
    m_sortie.close(); // the file of the test before, if it never ended
    // Writing at byte positions never shortens an older, longer file.
    const QFileInfo ancien(FichierSortie);
    if (ancien.exists() && ancien.size() > 0)
        QFile::remove(FichierSortie);
    EnteteRecue = false;
    SecondesSansDonnees = 0;
    m_entete.clear();
    m_moyenne.reset();
    return Ouvre_Connect();
}

bool DownloadTest::Ouvre_Connect()
{
    bool lance;
    if (AvecProxy) {
        lance = Winsock->connectTo(ProxyServeur, ProxyPort);
    } else {
        int port = PortHttp;
        const QString hote = hoteSansPort(ServeurURL, PortHttp, port);
        lance = Winsock->connectTo(hote, port);
    }
    if (!lance)
        return false; // refused at once: ready for a new test
    m_enCours = true;
    Timer_Seconde->setEnabled(true);
    Secondes = 0;
    Minutes = 0;
    Heures = 0;
    return true;
}

bool DownloadTest::enCours() const
{
    return m_enCours;
}

void DownloadTest::Winsock_Connect()
{
    EnteteRecue = false;
    m_entete.clear();
    const QByteArray requete = requeteHttp(ServeurURL, CheminURL, AvecProxy);
    emit requeteEnvoyee(requete);
    Winsock->sendData(requete);
}

void DownloadTest::Winsock_DataArrival()
{
    SecondesSansDonnees = 0;
    QByteArray bloc = Winsock->getData();
    if (!EnteteRecue) {
        m_entete += bloc;
        const EnteteHttp e = lireEntete(m_entete);
        if (e.etat == EnteteHttp::Incomplet)
            return; // the rest of the header is on its way
        if (e.etat == EnteteHttp::TropLong || e.etat == EnteteHttp::SansType) {
            m_entete.clear();
            Ferme_Connect();
            return;
        }
        TailleTotale = 0;
        const QByteArray entete = m_entete.left(e.finEntete);
        bloc = m_entete.mid(e.finEntete + 4);
        m_entete.clear();
        if (e.etat != EnteteHttp::Complet) {
            emit enteteLue(entete);
            Ferme_Connect(); // no length, or one that is not a 32-bit count
            return;
        }
        TailleTotale = e.longueur;
        PositionEcriture = 1;
        EnteteRecue = true;
        HeureDebut = arrondiPair32(platform::timeOfDay()).value_or(0);
        OctetsSeconde = 0;
        emit enteteLue(entete);
        if (bloc.isEmpty())
            return;
    }
    emit blocRecu(bloc);
    if (!ecrireBloc(bloc))
        Echec_Connect(); // a missing "test\dl" folder or a full disk: nothing to measure
}

bool DownloadTest::ecrireBloc(const QByteArray& bloc)
{
    // The largest length a header may announce is the most the file may hold.
    if (PositionEcriture - 1 + bloc.size() > std::numeric_limits<qint32>::max())
        return false;
    // Held open from the first block to the end of the test.
    if (!m_sortie.isOpen()) {
        m_sortie.setFileName(FichierSortie);
        if (!m_sortie.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            return false;
    }
    if (m_sortie.pos() != PositionEcriture - 1 && !m_sortie.seek(PositionEcriture - 1))
        return false;
    if (m_sortie.write(bloc) != bloc.size())
        return false;
    PositionEcriture = m_sortie.pos() + 1;
    OctetsSeconde =
        qint32(qMin<qint64>(qint64(OctetsSeconde) + bloc.size(), std::numeric_limits<qint32>::max()));
    return true;
}

void DownloadTest::Winsock_Error()
{
    // A connection refused, or lost on the way (a reset): nothing to record, unless the
    // whole body had come already.
    if (!corpsComplet())
        Echec_Connect();
}

void DownloadTest::Winsock_Close()
{
    // Closed by the server before the whole body came: a cut file, not a measure. Once it
    // has all come, the next tick records the test as usual.
    if (!corpsComplet())
        Echec_Connect();
}

bool DownloadTest::corpsComplet() const
{
    return EnteteRecue && PositionEcriture - 1 >= TailleTotale;
}

void DownloadTest::Timer_Seconde_Timer()
{
    if (EnteteRecue) {
        const Tic t =
            calculerTic(HeureDebut, platform::timeOfDay(), OctetsSeconde, PositionEcriture, TailleTotale);
        HeureDebut = t.heureDebut;
        if (t.moyenne)
            m_moyenne = t.moyenne;
        if (t.complet) {
            emit seconde(t);
            Ferme_Connect();
            return;
        }
        if (t.mesure) {
            avancerSeconde(Heures, Minutes, Secondes);
            emit seconde(t);
        }
    }
    if (++SecondesSansDonnees > DelaiMax) {
        // A body that stopped short is a failed test, not a slow one: its average would
        // only say how long the watchdog waited.
        if (corpsComplet())
            Ferme_Connect();
        else
            Echec_Connect();
    }
    OctetsSeconde = 0;
}

void DownloadTest::fermer()
{
    while (Winsock->state() != platform::TcpClient::Closed) {
        Winsock->close();
        Winsock->setLocalPort(0);
    }
    Timer_Seconde->setEnabled(false);
    m_entete.clear();
    m_sortie.close();
    m_enCours = false;
}

void DownloadTest::Ferme_Connect()
{
    fermer();
    emit termine({m_moyenne, false});
}

void DownloadTest::Echec_Connect()
{
    m_moyenne.reset();
    fermer();
    emit termine({std::nullopt, true});
}

void DownloadTest::abandonner()
{
    fermer();
}

void enregistrerMoyenne(qint32 octetsParSeconde)
{
    // The texts the window shows are the texts the file keeps.
    QString unite;
    const QString moyenne = Format_Vitesse(octetsParSeconde, unite);
    IniEcrit(settings::Download::DLmoy, moyenne);
    IniEcrit(settings::Download::Unit1, unite);
    const MiseAJourRecords r =
        comparerRecords({IniLit(settings::Download::Startup), IniLit(settings::Download::DLmax),
                         IniLit(settings::Download::Unit2), IniLit(settings::Download::DLmin),
                         IniLit(settings::Download::Unit3)},
                        octetsParSeconde);
    if (r.premier) {
        IniEcrit(settings::Download::DLmax, moyenne);
        IniEcrit(settings::Download::DLmin, moyenne);
        IniEcrit(settings::Download::Unit2, unite);
        IniEcrit(settings::Download::Unit3, unite);
        IniEcrit(settings::Download::Startup, u"1"_s);
    }
    if (r.meilleur) {
        IniEcrit(settings::Download::DLmax, moyenne);
        IniEcrit(settings::Download::Unit2, unite);
    }
    if (r.pire) {
        IniEcrit(settings::Download::DLmin, moyenne);
        IniEcrit(settings::Download::Unit3, unite);
    }
}
