#pragma once
#include "ui/Form.h"
#include "ui/Skin.h"

#include <QByteArray>
#include <QString>

namespace platform
{
class TcpClient;
}
namespace ui
{
class CheckBox;
class ComboBox;
class CommandButton;
class Image;
class ImageButton;
class Label;
class Panel;
class PictureBox;
class TextBox;
class Timer;
} // namespace ui

// The download test window and its engine: one HTTP GET of the test file chosen by the
// connection type, timed while it arrives, recorded in "config.ini" at the end.
class FrmDownload : public ui::Form
{
    Q_OBJECT
public:
    FrmDownload();
    ~FrmDownload() override;

    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    // True when the load found the information window to show first.
    bool aideOuverte() const { return m_aideOuverte; }

    // Handlers, public so tests press the buttons and drive the timers as the user and
    // the clock would.
    void CmdTelecharger_Click();
    void CmdStop_Click();
    void CmdQuit_Click();
    void proxy_Click();
    void CmdFerme_Click();
    void CheckP_Click();
    void Timer_Seconde_Timer();
    void Timer_Percent_Timer();
    void Winsock_Connect();
    void Winsock_DataArrival();
    void Winsock_Error();
    // The server closed the connection in order.
    void Winsock_Close();

    QString Extract_URL(const QString& adresse);
    void Ouvre_Connect();
    void Ferme_Connect();
    // Ends a test that failed on the way: the error window, nothing recorded.
    void Echec_Connect();
    void Affiche_Progression(ui::PictureBox* picture, int pourcent);

    // State of the current test.
    QString CheminURL;
    QString ServeurURL;
    bool AvecProxy = false;
    QString ProxyServeur;
    qint32 ProxyPort = 0; // 1 to 65535 once a test went through a proxy
    qint32 HeureDebut = 0;
    qint32 OctetsSeconde = 0;
    bool EnteteRecue = false;
    // One past the bytes written: a whole file of the largest length leaves it at 2^31.
    qint64 PositionEcriture = 0;
    qint32 TailleTotale = 0;
    qint16 Secondes = 0;
    qint16 Minutes = 0;
    qint16 Heures = 0;
    QString FichierSortie;
    qint16 SecondesSansDonnees = 0;
    qint16 DelaiMax = 0;
    qint16 DernierPourcent = 0;

    // Controls.
    ui::Image* Interface = nullptr;
    ui::TextBox* TextUrl = nullptr;
    ui::ComboBox* TxtConnect = nullptr;
    ui::ImageButton* proxy = nullptr;
    ui::PictureBox* Picture1 = nullptr;
    ui::Label* lblTaille = nullptr;
    ui::Label* lblRecu = nullptr;
    ui::Label* lblVitesse = nullptr;
    ui::Label* lblunitinst = nullptr;
    ui::Label* lblTRestant = nullptr;
    ui::Label* lblTpasse = nullptr;
    ui::Label* lblVitesseM = nullptr;
    ui::Label* lblunitmoy = nullptr;
    ui::ImageButton* CmdTelecharger = nullptr;
    ui::ImageButton* CmdStop = nullptr;
    ui::ImageButton* CmdQuit = nullptr;
    ui::PictureArray Startmouse, Stopmouse, Fermermouse, Proxymouse;
    ui::Panel* FrmProxy = nullptr;
    ui::CheckBox* CheckP = nullptr;
    ui::Label* Lblp1 = nullptr;
    ui::Label* Lblp2 = nullptr;
    ui::TextBox* txtProxyServer = nullptr;
    ui::TextBox* txtProxyPort = nullptr;
    ui::CommandButton* CmdFerme = nullptr;
    ui::Label* TextCmd = nullptr;
    ui::TextBox* txtTete = nullptr;
    ui::TextBox* TextData = nullptr;
    ui::Timer* Timer_Seconde = nullptr;
    ui::Timer* Timer_Percent = nullptr;
    platform::TcpClient* Winsock = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void creerControles();
    // Puts a rate's unit at the end of the rate's room and gives its number the rest.
    void placerUnite(ui::Label* unite);
    void ecrireBloc(const QByteArray& bloc);
    // Every byte of the body has come.
    bool corpsComplet() const;

    QByteArray m_entete; // header bytes gathered until its blank line
    bool m_aideOuverte = false;
};
