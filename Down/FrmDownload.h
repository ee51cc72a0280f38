#pragma once
#include "ui/Form.h"
#include "ui/Skin.h"

#include "Down/DownloadTest.h"

#include <QByteArray>
#include <QString>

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

// The download test window: picks the test file by the connection type, starts and stops
// the test engine beside it, shows what the engine measures, and at the end records the
// average and opens the result or the error window.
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
    void Timer_Percent_Timer();

    QString Extract_URL(const QString& adresse);
    // Ends the running test.
    void Ferme_Connect();
    void Affiche_Progression(ui::PictureBox* picture, int pourcent);

    // The test engine, with the state of the current test.
    DownloadTest* test = nullptr;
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
    ui::Timer* Timer_Percent = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void creerControles();
    // Puts a rate's unit at the end of the rate's room and gives its number the rest.
    void placerUnite(ui::Label* unite);
    // What the engine reports.
    void test_requeteEnvoyee(const QByteArray& requete);
    void test_enteteLue(const QByteArray& entete);
    void test_blocRecu(const QByteArray& bloc);
    void test_seconde(const Tic& t);
    void test_termine(const DownloadTest::Verdict& verdict);
    // Start disabled and stop enabled while a test runs, the other way round between tests.
    void boutonsEnTest(bool enTest);
    // The result window after a measured test, the error window after any other.
    void montrerVerdict(bool mesure);

    bool m_aideOuverte = false;
};
