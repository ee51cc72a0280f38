// The test window, its information window, the proxy panel and the result window.
#include "Down/Debit.h"
#include "Down/Frmbug.h"
#include "Down/FrmDownload.h"
#include "Down/FrmHelp.h"
#include "Down/FrmResult.h"
#include "platform/Clock.h"
#include "platform/ProfileString.h"
#include "platform/TcpClient.h"
#include "ServeurScripte.h"
#include "support/EditorPaint.h"
#include "support/PaintedInk.h"
#include "support/WindowFixture.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Events.h"
#include "ui/Fonts.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/Panel.h"
#include "ui/PictureBox.h"
#include "ui/Render.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

#include <limits>
#include <memory>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

using namespace Qt::StringLiterals;

// Qt test object: QtTest runs each private slot as a test, calling init before it and cleanup
// after it. Each slot ending in _data fills the rows for the slot of the same name, which fetches
// one row per run. The window fixture and the message-box seam are rebuilt for every test, so no
// test sees another's settings, files or recorded boxes.
class TstWindow : public QObject
{
    Q_OBJECT
private slots:
    // Builds a fresh fixture for each test before any form is loaded, because loading FrmDownload
    // reads the settings and files the fixture provides.
    void init();
    // Tears down in a fixed order: forms first, then their deferred deletes, and only then the
    // seam and the fixture they may still use while unloading.
    void cleanup();

    void aide_data();
    void aide();
    void aideFermeeAutrement_data();
    void aideFermeeAutrement();
    void aideLiee_data();
    void aideLiee();
    void tempsLisibles_data();
    void tempsLisibles();
    void mesuresSansChevauchement_data();
    void mesuresSansChevauchement();
    void panneauProxyLisible();
    void adresseLisible();
    void typeAuChargement();
    void typeLisible_data();
    void typeLisible();
    void sansType_data();
    void sansType();
    void champsProxy();
    void panneauProxy();
    void quitterEnregistre();
    void norvaneAbsent();
    void boutons();
    void survol();
    void progression_data();
    void progression();
    void resultat_data();
    void resultat();

private:
    // Reads a key from any section of the fixture's settings.
    QString lire(const QString& section, const QString& key);
    // Always writes into the Download section, the one the test window reads at load.
    void ecrire(const QString& key, const QString& value);

    testsupport::RuntimeFolder m_runtime;
    // Held by pointer so init and cleanup can replace it for each test.
    std::unique_ptr<testsupport::WindowFixture> m_fx;
    // Records the message boxes the forms raise; tests read its count and its records' text, title
    // and style.
    std::unique_ptr<ui::MessageBoxSeam> m_boites;
};

void TstWindow::init()
{
    m_fx = std::make_unique<testsupport::WindowFixture>();
    // Every later step uses the fixture, so an invalid one stops the test here.
    QVERIFY(m_fx->isValid());
    // Only the file's presence matters: norvaneAbsent removes it and expects the missing-install
    // warning.
    QVERIFY(m_fx->folder.writeFile(u"Norvane.exe"_s, "x"));
    // Help=0 keeps the help notice from opening when FrmDownload loads; the help tests overwrite
    // it before loading the form.
    ecrire(u"Help"_s, u"0"_s);
    m_boites = std::make_unique<ui::MessageBoxSeam>();
}

void TstWindow::cleanup()
{
    ui::unloadForm<FrmResult>();
    ui::unloadForm<Frmbug>();
    ui::unloadForm<FrmHelp>();
    ui::unloadForm<FrmDownload>();
    // Unloaded forms are released once no wait of ours runs: let that happen here.
    ui::doEvents();
    QCoreApplication::processEvents();
    // Delivers pending deferred deletes now, so the released forms are destroyed before the
    // fixture goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_boites.reset();
    m_fx.reset();
    // Tests that start a download point the engine at a local server through this variable;
    // clearing it keeps later tests off that address.
    qunsetenv("NORVANE_DL_HOST");
}

QString TstWindow::lire(const QString& section, const QString& key)
{
    return m_fx->ini(section, key);
}

void TstWindow::ecrire(const QString& key, const QString& value)
{
    m_fx->setIni(u"Download"_s, key, value);
}

// Each row sets the saved Help value, whether the box is ticked before closing, whether the notice
// should open at load, and the Help value expected afterwards. For example, "shown, not ticked"
// keeps Help=1, and "oui" opens nothing and is left exactly as written.
void TstWindow::aide_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<bool>("coche");
    QTest::addColumn<bool>("aide");
    QTest::addColumn<QString>("apres");
    QTest::addColumn<bool>("parImage"); // closed by a click on the picture rather than OK
    QTest::newRow("shown, ticked") << u"1"_s << true << true << u"0"_s << false;
    QTest::newRow("shown, not ticked") << u"1"_s << false << true << u"1"_s << false;
    QTest::newRow("shown, ticked, picture clicked") << u"1"_s << true << true << u"0"_s << true;
    QTest::newRow("not shown") << u"0"_s << false << false << u"0"_s << false;
    QTest::newRow("not a number") << u"oui"_s << false << false << u"oui"_s << false;
}

// Loads the test window with the given Help value and checks that the notice opens only when it
// should. It then closes the notice by OK or by the picture, and checks that the test window
// reappears and that Help was rewritten only as the row expects.
void TstWindow::aide()
{
    QFETCH(QString, help);
    QFETCH(bool, coche);
    QFETCH(bool, aide);
    QFETCH(QString, apres);
    QFETCH(bool, parImage);
    ecrire(u"Help"_s, help);
    // Loading the form is what reads Help and decides whether the notice opens.
    FrmDownload* f = ui::form<FrmDownload>();
    QCOMPARE(f->aideOuverte(), aide);
    QCOMPARE(ui::isLoaded<FrmHelp>(), aide);
    if (aide) {
        FrmHelp* h = ui::form<FrmHelp>();
        QVERIFY(h->isVisible());
        // While the notice is up it stays on top and the test window is hidden, so the check at
        // 153 proves the close brought the window back.
        QVERIFY(h->isTopmost());
        QVERIFY(!f->isVisible());
        // The box's value is set before the close, because the close is what records it.
        h->checkBox()->setValue(coche ? 1 : 0);
        if (parImage)
            emit h->skinImage()->Click();
        else
            h->Close_Click();
        QVERIFY(f->isVisible());
        // The notice is unloaded after the click, not merely hidden.
        QVERIFY(!ui::isLoaded<FrmHelp>());
    }
    QCOMPARE(lire(u"Download"_s, u"Help"_s), apres);
}

void TstWindow::aideFermeeAutrement_data()
{
    QTest::addColumn<bool>("coche");
    QTest::newRow("box not ticked") << false;
    QTest::newRow("box ticked") << true; // only OK records the tick
}

// The window manager's close (Alt+F4 and the like) rather than OK: the test window comes
// back, so that kestrim never runs on with no window, holding its one-copy claim.
void TstWindow::aideFermeeAutrement()
{
    QFETCH(bool, coche);
    ecrire(u"Help"_s, u"1"_s);
    FrmDownload* f = ui::form<FrmDownload>();
    FrmHelp* h = ui::form<FrmHelp>();
    QVERIFY(h->isVisible());
    QVERIFY(!f->isVisible());
    h->checkBox()->setValue(coche ? 1 : 0);
    // Goes through the window's own close rather than Close_Click, so the path that skips
    // recording the tick is the one tested.
    h->close();
    // The unload and the test window's return are only seen after pending events are processed.
    ui::doEvents();
    QVERIFY(!ui::isLoaded<FrmHelp>());
    QVERIFY(ui::isLoaded<FrmDownload>());
    QVERIFY(f->isVisible());
    // Help stays 1 in both rows, ticked or not.
    QCOMPARE(lire(u"Download"_s, u"Help"_s), u"1"_s);
}

void TstWindow::aideLiee_data()
{
    QTest::addColumn<bool>("lien");    // the notice is given a window to bring back
    QTest::addColumn<bool>("chargee"); // that window is still loaded when the notice goes
    QTest::newRow("tied window loaded") << true << true;
    QTest::newRow("tied window unloaded") << true << false;
    QTest::newRow("no tie") << false << false;
}

// The notice brings back the window its opener gave it, and no other: not the test
// window's default instance, which is loaded and hidden here as at a start with the help.
void TstWindow::aideLiee()
{
    QFETCH(bool, lien);
    QFETCH(bool, chargee);
    FrmDownload* f = ui::form<FrmDownload>();
    // Hidden so the check at 215 can show that the default instance is never the window brought
    // back.
    f->hide();
    ui::Form ouvreur;
    ouvreur.load();
    FrmHelp::Ties liens;
    if (lien)
        liens.behind = &ouvreur;
    // The ties are moved into the notice; from here on, ouvreur is reached only through the
    // notice.
    FrmHelp h(std::move(liens));
    h.show();
    // Unloading the tied window before the close checks that the notice does not bring back a
    // window that has already gone.
    if (!chargee)
        ouvreur.unload();
    h.Close_Click();
    ui::doEvents();
    QVERIFY(!h.isFormLoaded());
    // ouvreur comes back only when it was both tied and still loaded.
    QCOMPARE(ouvreur.isVisible(), lien && chargee);
    QVERIFY(!f->isVisible());
    QCOMPARE(lire(u"Download"_s, u"Help"_s), u"0"_s); // Help=0 before, box unticked
}

// tics is the number of one-second timer steps driven by hand. passe is the elapsed time the label
// should show, and restant is the remaining time.
void TstWindow::tempsLisibles_data()
{
    QTest::addColumn<int>("tics");
    QTest::addColumn<QString>("passe");
    QTest::addColumn<QString>("restant");
    QTest::newRow("after 8 s") << 8 << u"00:00:08"_s << u"00:00:07"_s;
    QTest::newRow("after 75 s") << 75 << u"00:01:15"_s << u"00:01:45"_s;
}

// The elapsed and remaining times as painted during a test: the whole text, not the one
// character the labels were sized to while empty.
void TstWindow::tempsLisibles()
{
    QFETCH(int, tics);
    QFETCH(QString, passe);
    QFETCH(QString, restant);
    ServeurScripte serveur;
    // The engine reads the server as host:port from this variable; cleanup unsets it.
    qputenv("NORVANE_DL_HOST", "127.0.0.1:" + QByteArray::number(serveur.port()));
    // Time of day starts at 1000 s, and the loop sets 1000 + i, so each manual tick is exactly one
    // second later.
    platform::ManualClock horloge(1000.0);
    FrmDownload* f = ui::form<FrmDownload>();
    f->show();
    f->TxtConnect->setText(u"ADSL 512 K"_s);
    f->CmdTelecharger_Click();
    // The real timer is stopped so that only the loop at 250 advances the count, giving a fixed
    // number of ticks.
    f->test->Timer_Seconde->setEnabled(false);
    // Waits until the request arrives, so the reply is sent on an open connection.
    QTRY_VERIFY(serveur.requeteRecue());
    // 15 thousand bytes a second over 8 s, with 105 Ko left: 7 s more.
    const int recus = 120000 - 1;
    // Content-Length announces 120000 + 107520 bytes, but only 119999 are sent, so 107520 stay
    // outstanding and the remaining-time estimate has bytes to work with.
    serveur.envoyer("HTTP/1.1 206 Partial Content\r\nContent-Type: x\r\nContent-Length: " +
                    QByteArray::number(recus + 1 + 105 * 1024) + "\r\n\r\n" + QByteArray(recus, 'x'));
    // The write position lands at one past the last received byte: 119999 bytes take it to 120000.
    QTRY_COMPARE(f->test->PositionEcriture, recus + 1);
    f->test->DelaiMax = 32767;
    for (int i = 1; i <= tics; ++i) {
        horloge.setTimeOfDay(1000.0 + i);
        f->test->Timer_Seconde_Timer();
    }
    QCOMPARE(f->lblTpasse->caption(), passe);
    QCOMPARE(f->lblTRestant->caption(), restant);
    // The times are checked against each label's own font after the ticks, when the captions are
    // at their final, widest text.
    for (ui::Label* l : {f->lblTpasse, f->lblTRestant}) {
        const testsupport::PaintedInk ink = testsupport::paintedInk(l);
        QVERIFY2(testsupport::showsWholeText(ink, l->font(), l->caption()),
                 qPrintable(l->caption() + u" painted "_s + QString::number(ink.rect.width()) + u" wide"_s));
    }
    // Saves a picture of the window for inspection under NORVANE_TEST_OUTPUT.
    ui::saveWindowPng(f, qEnvironmentVariable("NORVANE_TEST_OUTPUT") + u"/kestrim/FrmDownload-temps.png"_s);
}

void TstWindow::mesuresSansChevauchement_data()
{
    // Sizes in bytes and rates in bytes per second, as the engine formats them; -1 leaves
    // the labels empty, as at load.
    QTest::addColumn<qint32>("taille");
    QTest::addColumn<qint32>("recu");
    QTest::addColumn<qint32>("instantanee");
    QTest::addColumn<qint32>("moyenne");
    QTest::addColumn<bool>("usuel"); // values as a test usually shows them: in the window's face
    // The largest 32-bit value gives the widest text the formatting can produce.
    const qint32 plusGrand = std::numeric_limits<qint32>::max();
    // -1 in the first column alone decides that no caption is set at 298.
    QTest::newRow("empty") << -1 << -1 << -1 << -1 << true;
    QTest::newRow("bytes") << 1023 << 512 << 800 << 1000 << false;
    QTest::newRow("three-digit bytes") << 999 << 512 << 800 << 999 << true;
    QTest::newRow("Ko") << 400000 << 166000 << 20000 << 21000 << true;
    QTest::newRow("widest usual Ko") << 1023994 << 1023994 << 1023994 << 1023994 << true;
    QTest::newRow("widest Ko") << 1024000 << 1024000 << 1024000 << 1024000 << false;
    QTest::newRow("Mo") << 40960000 << 2048000 << 2400000 << 2400000 << true;
    QTest::newRow("widest usual Mo") << 1023989759 << 1023994 << 1023989759 << 1023989759 << true;
    QTest::newRow("largest") << plusGrand << plusGrand << plusGrand << plusGrand << false;
}

// Every caption and value of the size, rate and time block painted whole, and clear of what
// is left of it, in every unit and with the largest values; the columns apart by a few
// pixels, a caption next to its value, and the rates a few pixels short of the window's
// edge. The usual values are painted in the window's face.
void TstWindow::mesuresSansChevauchement()
{
    QFETCH(qint32, taille);
    QFETCH(qint32, recu);
    QFETCH(qint32, instantanee);
    QFETCH(qint32, moyenne);
    QFETCH(bool, usuel);
    FrmDownload* f = ui::form<FrmDownload>();
    f->show();
    // Rows with a negative size leave every label as the form loaded it.
    if (taille >= 0) {
        QString unite;
        f->lblTaille->setCaption(Format_Taille(taille));
        f->lblRecu->setCaption(Format_Taille(recu));
        // Format_Vitesse returns the number and passes its unit back through unite, so each unit
        // label is set right after its own rate.
        f->lblVitesse->setCaption(Format_Vitesse(instantanee, unite));
        f->lblunitinst->setCaption(unite);
        f->lblVitesseM->setCaption(Format_Vitesse(moyenne, unite));
        f->lblunitmoy->setCaption(unite);
        f->lblTRestant->setCaption(u"00:00:10"_s);
        f->lblTpasse->setCaption(u"00:00:08"_s);
    }
    QMap<QString, ui::Label*> legendes;
    // Direct child labels are keyed by caption. If two share a caption, the last inserted wins,
    // and a missing caption gives nullptr, which the check at 325 catches.
    for (ui::Label* l : f->findChildren<ui::Label*>(Qt::FindDirectChildrenOnly))
        legendes.insert(l->caption(), l);
    // Two rows, read left to right: caption, value, caption, value, caption, value, unit. The
    // column checks below depend on this order.
    const QList<QList<ui::Label*>> lignes = {
        {legendes.value(u"Taille Totale :"_s), f->lblTaille, legendes.value(u"Taille reçue :"_s), f->lblRecu,
         legendes.value(u"Vitesse I :"_s), f->lblVitesse, f->lblunitinst},
        {legendes.value(u"Temps restant :"_s), f->lblTRestant, legendes.value(u"Temps passé :"_s),
         f->lblTpasse, legendes.value(u"Vitesse M :"_s), f->lblVitesseM, f->lblunitmoy},
    };
    // Clear pixels between neighbours' ink: a caption and its value read as one run, the
    // columns apart; and between the last ink and the window's edge.
    constexpr int EntreLegendeEtValeur = 1, EntreColonnes = 5, AuBord = 5;
    for (const QList<ui::Label*>& ligne : lignes) {
        // -1 means nothing has been painted yet in this row, so the first label is not checked
        // against a left neighbour.
        int droite = -1;
        for (qsizetype i = 0; i < ligne.size(); ++i) {
            ui::Label* l = ligne[i];
            QVERIFY(l);
            const testsupport::PaintedInk ink = testsupport::paintedInk(l);
            const QString texte = l->caption().trimmed();
            // An empty label must paint nothing. It is skipped without moving droite, so the next
            // gap is measured from the last ink actually painted.
            if (texte.isEmpty()) {
                QVERIFY(ink.isEmpty());
                continue;
            }
            // Measured in the font the label actually paints with, which may differ from the
            // window's face for wide values.
            QVERIFY2(testsupport::showsWholeText(ink, l->paintedFont(), texte),
                     qPrintable(texte + u" is cut: %1 of %2"_s.arg(ink.rect.width())
                                            .arg(testsupport::inkWidth(l->paintedFont(), texte))));
            // The usual values must also fit in the window's default face, not only in a reduced
            // font.
            if (usuel) {
                QVERIFY2(
                    testsupport::showsWholeText(ink, ui::defaultFont(), texte),
                    qPrintable(texte + u" is painted %1 wide, %2 in the window's face"_s.arg(ink.rect.width())
                                           .arg(testsupport::inkWidth(ui::defaultFont(), texte))));
            }
            // Captions stand at 0, 2 and 4 in the row: one begins a column.
            const int ecart = i > 0 && i % 2 == 0 && i < 6 ? EntreColonnes : EntreLegendeEtValeur;
            if (droite >= 0) {
                // Counts only the pixels strictly between the two inks: a right edge at 100 and a
                // left edge at 106 leave 5 clear.
                QVERIFY2(ink.rect.left() - droite - 1 >= ecart,
                         qPrintable(texte + u" is %1 pixels from what is left of it"_s.arg(ink.rect.left() -
                                                                                           droite - 1)));
            }
            droite = ink.rect.right();
        }
        // Likewise counts the clear pixels between the row's last ink and the window's last
        // column.
        QVERIFY2(f->width() - 1 - droite >= AuBord,
                 qPrintable(u"ink ends %1 pixels from the edge"_s.arg(f->width() - 1 - droite)));
    }
    // One picture per row, named from the data tag with spaces turned to underscores, e.g. "widest
    // Ko" gives FrmDownload-mesures-widest_Ko.png.
    ui::saveWindowPng(f, qEnvironmentVariable("NORVANE_TEST_OUTPUT") +
                             u"/kestrim/FrmDownload-mesures-%1.png"_s.arg(
                                 QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
}

// The proxy panel: "Server Proxy:" clear of its box, and the disabled captions drawn unlike
// the enabled ones.
void TstWindow::panneauProxyLisible()
{
    FrmDownload* f = ui::form<FrmDownload>();
    f->show();
    // Clicking the proxy button brings the panel into view. Its captions start disabled because
    // the box is unticked.
    f->proxy_Click();
    QVERIFY(!f->Lblp1->isEnabled());
    // Ink is captured while disabled, before the tick at 369, for comparison with the enabled
    // paint.
    const testsupport::PaintedInk eteint1 = testsupport::paintedInk(f->Lblp1);
    const testsupport::PaintedInk eteint2 = testsupport::paintedInk(f->Lblp2);
    ui::saveWindowPng(f, qEnvironmentVariable("NORVANE_TEST_OUTPUT") + u"/kestrim/FrmProxy-off.png"_s);
    // Ticking the box enables the captions; the same labels are measured again.
    f->CheckP->setValue(1);
    QVERIFY(f->Lblp1->isEnabled());
    const testsupport::PaintedInk allume1 = testsupport::paintedInk(f->Lblp1);
    const testsupport::PaintedInk allume2 = testsupport::paintedInk(f->Lblp2);
    ui::saveWindowPng(f, qEnvironmentVariable("NORVANE_TEST_OUTPUT") + u"/kestrim/FrmProxy-on.png"_s);
    for (const auto& [eteint, allume] : {std::pair{eteint1, allume1}, std::pair{eteint2, allume2}}) {
        // Enabling must not move or resize the ink, only change its colour.
        QCOMPARE(eteint.rect, allume.rect);
        // The disabled ink's darkest value must be at least 48 above the enabled one's, yet at
        // most 128, so it differs clearly and still reads.
        QVERIFY2(eteint.darkest - allume.darkest >= 48,
                 qPrintable(eteint.darkestColour.name() + u" disabled, "_s + allume.darkestColour.name()));
        QVERIFY(eteint.darkest <= 128); // still readable
    }
    // The server box's rectangle, in the window's coordinates.
    const QRect boite(f->txtProxyServer->mapTo(f, QPoint(0, 0)), f->txtProxyServer->size());
    // right + 3 <= left leaves at least 2 clear pixels between the caption and the box.
    QVERIFY2(
        allume1.rect.right() + 3 <= boite.left(),
        qPrintable(u"caption ends at %1, box starts at %2"_s.arg(allume1.rect.right()).arg(boite.left())));
}

// The load text of the address box, whole and dark enough to read although the box is
// disabled.
void TstWindow::adresseLisible()
{
    FrmDownload* f = ui::form<FrmDownload>();
    f->show();
    // The box is disabled at load but still shows its prompt text.
    QVERIFY(!f->TextUrl->isEnabled());
    const testsupport::PaintedInk ink = testsupport::paintedInk(f->TextUrl);
    const QString texte = f->TextUrl->text();
    QCOMPARE(texte, u"Sélectionnez votre vitesse de connexion..."_s);
    QVERIFY2(testsupport::showsWholeText(ink, f->TextUrl->font(), texte),
             qPrintable(u"painted %1 wide"_s.arg(ink.rect.width())));
    // A darkest value of 128 or below keeps the disabled text readable.
    QVERIFY2(ink.darkest <= 128, qPrintable(ink.darkestColour.name()));
    QVERIFY(ink.rect.right() < f->width());
    // The box keeps its right edge, its row and the field painted behind it.
    QCOMPARE(f->TextUrl->geometry().right(), 168 + 233 - 1);
    QCOMPARE(f->TextUrl->y(), 32);
}

void TstWindow::typeAuChargement()
{
    // Written before the form loads, because the combo takes its text from the saved value at
    // load.
    ecrire(u"Connexion"_s, u"ADSL 2048 K"_s);
    FrmDownload* f = ui::form<FrmDownload>();
    QCOMPARE(f->TxtConnect->text(), u"ADSL 2048 K"_s);
    // The saved choice must not add an entry: the list keeps its six items.
    QCOMPARE(f->TxtConnect->count(), 6);
    QVERIFY(f->isTopmost());
    QCOMPARE(f->caption(), u"Norvane - Test Download"_s);
    // Norvane.exe exists, so loading raises no warning.
    QCOMPARE(m_boites->count(), 0);
}

void TstWindow::typeLisible_data()
{
    QTest::addColumn<QString>("type");
    // One row per type; police is false only for the text that is too wide for the box in the
    // default face.
    QTest::addColumn<bool>("police"); // fits the 105-pixel box in the window's face
    for (const QString& t :
         {u"ADSL 512 K"_s, u"ADSL 1024 K"_s, u"ADSL 2048 K"_s, u"ADSL 4096 K"_s, u"ADSL 8192 K"_s})
        QTest::newRow(qPrintable(t)) << t << true;
    QTest::newRow("Débit supérieur") << u"Débit supérieur"_s << false;
}

// The saved connection type as the box paints it at start: every letter, inside the box, in
// the window's face unless it does not fit, and the caret before it clear of its ink.
void TstWindow::typeLisible()
{
    QFETCH(QString, type);
    QFETCH(bool, police);
    ecrire(u"Connexion"_s, type);
    FrmDownload* f = ui::form<FrmDownload>();
    f->show();
    // Grabbing before exposure could give an unpainted editor.
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QLineEdit* editeur = f->TxtConnect->lineEdit();
    const QImage image = editeur->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect encre;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Grey below 128 counts as ink, so the light background and border are left out.
            if (qGray(image.pixel(x, y)) < 128)
                encre |= QRect(x, y, 1, 1);
        }
    }
    const int entier = testsupport::inkWidth(editeur->font(), type);
    // A 2-pixel tolerance allows for anti-aliased edges around the full text width.
    QVERIFY2(qAbs(encre.width() - entier) <= 2,
             qPrintable(u"painted %1 of %2 pixels"_s.arg(encre.width()).arg(entier)));
    // At least one pixel is kept clear on each side inside the editor.
    QVERIFY2(encre.left() >= 1 && encre.right() < editeur->width() - 1,
             qPrintable(u"ink %1..%2 in %3"_s.arg(encre.left()).arg(encre.right()).arg(editeur->width())));
    // The combo keeps its place and its 105 x 21 size at every text length.
    QCOMPARE(f->TxtConnect->geometry(), QRect(320, 56, 105, 21));
    const int dansLaPolice = testsupport::inkWidth(ui::defaultFont(), type);
    if (police) {
        QVERIFY2(
            qAbs(encre.width() - dansLaPolice) <= 2,
            qPrintable(u"painted %1 wide, %2 in the window's face"_s.arg(encre.width()).arg(dansLaPolice)));
    } else {
        // The too-wide text must come out at least 3 pixels narrower than in the default face,
        // showing that a smaller font was used.
        QVERIFY2(encre.width() < dansLaPolice - 2, qPrintable(u"painted %1 wide"_s.arg(encre.width())));
    }
    const testsupport::EditorPaint peint = testsupport::editorPaint(editeur);
    QVERIFY(!peint.caret.isEmpty());
    // The caret must end more than one pixel before the text begins, leaving a clear column
    // between them.
    QVERIFY2(peint.caret.right() < peint.text.left() - 1,
             qPrintable(u"caret %1..%2, text from %3"_s.arg(peint.caret.left())
                            .arg(peint.caret.right())
                            .arg(peint.text.left())));
    editeur->setFocus();
    ui::saveWindowPng(f, qEnvironmentVariable("NORVANE_TEST_OUTPUT") +
                             u"/kestrim/FrmDownload-type-%1.png"_s.arg(QString(type).replace(u' ', u'_')));
}

// None of these rows matches a listed type exactly: case, a trailing space and an unknown name are
// all refused.
void TstWindow::sansType_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("empty") << QString();
    QTest::newRow("other case") << u"adsl 2048 k"_s;
    QTest::newRow("trailing space") << u"ADSL 2048 K "_s;
    QTest::newRow("typed") << u"Fibre"_s;
}

// Each refused start must show one critical box, open no connection, leave the download button
// enabled, and clear the address and the measure labels. The typed text is still saved, trimmed.
void TstWindow::sansType()
{
    QFETCH(QString, type);
    ecrire(u"Connexion"_s, type);
    FrmDownload* f = ui::form<FrmDownload>();
    // Set to "x" so that the refused start is seen clearing them.
    f->lblTaille->setCaption(u"x"_s);
    f->lblVitesseM->setCaption(u"x"_s);
    f->TxtConnect->setText(type);
    f->CmdTelecharger_Click();
    QCOMPARE(m_boites->count(), 1);
    const ui::MessageBoxRecord& r = m_boites->records().first();
    QCOMPARE(r.text, u"Vous n'avez pas sélectionné votre vitesse de connexion..."_s);
    QCOMPARE(r.style & ui::mb::IconMask, ui::mb::Critical);
    QCOMPARE(r.title, u"Norvane - Test Download"_s);
    QCOMPARE(f->test->Winsock->state(), platform::TcpClient::Closed);
    QVERIFY(f->CmdTelecharger->isEnabled());
    QCOMPARE(f->TextUrl->text(), QString());
    QCOMPARE(f->lblTaille->caption(), QString());
    QCOMPARE(f->lblVitesseM->caption(), QString());
    // Saved trimmed, so "ADSL 2048 K " is stored as "ADSL 2048 K".
    QCOMPARE(lire(u"Download"_s, u"Connexion"_s), type.trimmed());
}

// The checkbox enables and disables the two captions and both boxes together, and disabling keeps
// what was typed.
void TstWindow::champsProxy()
{
    FrmDownload* f = ui::form<FrmDownload>();
    const QList<QWidget*> champs{f->Lblp1, f->Lblp2, f->txtProxyServer, f->txtProxyPort};
    for (QWidget* w : champs)
        QVERIFY(!w->isEnabled());
    f->CheckP->setValue(1);
    f->txtProxyServer->setText(u"proxy.lan"_s);
    f->txtProxyPort->setText(u"3128"_s);
    for (QWidget* w : champs)
        QVERIFY(w->isEnabled());
    f->CheckP->setValue(0);
    for (QWidget* w : champs)
        QVERIFY(!w->isEnabled());
    QCOMPARE(f->txtProxyServer->text(), u"proxy.lan"_s);
    QCOMPARE(f->txtProxyPort->text(), u"3128"_s);
}

void TstWindow::panneauProxy()
{
    FrmDownload* f = ui::form<FrmDownload>();
    // At load the panel sits entirely to the left of the window, off screen.
    QVERIFY(f->FrmProxy->geometry().right() < 0); // outside the window at load
    f->proxy_Click();
    QCOMPARE(f->FrmProxy->pos(), QPoint(9, 4));
    f->txtProxyServer->setText(u"proxy.lan"_s);
    f->CmdFerme_Click();
    // Closing moves the panel back to x = -667 on the same row, hiding it without clearing its
    // fields.
    QCOMPARE(f->FrmProxy->pos(), QPoint(-667, 4));
    QCOMPARE(f->txtProxyServer->text(), u"proxy.lan"_s);
}

void TstWindow::quitterEnregistre()
{
    FrmDownload* f = ui::form<FrmDownload>();
    f->TxtConnect->setText(u"Fibre 1 G"_s);
    // Quitting saves the combo's text even when it is not in the list, and unloads the form.
    f->CmdQuit_Click();
    QVERIFY(!ui::isLoaded<FrmDownload>());
    QCOMPARE(lire(u"Download"_s, u"Connexion"_s), u"Fibre 1 G"_s);
}

void TstWindow::norvaneAbsent()
{
    // Removed before the form loads, since the check runs at load.
    QVERIFY(m_fx->folder.removeFile(u"Norvane.exe"_s));
    ui::form<FrmDownload>();
    QCOMPARE(m_boites->count(), 1);
    QCOMPARE(m_boites->records().first().text,
             u"Norvane n'est pas correctement installer sur votre PC, veuillez le réinstaller..."_s);
    QCOMPARE(m_boites->records().first().style & ui::mb::IconMask, ui::mb::Critical);
    // The form loads anyway; the missing file only raises the box.
    QVERIFY(ui::isLoaded<FrmDownload>()); // only a warning
}

void TstWindow::boutons()
{
    ServeurScripte serveur;
    qputenv("NORVANE_DL_HOST", "127.0.0.1:" + QByteArray::number(serveur.port()));
    FrmDownload* f = ui::form<FrmDownload>();
    // Enabled states in the order download, stop, quit.
    const auto etats = [f] {
        return QList<bool>{f->CmdTelecharger->isEnabled(), f->CmdStop->isEnabled(), f->CmdQuit->isEnabled()};
    };
    // The stop button's tool tip, as the pointer resting on it asks for it.
    const auto bulleArret = [f] {
        QToolTip::hideText();
        const QPoint centre = f->CmdStop->rect().center();
        QHelpEvent e(QEvent::ToolTip, centre, f->CmdStop->mapToGlobal(centre));
        QApplication::sendEvent(f->CmdStop, &e);
        const QString texte = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return texte;
    };
    f->show();
    // When idle, only download and quit are enabled, and stop shows no tip.
    QCOMPARE(etats(), (QList<bool>{true, false, true}));
    QCOMPARE(bulleArret(), QString());
    f->TxtConnect->setText(u"ADSL 512 K"_s);
    f->CmdTelecharger_Click();
    // While a test runs, only stop is enabled, and it gains its tip.
    QCOMPARE(etats(), (QList<bool>{false, true, false}));
    QCOMPARE(bulleArret(), u"Arrêter le test de débit"_s);
    QVERIFY(f->test->Timer_Seconde->isEnabled());
    // Stopping waits for the request, so a live connection is what gets closed.
    QTRY_VERIFY(serveur.requeteRecue());
    f->CmdStop_Click();
    QCOMPARE(etats(), (QList<bool>{true, false, true}));
    QVERIFY(!f->test->Timer_Seconde->isEnabled());
    QVERIFY(ui::isLoaded<Frmbug>()); // stopped before any average
    QCOMPARE(f->TextCmd->caption(), u"Connexion au serveur fermé..."_s);
}

void TstWindow::survol()
{
    FrmDownload* f = ui::form<FrmDownload>();
    // A plain move at (5, 5) inside the widget with no buttons pressed, as a hovering pointer
    // sends.
    const auto bouger = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    const auto image = [](ui::Image* b) { return b->picture().toImage(); };
    bouger(f->CmdTelecharger);
    // Index 1 of each picture pair is the hovered look, index 0 the normal one.
    QCOMPARE(image(f->CmdTelecharger), f->Startmouse[1].toImage());
    bouger(f->proxy);
    QCOMPARE(image(f->proxy), f->Proxymouse[1].toImage());
    bouger(f->CmdQuit);
    QCOMPARE(image(f->CmdQuit), f->Fermermouse[1].toImage());
    // Moving onto the background must restore the normal picture on all four buttons, including
    // stop, which was never hovered.
    bouger(f->Interface);
    QCOMPARE(image(f->CmdTelecharger), f->Startmouse[0].toImage());
    QCOMPARE(image(f->proxy), f->Proxymouse[0].toImage());
    QCOMPARE(image(f->CmdStop), f->Stopmouse[0].toImage());
    QCOMPARE(image(f->CmdQuit), f->Fermermouse[0].toImage());
}

void TstWindow::progression_data()
{
    QTest::addColumn<int>("p");
    QTest::newRow("0") << 0;
    QTest::newRow("50") << 50;
    QTest::newRow("100") << 100;
}

// Draws the bar at p percent and samples it. A pixel near each end shows whether the bar reaches
// there, and the middle band from x = 180 to 219 must hold both white and bar-coloured pixels from
// the text.
void TstWindow::progression()
{
    QFETCH(int, p);
    FrmDownload* f = ui::form<FrmDownload>();
    f->Affiche_Progression(f->Picture1, p);
    const QColor barre(181, 194, 217);
    const QColor gauche = f->Picture1->pixel(3, 8);
    const QColor droite = f->Picture1->pixel(f->Picture1->scaleWidth() - 3, 8);
    // At 0 both ends are white, at 50 only the left is filled, and at 100 both are.
    QCOMPARE(gauche, p > 0 ? barre : QColor(Qt::white));
    QCOMPARE(droite, p == 100 ? barre : QColor(Qt::white));
    // The text sits in the middle: in the bar's colour on white, white under the bar.
    int blancs = 0, couleur = 0;
    for (int x = 180; x < 220; ++x) {
        for (int y = 0; y < f->Picture1->scaleHeight(); ++y) {
            const QColor c = f->Picture1->pixel(x, y);
            blancs += c == QColor(Qt::white);
            couleur += c == barre;
        }
    }
    QVERIFY(blancs > 0);
    QVERIFY(couleur > 0);
    // At 100 the bar fills the band, so the white pixels there are only the text's.
    if (p == 100)
        QVERIFY(blancs < couleur); // only the text is white
    ui::saveWindowPng(f,
                      qEnvironmentVariable("NORVANE_TEST_OUTPUT") + u"/kestrim/FrmDownload-%1.png"_s.arg(p));
}

// Rows set the saved connection and average (French decimal comma) and the expected status,
// weather image name and comment. For example, 64,01 on 512 is just above the 64 Ko/s maximum and
// gives IMPOSSIBLE. An empty image means no picture.
void TstWindow::resultat_data()
{
    QTest::addColumn<QString>("connexion");
    QTest::addColumn<QString>("moyenne");
    QTest::addColumn<QString>("unite");
    QTest::addColumn<QString>("statut");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("commentaire");
    const QString t64 = u"Votre Débit théorique maxi est de 64 Ko/s"_s;
    const QString trop =
        u"Votre débit est supérieur au débit théorique ! Vérifier la connexion sélectionnée..."_s;
    QTest::newRow("512: 60,00") << u"ADSL 512 K"_s << u"60,00"_s << u" Ko/s"_s << u"TRES BON"_s << u"Soleil"_s
                                << t64;
    QTest::newRow("512: 64,01") << u"ADSL 512 K"_s << u"64,01"_s << u" Ko/s"_s << u"IMPOSSIBLE"_s
                                << u"canicule"_s << trop;
    QTest::newRow("512: 48,01") << u"ADSL 512 K"_s << u"48,01"_s << u" Ko/s"_s << u"MOYEN"_s << u"nuage"_s
                                << t64;
    QTest::newRow("8192: 768") << u"ADSL 8192 K"_s << u"768,00"_s << u" Ko/s"_s << u"MEDIOCRE"_s << u"pluie"_s
                               << u"Votre Débit théorique maxi est de 1024 Ko/s"_s;
    QTest::newRow("8192: 0,90 Mo/s is 900 Ko/s")
        << u"ADSL 8192 K"_s << u"0,90"_s << u" Mo/s"_s << u"BON"_s << u"nuageux"_s
        << u"Votre Débit théorique maxi est de 1024 Ko/s"_s;
    QTest::newRow("512: 1000 Bytes/s")
        << u"ADSL 512 K"_s << u"1000"_s << u" Bytes/s"_s << u"MEDIOCRE"_s << u"pluie"_s << t64;
    QTest::newRow("higher rate")
        << u"Débit supérieur"_s << u"5,00"_s << u" Mo/s"_s << u"PAS DE STATUT"_s << QString()
        << u"Il n'existe pas encore de référence pour noté un débit supérieur à 8192"_s;
    QTest::newRow("unknown type") << u"Fibre"_s << u"5,00"_s << u" Mo/s"_s << u"PAS DE STATUT"_s << QString()
                                  << u"Ce module est en cours de création"_s;
    QTest::newRow("average not a number")
        << u"ADSL 512 K"_s << u"vite"_s << u" Ko/s"_s << u"PAS DE STATUT"_s << QString() << t64;
}

// Writes every result key the result window reads, loads it, and compares each label and the
// weather picture with the row.
void TstWindow::resultat()
{
    QFETCH(QString, connexion);
    QFETCH(QString, moyenne);
    QFETCH(QString, unite);
    QFETCH(QString, statut);
    QFETCH(QString, image);
    QFETCH(QString, commentaire);
    // The maximum and minimum are fixed, so only the average and the connection change the status.
    ecrire(u"Connexion"_s, connexion);
    ecrire(u"DLmoy"_s, moyenne);
    ecrire(u"Unit1"_s, unite);
    ecrire(u"DLmax"_s, u"70,00"_s);
    ecrire(u"Unit2"_s, u" Ko/s"_s);
    ecrire(u"DLmin"_s, u"12,50"_s);
    ecrire(u"Unit3"_s, u" Ko/s"_s);
    ui::form<FrmDownload>(); // sets the settings path, as at every start
    FrmResult* r = ui::form<FrmResult>();
    r->show();
    QCOMPARE(r->lblvitessmoy->caption(), moyenne);
    // The unit is saved with a leading space, but the label shows it trimmed.
    QCOMPARE(r->lblunit1->caption(), unite.trimmed());
    QCOMPARE(r->lblvitessmax->caption(), u"70,00"_s);
    QCOMPARE(r->lblvitessmin->caption(), u"12,50"_s);
    QCOMPARE(r->lblconnexion->caption(), connexion);
    QCOMPARE(r->lblstatut->caption(), statut);
    QCOMPARE(r->Comresult->caption(), commentaire);
    if (image.isEmpty()) {
        QVERIFY(r->imgmeteo->picture().isNull());
    } else {
        // The row's image name is the object name of a picture on the result form, and imgmeteo
        // must show that picture.
        ui::Image* source = r->findChild<ui::Image*>(image);
        QVERIFY(source);
        QCOMPARE(r->imgmeteo->picture().toImage(), source->picture().toImage());
    }
    // For example, the tag "512: 60,00" becomes FrmResult-512_6000.png: spaces become underscores,
    // then colons and commas are removed.
    ui::saveWindowPng(
        r,
        qEnvironmentVariable("NORVANE_TEST_OUTPUT") +
            u"/kestrim/FrmResult-%1.png"_s.arg(
                QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u':').remove(u',')));
}

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the program starts under the French locale.
    qputenv("LC_ALL", "fr_FR.UTF-8");
    QApplication app(argc, argv);
    // The title the tests expect on the window caption and on every message box.
    ui::setProgramTitle(u"Norvane - Test Download"_s);
    TstWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_window.moc"
