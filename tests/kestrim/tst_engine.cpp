// The download test engine in its window, against a scripted loopback server, with the
// one-second tick driven by the test and the time of day on a clock moved by hand.
#include "common/Ini.h"
#include "Down/Frmbug.h"
#include "Down/FrmDownload.h"
#include "Down/FrmResult.h"
#include "platform/Clock.h"
#include "platform/ProfileString.h"
#include "platform/TcpClient.h"
#include "platform/Win1252.h"
#include "ServeurScripte.h"
#include "support/FreePort.h"
#include "support/WindowFixture.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Events.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Blocs = QList<QByteArray>;

// Qt Test case that drives FrmDownload end to end against a ServeurScripte on loopback; each slot
// with a _data twin runs once per table row, and every row or plain slot runs between init and
// cleanup, so each gets a fresh fixture folder, server, clock and form.
class TstEngine : public QObject
{
    Q_OBJECT
private slots:
    // Builds in dependency order: the server must exist before NORVANE_DL_HOST can name its port,
    // and the manual clock starts at 1000.0 s, the start time that calls such as tic(1002.0) count
    // two seconds from.
    void init();
    // Tears down in the reverse order of init, forms first, so nothing released later still refers
    // to them.
    void cleanup();

    void requete_data();
    void requete();
    void reception_data();
    void reception();
    void refusee();
    void watchdog();
    void coupee_data();
    void coupee();
    void portProxy_data();
    void portProxy();
    void dossierAbsent();
    void longueurMaximale_data();
    void longueurMaximale();
    void statistiques_data();
    void statistiques();
    void statistiquesSousReglages_data();
    void statistiquesSousReglages();
    void noteSousReglages_data();
    void noteSousReglages();
    void horloge_data();
    void horloge();
    void completionSansDuree();
    void tempsEcoule();
    void secondTestSansDonnees();

private:
    // Reads a key of the [Download] section straight from config.ini, bypassing the program's own
    // readers.
    QString lire(const QString& key);
    // Writes through the fixture into [Download]; lire reads the same section back.
    void ecrire(const QString& key, const QString& value);
    // Starts a run with the given connection type and returns once the server holds the request,
    // so the caller can send the response at once.
    void demarrer(const QString& type = u"ADSL 512 K"_s);
    // Sends one block and returns only after the form has taken all of it.
    void recevoir(const QByteArray& bloc);
    // One tick at an exact time of day: the clock is set first, then the timer handler runs
    // directly.
    void tic(double horloge);
    // A run counts as in progress while the Stop button is enabled.
    bool enCours() const { return m_f->CmdStop->isEnabled(); }

    testsupport::RuntimeFolder m_runtime;
    std::unique_ptr<testsupport::WindowFixture> m_fx;
    // Catches message boxes so that portProxy can check their count, text, style and title.
    std::unique_ptr<ui::MessageBoxSeam> m_boites;
    std::unique_ptr<ServeurScripte> m_serveur;
    // Not owned here: obtained from ui::form and released by unloadForm in cleanup.
    FrmDownload* m_f = nullptr;
    std::unique_ptr<platform::ManualClock> m_horloge;
};

void TstEngine::init()
{
    m_fx = std::make_unique<testsupport::WindowFixture>();
    QVERIFY(m_fx->isValid());
    QVERIFY(m_fx->folder.writeFile(u"Norvane.exe"_s, "x"));
    ecrire(u"Help"_s, u"0"_s);
    m_boites = std::make_unique<ui::MessageBoxSeam>();
    m_serveur = std::make_unique<ServeurScripte>();
    // The engine takes host and port from this variable, so every run goes to the loopback server.
    qputenv("NORVANE_DL_HOST", "127.0.0.1:" + QByteArray::number(m_serveur->port()));
    m_horloge = std::make_unique<platform::ManualClock>(1000.0);
    // Creates the download window; QVERIFY ends the row if it could not be made.
    m_f = ui::form<FrmDownload>();
    QVERIFY(m_f);
}

void TstEngine::cleanup()
{
    ui::unloadForm<FrmResult>();
    ui::unloadForm<Frmbug>();
    ui::unloadForm<FrmDownload>();
    // Unloaded forms are released once no wait of ours runs: let that happen here.
    ui::doEvents();
    // processEvents and then DeferredDelete flush the forms' pending deletions while the fixture
    // folder they may use still exists.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_f = nullptr;
    m_horloge.reset();
    m_serveur.reset();
    m_boites.reset();
    m_fx.reset();
    // Removes the host override so a row that aimed it elsewhere (refusee, portProxy) cannot leak
    // into the next.
    qunsetenv("NORVANE_DL_HOST");
    // Undoes rows that set a default locale, returning to the French locale main sets.
    QLocale::setDefault(QLocale::system());
}

// The value as it stands in the file, blanks included (readers trim them).
QString TstEngine::lire(const QString& key)
{
    // The file is decoded as Windows-1252 and split on \n, and \r is then stripped so CRLF lines
    // still match.
    const QStringList lignes = platform::fromWin1252(m_fx->folder.readFile(u"config.ini"_s)).split(u'\n');
    bool section = false;
    // Taken by value so that remove can edit the line.
    for (QString l : lignes) {
        l.remove(u'\r');
        // Each section header switches matching on or off, so a key of the same name in another
        // section is ignored; the first match wins.
        if (l.startsWith(u'['))
            section = l == u"[Download]"_s;
        else if (section && l.startsWith(key + u'='))
            return l.mid(key.size() + 1);
    }
    // A marker distinct from any stored value, even an empty one.
    return u"<absent>"_s;
}

void TstEngine::ecrire(const QString& key, const QString& value)
{
    m_fx->setIni(u"Download"_s, key, value);
}

void TstEngine::demarrer(const QString& type)
{
    m_f->TxtConnect->setText(type);
    m_f->CmdTelecharger_Click();
    // The test drives the one-second tick itself.
    m_f->test->Timer_Seconde->setEnabled(false);
    // QTRY_VERIFY spins the event loop until the request arrives or the default timeout ends the
    // row.
    QTRY_VERIFY(m_serveur->requeteRecue());
}

void TstEngine::recevoir(const QByteArray& bloc)
{
    // The spy exists before the send so an early dataArrival is not missed.
    QSignalSpy arrivee(m_f->test->Winsock, &platform::TcpClient::dataArrival);
    m_serveur->envoyer(bloc);
    QVERIFY(arrivee.wait(5000));
    // bytesReceived falls back to 0 once the form has taken the block with getData, so counters
    // are settled before any check.
    QTRY_COMPARE(m_f->test->Winsock->bytesReceived(), qint64(0));
}

void TstEngine::tic(double horloge)
{
    m_horloge->setTimeOfDay(horloge);
    m_f->test->Timer_Seconde_Timer();
}

void TstEngine::requete_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("premiereLigne");
    // Direct, the request line names a path chosen from the connection type; through a proxy it
    // carries the full URL.
    QTest::newRow("direct") << false << u"ADSL 2048 K"_s << QByteArray("GET /2048.rnd HTTP/1.1\r\n");
    QTest::newRow("through a proxy") << true << u"Débit supérieur"_s
                                     << QByteArray("GET http://dl.example/image.iso HTTP/1.1\r\n");
}

void TstEngine::requete()
{
    QFETCH(bool, proxy);
    QFETCH(QString, type);
    QFETCH(QByteArray, premiereLigne);
    // Expected Host header: the loopback address and port unless a proxy row replaces it.
    QByteArray hote = "127.0.0.1:" + QByteArray::number(m_serveur->port());
    if (proxy) {
        hote = "dl.example"; // never looked up: the proxy is asked for it
        qputenv("NORVANE_DL_HOST", hote);
        m_f->CheckP->setChecked(true);
        m_f->CheckP_Click();
        // Blanks around the proxy address still reach the server, so they are trimmed.
        m_f->txtProxyServer->setText(u" 127.0.0.1 "_s);
        m_f->txtProxyPort->setText(QString::number(m_serveur->port()));
    }
    demarrer(type);
    // The whole request is compared byte for byte, header order and CRLF endings included.
    QCOMPARE(m_serveur->requete(), premiereLigne +
                                       "Accept-Language: fr\r\n"
                                       "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)\r\n"
                                       "Range: bytes=0-\r\n"
                                       "Host: " +
                                       hote +
                                       "\r\n"
                                       "Connection: Keep-Alive\r\n\r\n");
    // The command label shows exactly what was sent, read as Latin-1.
    QCOMPARE(m_f->TextCmd->caption(), QString::fromLatin1(m_serveur->requete()));
    // The chosen connection type is saved as Connexion.
    QCOMPARE(lire(u"Connexion"_s), type);
    // The URL box shows the host followed by CheminURL.
    QCOMPARE(m_f->TextUrl->text(), QString::fromLatin1(hote) + m_f->test->CheminURL);
}

void TstEngine::reception_data()
{
    // Each list entry is one send from the server, so a row controls where TCP cuts the response.
    QTest::addColumn<Blocs>("blocs");
    QTest::addColumn<bool>("mesure"); // a complete file measured, or the error window at once
    const QByteArray c = corps(3000);
    const QByteArray h = entete(c.size());
    QTest::newRow("header and body in one block") << Blocs{h + c} << true;
    // A cut at 40 falls inside the header lines, and the second block mixes the end of the header
    // with the start of the body.
    QTest::newRow("header split over two blocks")
        << Blocs{h.left(40), h.mid(40) + c.left(100), c.mid(100)} << true;
    QTest::newRow("block ends with the blank line") << Blocs{h, c} << true;
    // Rows with mesure false miss a header the engine needs, carry a non-200 status or no status
    // line, or announce a length it refuses; each must open the error window without measuring.
    QTest::newRow("no content type") << Blocs{"HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n" + c} << false;
    QTest::newRow("no content length")
        << Blocs{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + c} << false;
    QTest::newRow("length not a number")
        << Blocs{"HTTP/1.1 200 OK\r\nContent-Type: x\r\nContent-Length: lots\r\n\r\n" + c} << false;
    QTest::newRow("a 200 is a test file too")
        << Blocs{"HTTP/1.1 200 OK\r\nContent-Type: x\r\nContent-Length: 3000\r\n\r\n" + c} << true;
    QTest::newRow("error page with a length")
        << Blocs{"HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 3000\r\n\r\n" + c}
        << false;
    QTest::newRow("redirection with a length") << Blocs{"HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Type: "
                                                        "text/html\r\nContent-Length: 3000\r\n\r\n" +
                                                        c}
                                               << false;
    QTest::newRow("no status line") << Blocs{"Content-Type: x\r\nContent-Length: 3000\r\n\r\n" + c} << false;
    // 9999999999 is past 2147483647, the largest length accepted (see longueurMaximale).
    QTest::newRow("length beyond 32 bits")
        << Blocs{"HTTP/1.1 200 OK\r\nContent-Type: x\r\nContent-Length: 9999999999\r\n\r\n" + c} << false;
}

void TstEngine::reception()
{
    QFETCH(Blocs, blocs);
    QFETCH(bool, mesure);
    // An older, longer file must not leave its tail behind.
    QVERIFY(m_fx->folder.writeFile(u"test/dl/512.rnd.html"_s, QByteArray(5000, 'z')));
    demarrer();
    // Blocks go one at a time, each taken before the next is sent.
    for (const QByteArray& b : blocs)
        recevoir(b);
    if (!mesure) {
        QVERIFY(ui::isLoaded<Frmbug>());
        QVERIFY(!ui::isLoaded<FrmResult>());
        QVERIFY(!enCours());
        // A refused response leaves DLmoy as a single blank, no average.
        QCOMPARE(lire(u"DLmoy"_s), u" "_s);
        QCOMPARE(m_f->TextCmd->caption(), u"Connexion au serveur fermé..."_s);
        return;
    }
    QVERIFY(m_f->test->EnteteRecue);
    QCOMPARE(m_f->test->TailleTotale, 3000);
    // The write position counts from 1 and points past the last byte: after 3000 bytes it is 3001.
    QCOMPARE(m_f->test->PositionEcriture, 3001);
    // 3000 / 1024 = 2,93 Ko, with the decimal comma of the French locale set in main.
    QCOMPARE(m_f->lblTaille->caption(), u"2,93 Ko"_s);
    QVERIFY(m_f->txtTete->text().startsWith(u"HTTP/1.1 20"_s));
    tic(1002.0); // 3001 bytes in 2 s: 1 in whole thousands
    QVERIFY(!enCours());
    QVERIFY(ui::isLoaded<FrmResult>());
    // The file now holds exactly the 3000-byte body, so the older 5000-byte file was cut to
    // length, not overwritten in place.
    QCOMPARE(m_fx->folder.readFile(u"test/dl/512.rnd.html"_s), corps(3000));
    QCOMPARE(m_f->lblRecu->caption(), u"2,93 Ko"_s);
    QCOMPARE(m_f->lblVitesseM->caption(), u"1000"_s);
    QCOMPARE(lire(u"DLmoy"_s), u"1000"_s);
    // Unit1 holds the unit of DLmoy, with its leading blank.
    QCOMPARE(lire(u"Unit1"_s), u" Bytes/s"_s);
}

void TstEngine::refusee()
{
    // A loopback port nobody listens on, so the connection is refused.
    const quint16 libre = testsupport::freeLoopbackPort();
    qputenv("NORVANE_DL_HOST", "127.0.0.1:" + QByteArray::number(libre));
    m_f->TxtConnect->setText(u"ADSL 1024 K"_s);
    m_f->CmdTelecharger_Click();
    // Still in progress right after the click: the refusal arrives later through the event loop.
    QVERIFY(enCours());
    QTRY_VERIFY(ui::isLoaded<Frmbug>());
    QVERIFY(!enCours());
    QVERIFY(m_f->CmdTelecharger->isEnabled());
    QVERIFY(m_f->CmdQuit->isEnabled());
    // The socket ends Closed, ready for the next run.
    QCOMPARE(m_f->test->Winsock->state(), platform::TcpClient::Closed);
}

void TstEngine::watchdog()
{
    demarrer();
    // Sixty idle ticks, 1000 to 1059, leave the run going; the next tick is the one that ends it.
    for (int i = 0; i < 60; ++i)
        tic(1000.0 + i);
    QVERIFY(enCours());
    tic(1061.0);
    QVERIFY(!enCours());
    QVERIFY(ui::isLoaded<Frmbug>());

    // A new test at once gets its full sixty seconds again.
    ui::unloadForm<Frmbug>();
    // A fresh server and host for the second run.
    m_serveur = std::make_unique<ServeurScripte>();
    qputenv("NORVANE_DL_HOST", "127.0.0.1:" + QByteArray::number(m_serveur->port()));
    demarrer();
    // Ticks start again at 2000: sixty pass without the watchdog firing, so its idle count
    // restarted with the new run.
    for (int i = 0; i < 60; ++i)
        tic(2000.0 + i);
    QVERIFY(enCours());
}

void TstEngine::coupee_data()
{
    QTest::addColumn<QByteArray>("avant"); // what the server sends after the first tick
    QTest::addColumn<QString>("fin");      // close, reset (a lost connection), silence, or stop
    QTest::addColumn<bool>("mesure");      // measured and recorded, or a failed test
    // The header announces 40000 bytes and 10000 come before the first tick, so 30000 more
    // complete the body; 29999 and 29997 fall short.
    QTest::newRow("closed in the middle of the body") << corps(400) << u"close"_s << false;
    QTest::newRow("reset in the middle of the body") << corps(400) << u"reset"_s << false;
    QTest::newRow("silent in the middle of the body") << corps(400) << u"silence"_s << false;
    QTest::newRow("closed one byte short") << corps(29999) << u"close"_s << false;
    QTest::newRow("silent three bytes short") << corps(29997) << u"silence"_s << false;
    QTest::newRow("closed once the whole body came") << corps(30000) << u"close"_s << true;
    QTest::newRow("reset once the whole body came") << corps(30000) << u"reset"_s << true;
    // The user's stop records what the window shows.
    QTest::newRow("stopped in the middle of the body") << corps(400) << u"stop"_s << true;
}

// The first tick shows an average; then the server goes, or stays silent, or the user
// stops, before the whole body has come.
void TstEngine::coupee()
{
    QFETCH(QByteArray, avant);
    QFETCH(QString, fin);
    QFETCH(bool, mesure);
    // A known DLmoy shows whether a failed run leaves the stored record untouched.
    ecrire(u"DLmoy"_s, u"ancien"_s);
    demarrer();
    recevoir(entete(40000) + corps(10000));
    tic(1002.0);
    QCOMPARE(m_f->lblVitesseM->caption(), u"4,88"_s); // 10001 bytes in 2 s: 5 thousands a second
    recevoir(avant);
    // Only the reset and close rows act on the connection here; silence sends nothing more, and
    // stop is handled below.
    if (fin == u"reset"_s)
        m_serveur->couper();
    else if (fin == u"close"_s)
        m_serveur->fermer();
    if (fin == u"stop"_s) {
        // The shown average is captured before the stop, to be compared with what gets recorded.
        const QString montree = m_f->lblVitesseM->caption();
        m_f->CmdStop_Click();
        QVERIFY(!enCours());
        QVERIFY(ui::isLoaded<FrmResult>());
        QVERIFY(!ui::isLoaded<Frmbug>());
        QCOMPARE(lire(u"DLmoy"_s), montree);
        // With no earlier worst on file, the stopped run also becomes DLmin.
        QCOMPARE(lire(u"DLmin"_s), montree);
        return;
    }
    if (mesure) {
        // Nothing is missing: the close changes nothing, the next tick records the test.
        QTest::qWait(100);
        QVERIFY(enCours());
        tic(1003.0);
        QVERIFY(ui::isLoaded<FrmResult>());
        QCOMPARE(lire(u"DLmoy"_s), m_f->lblVitesseM->caption());
        return;
    }
    if (fin == u"silence"_s) {
        // Neither data nor a close: the idle watchdog ends the test on its 61st tick.
        for (int i = 1; i <= 60; ++i)
            tic(1002.0 + i);
        QVERIFY(enCours());
        // Ticks 1003 to 1062 are sixty idle seconds; 1063 is the 61st.
        tic(1063.0);
    }
    // A close or a reset ends it at once, without a tick: the error window, and the cut
    // download is not recorded.
    QTRY_VERIFY(!enCours());
    QVERIFY(ui::isLoaded<Frmbug>());
    QVERIFY(!ui::isLoaded<FrmResult>());
    QCOMPARE(lire(u"DLmoy"_s), u"ancien"_s);
    // No result is recorded, so DLmin stays a single blank.
    QCOMPARE(lire(u"DLmin"_s), u" "_s);
    // The average label is emptied when the run fails.
    QCOMPARE(m_f->lblVitesseM->caption(), QString());
    // The socket ends Closed, whatever ended the connection.
    QCOMPARE(m_f->test->Winsock->state(), platform::TcpClient::Closed);
}

void TstEngine::portProxy_data()
{
    QTest::addColumn<QString>("port"); // %1 stands for the proxy's own port
    QTest::addColumn<bool>("accepte");
    QTest::newRow("the proxy's port") << u"%1"_s << true;
    QTest::newRow("blanks around") << u" %1 "_s << true;
    QTest::newRow("letters") << u"huit"_s << false;
    // Out-of-range, zero, negative and empty ports must all be refused the same way.
    QTest::newRow("above 65535") << u"65536"_s << false;
    QTest::newRow("0") << u"0"_s << false;
    QTest::newRow("negative") << u"-3128"_s << false;
    QTest::newRow("empty") << QString() << false;
}

// A first test through the proxy leaves its port behind; a port typed next that is no port
// is refused before anything starts, rather than going through that earlier proxy.
void TstEngine::portProxy()
{
    QFETCH(QString, port);
    QFETCH(bool, accepte);
    qputenv("NORVANE_DL_HOST", "dl.example"); // never looked up: the proxy is asked for it
    m_f->CheckP->setChecked(true);
    m_f->CheckP_Click();
    m_f->txtProxyServer->setText(u"127.0.0.1"_s);
    m_f->txtProxyPort->setText(QString::number(m_serveur->port()));
    // First run through the proxy, stopped at once; unloading Frmbug clears whatever window the
    // stop left, and the server counts one connection.
    demarrer();
    m_f->CmdStop_Click();
    ui::unloadForm<Frmbug>();
    QCOMPARE(m_serveur->connexions(), 1);

    // %1 becomes the server's port; other values are typed as they are.
    m_f->txtProxyPort->setText(port.contains(u"%1"_s) ? port.arg(m_serveur->port()) : port);
    m_f->CmdTelecharger_Click();
    if (accepte) {
        QVERIFY(enCours());
        QTRY_COMPARE(m_serveur->connexions(), 2);
        QCOMPARE(m_boites->count(), 0);
        return;
    }
    // Refused before any connect: the run never starts, the socket stays Closed and the server
    // still counts one connection.
    QVERIFY(!enCours());
    QCOMPARE(m_f->test->Winsock->state(), platform::TcpClient::Closed);
    QCOMPARE(m_boites->count(), 1);
    const ui::MessageBoxRecord& r = m_boites->records().first();
    QCOMPARE(r.text, u"Le port du proxy n'est pas valide : indiquez un nombre entre 1 et 65535..."_s);
    // Only the icon bits of the style are compared.
    QCOMPARE(r.style & ui::mb::IconMask, ui::mb::Exclamation);
    QCOMPARE(r.title, u"Norvane - Test Download"_s);
    QVERIFY(m_f->CmdTelecharger->isEnabled());
    QCOMPARE(m_serveur->connexions(), 1);
}

void TstEngine::dossierAbsent()
{
    // Without the test folder the output file cannot be created, so the first data makes the run
    // fail.
    QVERIFY(QDir(m_fx->folder.filePath(u"test"_s)).removeRecursively());
    demarrer();
    recevoir(entete(100) + corps(100));
    QVERIFY(!enCours());
    QVERIFY(ui::isLoaded<Frmbug>());
    QCOMPARE(lire(u"DLmoy"_s), u" "_s);
}

void TstEngine::longueurMaximale_data()
{
    QTest::addColumn<qint64>("longueur");
    // The two lengths just below and at 2147483647.
    QTest::newRow("one byte less than the largest") << qint64(2147483646);
    QTest::newRow("the largest length") << qint64(2147483647);
}

// A file of the largest length a header may announce downloads whole. The test jumps over
// the body up to its last block, as if it had come: the output file is sparse up to there.
void TstEngine::longueurMaximale()
{
    QFETCH(qint64, longueur);
    demarrer();
    recevoir(entete(longueur) + corps(10));
    QCOMPARE(qint64(m_f->test->TailleTotale), longueur);
    const QByteArray dernier = corps(1000).right(100);
    // Moves the write position so the last 100 bytes end exactly at the announced length, + 1
    // because positions count from 1: for 2147483647 it becomes 2147483548.
    m_f->test->PositionEcriture = longueur - dernier.size() + 1;
    recevoir(dernier);
    QVERIFY(enCours());
    QCOMPARE(m_f->test->PositionEcriture, longueur + 1);
    // 100 s after the start at 1000.
    tic(1100.0);
    QVERIFY(!enCours());
    QVERIFY(ui::isLoaded<FrmResult>());
    QVERIFY(!ui::isLoaded<Frmbug>());
    // 2147483647 / 1024 / 1000 = 2 097,15 Mo, the French group separator being a non-breaking
    // space.
    QCOMPARE(m_f->lblRecu->caption(), u"2\u00A0097,15 Mo"_s);
    QCOMPARE(m_f->lblVitesseM->caption(), u"20,97"_s); // 2^31 bytes in 100 s, in Mo/s
    QCOMPARE(lire(u"DLmoy"_s), m_f->lblVitesseM->caption());
    QFile sortie(m_fx->folder.filePath(u"test/dl/512.rnd.html"_s));
    // The size equals the announced length although only 110 bytes were written: the moved
    // position leaves a hole before the last block.
    QCOMPARE(sortie.size(), longueur);
    QVERIFY(sortie.open(QIODevice::ReadOnly));
    QVERIFY(sortie.seek(longueur - dernier.size()));
    QCOMPARE(sortie.readAll(), dernier);
}

void TstEngine::statistiques_data()
{
    QTest::addColumn<QStringList>("avant"); // Startup, DLmax, Unit2, DLmin, Unit3
    QTest::addColumn<double>("ecoule");     // seconds for 120,000 bytes
    QTest::addColumn<QStringList>("apres"); // DLmoy, Unit1, DLmax, Unit2, DLmin, Unit3, Startup
    const QString ko = u" Ko/s"_s;
    // 120000 bytes in 2 s is 60000 B/s, / 1024 = 58,59 Ko/s; in every row Startup ends as 1, and a
    // Startup of 0, not a number or past 16 bits drops the stored best and worst.
    QTest::newRow("first result") << QStringList{u"0"_s, u" "_s, u" "_s, u" "_s, u" "_s} << 2.0
                                  << QStringList{u"58,59"_s, ko, u"58,59"_s, ko, u"58,59"_s, ko, u"1"_s};
    QTest::newRow("startup not a number")
        << QStringList{u"oui"_s, u"70,00"_s, ko, u"10,00"_s, ko} << 2.0
        << QStringList{u"58,59"_s, ko, u"58,59"_s, ko, u"58,59"_s, ko, u"1"_s};
    QTest::newRow("startup beyond 16 bits")
        << QStringList{u"70000"_s, u"70,00"_s, ko, u"10,00"_s, ko} << 2.0
        << QStringList{u"58,59"_s, ko, u"58,59"_s, ko, u"58,59"_s, ko, u"1"_s};
    QTest::newRow("best not a number") << QStringList{u"1"_s, u" "_s, ko, u"10,00"_s, ko} << 2.0
                                       << QStringList{u"58,59"_s, ko, u"58,59"_s, ko, u"58,59"_s, ko, u"1"_s};
    // DLmax keeps the highest speed and DLmin the lowest; only the one beaten is rewritten.
    QTest::newRow("new best") << QStringList{u"1"_s, u"50,00"_s, ko, u"10,00"_s, ko} << 2.0
                              << QStringList{u"58,59"_s, ko, u"58,59"_s, ko, u"10,00"_s, ko, u"1"_s};
    QTest::newRow("new worst") << QStringList{u"1"_s, u"900,00"_s, ko, u"70,00"_s, ko} << 2.0
                               << QStringList{u"58,59"_s, ko, u"900,00"_s, ko, u"58,59"_s, ko, u"1"_s};
    QTest::newRow("equal changes nothing")
        << QStringList{u"1"_s, u"58,59"_s, ko, u"58,59"_s, ko} << 2.0
        << QStringList{u"58,59"_s, ko, u"58,59"_s, ko, u"58,59"_s, ko, u"1"_s};
    // 0.05 s gives 2400000 B/s, 2343,75 Ko/s, shown as 2,34 Mo/s; it beats 900,00 Ko/s, so values
    // are compared together with their units, not as numbers alone.
    QTest::newRow("2,34 Mo/s beats 900,00 Ko/s")
        << QStringList{u"1"_s, u"900,00"_s, ko, u"10,00"_s, ko} << 0.05
        << QStringList{u"2,34"_s, u" Mo/s"_s, u"2,34"_s, u" Mo/s"_s, u"10,00"_s, ko, u"1"_s};
    // 120 s gives 1000 B/s, below 1,00 Ko/s (1024 B/s), so the best stays.
    QTest::newRow("1000 Bytes/s is not above 1,00 Ko/s")
        << QStringList{u"1"_s, u"1,00"_s, ko, u"0,50"_s, ko} << 120.0
        << QStringList{u"1000"_s, u" Bytes/s"_s, u"1,00"_s, ko, u"0,50"_s, ko, u"1"_s};
    const QString mo = u" Mo/s"_s, grand = u"1\u00A0171,88"_s; // grouped, as Windows-1252 holds it
    // 0.0001 s gives 1.2e9 B/s, / 1024 / 1000 = 1 171,88 Mo/s, written with its group separator.
    QTest::newRow("grouped best is written") << QStringList{u"1"_s, u"900,00"_s, mo, u"10,00"_s, ko} << 0.0001
                                             << QStringList{grand, mo, grand, mo, u"10,00"_s, ko, u"1"_s};
    QTest::newRow("grouped best is read back")
        << QStringList{u"1"_s, grand, mo, u"10,00"_s, ko} << 2.0
        << QStringList{u"58,59"_s, ko, grand, mo, u"10,00"_s, ko, u"1"_s};
    // 200 s gives 600 B/s, shown in whole thousands as 0 Bytes/s; it is below 1,00 Ko/s, so it
    // becomes the worst.
    QTest::newRow("zero is the worst")
        << QStringList{u"1"_s, u"50,00"_s, ko, u"1,00"_s, ko} << 200.0
        << QStringList{u"0"_s, u" Bytes/s"_s, u"50,00"_s, ko, u"0"_s, u" Bytes/s"_s, u"1"_s};
}

void TstEngine::statistiques()
{
    QFETCH(QStringList, avant);
    QFETCH(double, ecoule);
    QFETCH(QStringList, apres);
    // In the same order as the apres column.
    const QStringList cles{u"DLmoy"_s, u"Unit1"_s, u"DLmax"_s,  u"Unit2"_s,
                           u"DLmin"_s, u"Unit3"_s, u"Startup"_s};
    ecrire(u"Startup"_s, avant[0]);
    ecrire(u"DLmax"_s, avant[1]);
    ecrire(u"Unit2"_s, avant[2]);
    ecrire(u"DLmin"_s, avant[3]);
    ecrire(u"Unit3"_s, avant[4]);
    demarrer();
    // Everything arrives before the clock moves, so only the tick time sets the speed.
    recevoir(entete(119999) + corps(119999));
    QTRY_COMPARE(m_f->test->PositionEcriture, 120000);
    // The elapsed time is exactly ecoule, the clock having stood at 1000 since init.
    tic(1000.0 + ecoule);
    QVERIFY(!enCours());
    QStringList lu;
    for (const QString& k : cles)
        lu << lire(k);
    QCOMPARE(lu, apres);
    QVERIFY(ui::isLoaded<FrmResult>());
}

void TstEngine::statistiquesSousReglages_data()
{
    QTest::addColumn<QString>("reglages");
    QTest::addColumn<QStringList>("apres"); // DLmoy, Unit1, DLmax, Unit2, DLmin, Unit3
    const QString ko = u" Ko/s"_s;
    // C and en_US write a decimal point; DLmin keeps its French text because the worst is not
    // beaten.
    QTest::newRow("C") << u"C"_s << QStringList{u"58.59"_s, ko, u"58.59"_s, ko, u"10,00"_s, ko};
    QTest::newRow("en_US") << u"en_US"_s << QStringList{u"58.59"_s, ko, u"58.59"_s, ko, u"10,00"_s, ko};
    QTest::newRow("fr_FR") << u"fr_FR"_s << QStringList{u"58,59"_s, ko, u"58,59"_s, ko, u"10,00"_s, ko};
}

// Records written under French settings, a test run under others: the best and the worst
// are compared by their numbers, and the new texts are written under the settings of now.
void TstEngine::statistiquesSousReglages()
{
    QFETCH(QString, reglages);
    QFETCH(QStringList, apres);
    ecrire(u"Startup"_s, u"1"_s);
    ecrire(u"DLmax"_s, u"50,00"_s);
    ecrire(u"Unit2"_s, u" Ko/s"_s);
    ecrire(u"DLmin"_s, u"10,00"_s);
    ecrire(u"Unit3"_s, u" Ko/s"_s);
    // The default locale changes only for this row; cleanup restores it.
    QLocale::setDefault(QLocale(reglages));
    demarrer();
    recevoir(entete(119999) + corps(119999));
    QTRY_COMPARE(m_f->test->PositionEcriture, 120000);
    tic(1002.0); // 60,000 bytes a second
    QVERIFY(!enCours());
    QStringList lu;
    for (const QString& k : {u"DLmoy"_s, u"Unit1"_s, u"DLmax"_s, u"Unit2"_s, u"DLmin"_s, u"Unit3"_s})
        lu << lire(k);
    QCOMPARE(lu, apres);
    QCOMPARE(m_f->lblVitesseM->caption(), apres[0]);
}

void TstEngine::noteSousReglages_data()
{
    QTest::addColumn<QString>("reglages"); // of the reader
    QTest::addColumn<QString>("moyenne");  // as stored
    QTest::addColumn<QString>("unite");
    QTest::addColumn<QString>("statut");
    for (const QString& r : {u"C"_s, u"en_US"_s, u"fr_FR"_s}) {
        // 60,00 and 60.00 must read as the same number under each locale.
        QTest::addRow("60,00 Ko/s under %s", qPrintable(r)) << r << u"60,00"_s << u" Ko/s"_s << u"TRES BON"_s;
        QTest::addRow("60.00 Ko/s under %s", qPrintable(r)) << r << u"60.00"_s << u" Ko/s"_s << u"TRES BON"_s;
        QTest::addRow("48,01 Ko/s under %s", qPrintable(r)) << r << u"48,01"_s << u" Ko/s"_s << u"MOYEN"_s;
        // 0,06 Mo/s is rated like 60,00 Ko/s, so the unit scales the number before rating.
        QTest::addRow("0,06 Mo/s under %s", qPrintable(r)) << r << u"0,06"_s << u" Mo/s"_s << u"TRES BON"_s;
    }
}

// The result window rates the stored average by its number under any regional settings.
void TstEngine::noteSousReglages()
{
    QFETCH(QString, reglages);
    QFETCH(QString, moyenne);
    QFETCH(QString, unite);
    QFETCH(QString, statut);
    ecrire(u"Connexion"_s, u"ADSL 512 K"_s);
    ecrire(u"DLmoy"_s, moyenne);
    ecrire(u"Unit1"_s, unite);
    QLocale::setDefault(QLocale(reglages));
    // The result window is built directly, with no download, and rates from config.ini when shown.
    FrmResult* r = ui::form<FrmResult>();
    r->show();
    QCOMPARE(r->lblvitessmoy->caption(), moyenne);
    QCOMPARE(r->lblstatut->caption(), statut);
}

void TstEngine::horloge_data()
{
    QTest::addColumn<double>("debut"); // the clock when the header comes
    QTest::addColumn<QList<double>>("tics");
    QTest::addColumn<int>("octets"); // body bytes received
    QTest::addColumn<QString>("moyenne");
    QTest::addColumn<QString>("restant");
    // 90000 bytes counted in 2 s is 45000 B/s, / 1024 = 43,95 Ko/s; 460801 bytes are left, / 45000
    // = 10.24 s, shown as 00:00:10.
    QTest::newRow("steady") << 1000.0 << QList<double>{1002.0} << 89999 << u"43,95"_s << u"00:00:10"_s;
    // The tick at 1.2 s comes after midnight, the day having ended at 86400 s, so the elapsed time
    // must wrap, not go negative.
    QTest::newRow("across midnight") << 86399.2 << QList<double>{1.2} << 199999 << u"87,89"_s << QString();
    // 1000.6 rounds up to a start of 1001, so a tick at 1000.9 has no elapsed time and shows no
    // average.
    QTest::newRow("tick before the rounded start")
        << 1000.6 << QList<double>{1000.9} << 199999 << QString() << QString();
    QTest::newRow("then the next tick")
        << 1000.6 << QList<double>{1000.9, 1001.9} << 199999 << u"216,80"_s << QString();
}

void TstEngine::horloge()
{
    QFETCH(double, debut);
    QFETCH(QList<double>, tics);
    QFETCH(int, octets);
    QFETCH(QString, moyenne);
    QFETCH(QString, restant);
    demarrer();
    // Set after the request and before the header, so the start is taken at debut.
    m_horloge->setTimeOfDay(debut);
    // Left after the body: 450 Ko for the steady row (45 thousand bytes per second).
    recevoir(entete(octets + 1 + 450 * 1024) + corps(octets));
    // Position is one past the body bytes received.
    QTRY_COMPARE(m_f->test->PositionEcriture, octets + 1);
    for (double t : tics)
        tic(t);
    QVERIFY(enCours());
    QCOMPARE(m_f->lblVitesseM->caption(), moyenne);
    // The remaining time is checked only where the row gives one.
    if (!restant.isEmpty())
        QCOMPARE(m_f->lblTRestant->caption(), restant);
}

void TstEngine::completionSansDuree()
{
    demarrer();
    m_horloge->setTimeOfDay(1000.6); // the start rounds up to 1001
    recevoir(entete(3000) + corps(3000));
    QTRY_COMPARE(m_f->test->PositionEcriture, 3001);
    tic(1000.9);
    // The whole body is here, yet the run waits for a tick with measured time.
    QVERIFY(enCours()); // no time measured yet: nothing to record
    QCOMPARE(m_f->lblVitesseM->caption(), QString());
    tic(1001.9);
    QVERIFY(!enCours());
    // 1001.9 is past the rounded start of 1001, so the run completes and records.
    QCOMPARE(m_f->lblVitesseM->caption(), u"2,93"_s); // 3001 bytes in 0.9 s: 3 thousands a second
    QVERIFY(ui::isLoaded<FrmResult>());
}

void TstEngine::tempsEcoule()
{
    demarrer();
    recevoir(entete(1'000'000) + corps(10));
    // A much larger idle limit keeps the watchdog from ending the run during the hour of ticks.
    m_f->test->DelaiMax = 32767; // no data for an hour, on purpose
    // Ticks 1001 to 4599 make 3599 s, 00:59:59; 4600 makes 3600 s, where the hour digit carries.
    for (int i = 1; i <= 3599; ++i)
        tic(1000.0 + i);
    QCOMPARE(m_f->lblTpasse->caption(), u"00:59:59"_s);
    tic(4600.0);
    QCOMPARE(m_f->lblTpasse->caption(), u"01:00:00"_s);
    QVERIFY(enCours());
}

void TstEngine::secondTestSansDonnees()
{
    demarrer();
    recevoir(entete(119999) + corps(119999));
    QTRY_COMPARE(m_f->test->PositionEcriture, 120000);
    tic(1002.0);
    QVERIFY(ui::isLoaded<FrmResult>());
    ui::unloadForm<FrmResult>();

    // A fresh server for the second run, which gets no data at all.
    m_serveur = std::make_unique<ServeurScripte>();
    qputenv("NORVANE_DL_HOST", "127.0.0.1:" + QByteArray::number(m_serveur->port()));
    demarrer();
    QCOMPARE(m_f->lblVitesseM->caption(), QString()); // emptied at the start
    // Sixty-one silent ticks end the second run with the error window: the first run's data does
    // not carry over.
    for (int i = 0; i < 61; ++i)
        tic(2000.0 + i);
    QVERIFY(ui::isLoaded<Frmbug>());
    QVERIFY(!ui::isLoaded<FrmResult>());
}

int main(int argc, char** argv)
{
    // Set before QApplication so the system locale is French, which gives the decimal commas and
    // group separators the tests expect.
    qputenv("LC_ALL", "fr_FR.UTF-8");
    QApplication app(argc, argv);
    // The title that portProxy expects on its message box.
    ui::setProgramTitle(u"Norvane - Test Download"_s);
    TstEngine t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_engine.moc"
