// The monitor's notices and the two confirmations that rewrite settings keys.
#include "common/Ini.h"
#include "DialogsTestKit.h"
#include "Norvane/Frminfo1.h"
#include "Norvane/Frminfodefaut.h"
#include "Norvane/Frminforaz.h"
#include "Norvane/Frminfostats.h"
#include "Norvane/FrmIP.h"
#include "Norvane/frmMain.h"
#include "Norvane/FrmUpload.h"
#include "ui/CheckBox.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <functional>
#include <QApplication>

using namespace dialogstest;

namespace
{

// Opens (or brings back) the window of that name, as its opener does.
ui::InfoWindow* open(const QString& name)
{
    // A name-to-factory map built once. The name passed in must be one of these six keys.
    static const QHash<QString, std::function<ui::InfoWindow*()>> openers = {
        {QStringLiteral("FrmUpload"), [] { return ui::form<FrmUpload>(); }},
        {QStringLiteral("Frminforaz"), [] { return ui::form<Frminforaz>(); }},
        {QStringLiteral("FrmIP"), [] { return ui::form<FrmIP>(); }},
        {QStringLiteral("Frminfo1"), [] { return ui::form<Frminfo1>(); }},
        {QStringLiteral("Frminfostats"), [] { return ui::form<Frminfostats>(); }},
        {QStringLiteral("Frminfodefaut"), [] { return ui::form<Frminfodefaut>(); }},
    };
    // form returns the already loaded window when there is one, so show only brings it back.
    ui::InfoWindow* w = openers.value(name)();
    w->show();
    return w;
}

void click(ui::Image* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The main window's update button while [Update] Help is 1: the notice, opened topmost.
Frminfo1* updateAsked(frmMain* main)
{
    // The notice counts only when it is loaded, visible and topmost; otherwise null is returned
    // and the callers' QVERIFY fails.
    main->updateWithNotice();
    if (!ui::isLoaded<Frminfo1>())
        return nullptr;
    Frminfo1* notice = ui::form<Frminfo1>();
    return notice->isVisible() && notice->isTopmost() ? notice : nullptr;
}

} // namespace

class TestNotices : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void looksAndCloses_data();
    void looksAndCloses();
    void confirmations_data();
    void confirmations();
    void confirmationClosedWithoutValiderWritesNothing();
    void updaterNotice_data();
    void updaterNotice();
    void updaterThatCannotStartIsNamed_data();
    void updaterThatCannotStartIsNamed();

private:
    std::unique_ptr<Fixture> m_fx;
};

void TestNotices::init()
{
    m_fx = std::make_unique<Fixture>();
    IniFichier(m_fx->path(QStringLiteral("config.ini")));
}

void TestNotices::cleanup()
{
    m_fx.reset();
}

void TestNotices::looksAndCloses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    // Only the upload notice is expected to stay on top.
    QTest::addColumn<bool>("topmost");
    QTest::newRow("upload") << "FrmUpload"
                            << "TEST DE DEBIT REMONTANT"
                            << "Le test de débit remontant est indisponible" << true;
    QTest::newRow("reset") << "Frminforaz"
                           << "Informations"
                           << "Les variables mini et max du test de ping ont été remis à zéros..." << false;
    QTest::newRow("address copied") << "FrmIP"
                                    << "Informations"
                                    << "Votre adresse IP vient d'être copiée dans le presse papier..."
                                    << false;
    QTest::newRow("updater") << "Frminfo1"
                             << "Informations"
                             << "Le module de mise à jour de Norvane a besoin d'accéder pleinement" << false;
    QTest::newRow("statistics") << "Frminfostats"
                                << "Rénitialiser les Statistiques"
                                << "ATTENTION : Ceci va remettre les statistiques" << false;
    QTest::newRow("defaults") << "Frminfodefaut"
                              << "Rénitialisation des paramètres"
                              << "Vous vous apprétez à réinitialiser tout vos paramètres" << false;
}

void TestNotices::looksAndCloses()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    QFETCH(bool, topmost);
    // Kept so that closing can be shown to leave the settings file byte for byte unchanged.
    const QByteArray before = m_fx->iniBytes();
    ui::InfoWindow* w = open(name);
    QCOMPARE(w->size(), QSize(367, 145));
    QVERIFY(!w->showInTaskbar());
    QCOMPARE(w->borderStyle(), ui::BorderStyle::None);
    QCOMPARE(w->isTopmost(), topmost);
    QCOMPARE(w->titleLabel()->caption(), title);
    QVERIFY2(w->textLabel()->caption().startsWith(textStart), qPrintable(w->textLabel()->caption()));
    QCOMPARE(w->closeButton()->size(), QSize(85, 26));
    savePicture(w, name);
    // One window: asking again while it is open brings back the same one.
    QCOMPARE(open(name), w);
    // One loaded form means that asking twice built no second window.
    QCOMPARE(ui::loadedForms().size(), 1);
    if (name == QStringLiteral("Frminfo1"))
        return; // its close button starts the updater (below)
    click(w->closeButton());
    QVERIFY(!w->isVisible());
    QVERIFY(ui::loadedForms().isEmpty());
    QCOMPARE(m_fx->iniBytes(), before);
}

void TestNotices::confirmations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written");
    // written is the whole file after Valider, and doneText is the notice's text afterwards.
    QTest::addColumn<QString>("doneText");
    // Written into an empty file, sections and keys appear in the order they were written.
    QTest::newRow("statistics")
        << "Frminfostats"
        << QByteArray("[Download]\r\nStartup=0\r\nDLmax= \r\nDLmin= \r\nDLmoy= \r\n"
                      "Unit1= \r\nUnit2= \r\nUnit3= \r\n")
        << "Les statistiques ont étaient réinitialisés... Vous pouvez fermer la fenêtre.";
    QTest::newRow("defaults") << "Frminfodefaut"
                              << QByteArray(
                                     "[General]\r\nTransparence=0\r\n[News]\r\nStartup=1\r\n"
                                     "[Download]\r\nHelp=1\r\n[Palloxs]\r\nHelp=1\r\n[Update]\r\nHelp=1\r\n")
                              << "Tout les paramètres ont étaient restauré à leur valeurs initiales...";
}

void TestNotices::confirmations()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    QFETCH(QString, doneText);
    // An empty file, so afterwards it holds exactly what Valider wrote.
    m_fx->writeIni(QByteArray());
    ui::InfoWindow* w = open(name);
    ui::ImageButton* valider = w->button(QStringLiteral("Valider"));
    QVERIFY(valider);
    QCOMPARE(valider->size(), QSize(85, 26));
    QVERIFY(valider->x() < w->closeButton()->x()); // confirm at the left, close at the right
    click(valider);
    // Blank lines are collapsed before comparing, so "Startup=0\r\n\r\n[News]" compares as
    // "Startup=0\r\n[News]", whether or not sections are separated by an empty line.
    QVERIFY(m_fx->iniBytes().replace("\r\n\r\n", "\r\n") == written);
    QCOMPARE(w->textLabel()->caption(), doneText);
    QVERIFY(!valider->isEnabled());
    QVERIFY(w->isVisible());

    // Used once: a second click writes nothing again, also while it is shown anew.
    m_fx->writeIni("[Download]\r\nStartup=1\r\n");
    click(valider);
    QCOMPARE(open(name), w);
    QVERIFY(!valider->isEnabled());
    QCOMPARE(m_fx->iniBytes(), QByteArray("[Download]\r\nStartup=1\r\n"));

    // Closed and opened again, it starts afresh.
    click(w->closeButton());
    // Deferred deletions are processed here, so the window closed above is gone and open builds a
    // fresh one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::InfoWindow* again = open(name);
    QVERIFY(again->button(QStringLiteral("Valider"))->isEnabled());
    QVERIFY(again->textLabel()->caption() != doneText);
}

void TestNotices::confirmationClosedWithoutValiderWritesNothing()
{
    // Closing both confirmations without Valider must leave the file as it was.
    const QByteArray before = m_fx->iniBytes();
    click(open(QStringLiteral("Frminfostats"))->closeButton());
    click(open(QStringLiteral("Frminfodefaut"))->closeButton());
    QCOMPARE(m_fx->iniBytes(), before);
}

void TestNotices::updaterNotice_data()
{
    QTest::addColumn<bool>("ticked");
    // helpSeenByUpdater is the [Update] Help value the updater must find when it starts and the
    // file must keep: "0" if the box was ticked, "1" otherwise.
    QTest::addColumn<QString>("helpSeenByUpdater");
    QTest::newRow("box ticked") << true << "0";
    QTest::newRow("box left alone") << false << "1";
}

void TestNotices::updaterNotice()
{
    QFETCH(bool, ticked);
    QFETCH(QString, helpSeenByUpdater);
    // The updater stand-in keeps a copy of the settings as it finds them when it starts.
    m_fx->folder.writeFile(QStringLiteral("Update.exe"), "#!/bin/sh\ncp config.ini seen.ini\n");
    QFile::setPermissions(m_fx->path(QStringLiteral("Update.exe")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    frmMain* main = ui::form<frmMain>();
    main->show();

    Frminfo1* notice = updateAsked(main);
    QVERIFY(notice);
    QCOMPARE(notice->Check1->caption(),
             QStringLiteral("Ne plus afficher cette fenêtre au prochain démarrage du test de débit."));
    QVERIFY(notice->lbltxt->caption().endsWith(QStringLiteral(" \"Update.exe\".")));
    // The box starts unticked.
    QCOMPARE(notice->Check1->value(), 0);
    if (ticked)
        notice->Check1->setValue(1);
    click(notice->Fermer);

    // The updater runs as a separate process, so the test waits for its copy to appear.
    QTRY_VERIFY(QFile::exists(m_fx->path(QStringLiteral("seen.ini"))));
    QString seen;
    // The key is read with an empty default and a buffer of 400.
    platform::getPrivateProfileString(QStringLiteral("Update"), QStringLiteral("Help"), QString(), seen, 400,
                                      m_fx->path(QStringLiteral("seen.ini")));
    QCOMPARE(seen, helpSeenByUpdater);
    // The stored value must equal what the updater saw, so it was written before the launch.
    QCOMPARE(m_fx->ini(QStringLiteral("Update"), QStringLiteral("Help")), helpSeenByUpdater);
    // Launching the updater closes the monitor.
    QVERIFY(!ui::isLoaded<frmMain>()); // the monitor closed
    QVERIFY(!ui::isLoaded<Frminfo1>());
    QCOMPARE(m_fx->boxes.count(), 0);
}

void TestNotices::updaterThatCannotStartIsNamed_data()
{
    QTest::addColumn<int>("asked");
    QTest::newRow("asked once") << 1;
    QTest::newRow("asked again while open") << 3;
}

void TestNotices::updaterThatCannotStartIsNamed()
{
    QFETCH(int, asked);
    // Removing the program makes the launch fail.
    m_fx->folder.removeFile(QStringLiteral("Update.exe"));
    frmMain* main = ui::form<frmMain>();
    main->show();
    Frminfo1* notice = nullptr;
    for (int i = 0; i < asked; ++i)
        notice = updateAsked(main);
    QVERIFY(notice);
    // Two forms: the main window and a single notice.
    QCOMPARE(ui::loadedForms().size(), 2); // one notice, however often it was asked for
    click(notice->Fermer);
    // A single message box, whose text names the missing program.
    QCOMPARE(m_fx->boxes.count(), 1);
    QVERIFY(m_fx->boxes.records().at(0).text.contains(QStringLiteral("Update.exe")));
    QVERIFY(ui::isLoaded<frmMain>()); // the monitor goes on
    QVERIFY(!ui::isLoaded<Frminfo1>());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program title that message boxes carry in these tests.
    ui::setProgramTitle(QStringLiteral("Norvane"));
    TestNotices test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notices.moc"
