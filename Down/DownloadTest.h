#pragma once
#include "Down/Debit.h"

#include <optional>
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

namespace platform
{
class TcpClient;
}
namespace ui
{
class Timer;
}

// kestrim's test engine: one HTTP GET of a test file on one TCP connection, its response
// header read, its body written to the output file as it arrives, timed by the one-second
// tick, which also ends a connection gone silent; then the verdict. It knows no window:
// what a window shows comes out of its signals, and the times of day from the clock.
class DownloadTest : public QObject
{
    Q_OBJECT
public:
    explicit DownloadTest(QObject* parent = nullptr);
    ~DownloadTest() override;

    // How a test ended.
    struct Verdict {
        std::optional<qint32> moyenne; // bytes per second of the average shown, if any
        bool coupe = false;            // failed on the way: what it showed is no measure
    };

    // A new test of the file that the fields below name: the output file of an earlier test
    // goes, the counts start again and the connection is asked for. False when it could not
    // even be asked for; nothing runs then.
    bool lancer();
    // Opens the connection and starts the tick; false when the client refused at once.
    bool Ouvre_Connect();
    // Ends the test: the connection closed, the tick stopped, the output file let go, then
    // `termine` with the average shown, if any.
    void Ferme_Connect();
    // Ends a test that failed on the way: whatever average it showed is not recorded.
    void Echec_Connect();
    // Drops a running test without a verdict (its window is closing).
    void abandonner();

    bool enCours() const;

    // The one-second tick and the client's events, public so tests drive them as the clock
    // and the network would.
    void Timer_Seconde_Timer();
    void Winsock_Connect();
    void Winsock_DataArrival();
    void Winsock_Error();
    // The server closed the connection in order.
    void Winsock_Close();

    // What the test fetches, through which proxy, and where it writes; read by `lancer`.
    QString CheminURL;
    QString ServeurURL;
    bool AvecProxy = false;
    QString ProxyServeur;
    qint32 ProxyPort = 0; // 1 to 65535 once a test went through a proxy
    QString FichierSortie;

    // State of the current test.
    qint32 HeureDebut = 0;
    qint32 OctetsSeconde = 0;
    bool EnteteRecue = false;
    // One past the bytes written: a whole file of the largest length leaves it at 2^31.
    qint64 PositionEcriture = 0;
    qint32 TailleTotale = 0;
    qint16 Secondes = 0;
    qint16 Minutes = 0;
    qint16 Heures = 0;
    qint16 SecondesSansDonnees = 0;
    qint16 DelaiMax = 60;

    ui::Timer* Timer_Seconde = nullptr;
    platform::TcpClient* Winsock = nullptr;

signals:
    // The request as sent.
    void requeteEnvoyee(const QByteArray& requete);
    // The response header, its length read: the body comes next.
    void enteteLue(const QByteArray& entete);
    // One block of the body, written.
    void blocRecu(const QByteArray& bloc);
    // What one tick measured; `Heures`, `Minutes` and `Secondes` hold the elapsed time.
    void seconde(const Tic& t);
    void termine(const Verdict& verdict);

private:
    bool ecrireBloc(const QByteArray& bloc);
    // Every byte of the body has come.
    bool corpsComplet() const;
    void fermer();

    QByteArray m_entete;             // header bytes gathered until its blank line
    QFile m_sortie;                  // open from the first body byte to the end of the test
    std::optional<qint32> m_moyenne; // the last average a tick showed
    bool m_enCours = false;
};

// Records an average in "config.ini" as the test window shows it, with the best and the
// worst so far, compared by their numbers.
void enregistrerMoyenne(qint32 octetsParSeconde);
