// The start-up window: single copy, first use, presence checks, then the main window.
#include "DialogsTestKit.h"
#include "Norvane/Frmintro1.h"
#include "Norvane/frmMain.h"
#include "Norvane/FrmSplash.h"
#include "platform/Process.h"
#include "ui/Label.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>

using namespace dialogstest;

// Tests for the start-up window. Each slot ticks its three timers by hand and checks what appears
// after each step.
class TestSplash : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void normalStartRunsThreeStepsThenMainWindow();
    void firstUseShowsTheWizardOnly();
    void startupNotANumber_data();
    void startupNotANumber();
    void missingFile_data();
    void missingFile();
    void allCompanionsMissingGiveSixBoxesThenMainWindow();
    void presentMeansAFileOfAnyAttributeAndAnyCase_data();
    void presentMeansAFileOfAnyAttributeAndAnyCase();
    void tickDuringMessageBoxDoesNotRepeatTheStep();
    void secondCopyIsRefused();
    void eachStepIsOnScreenBeforeWhatFollows_data();
    void eachStepIsOnScreenBeforeWhatFollows();

private:
    // Gets the splash form and shows it without ticking any timer.
    FrmSplash* start();
    std::unique_ptr<Fixture> m_fx;
    // Counts slots, so each gets its own instance name.
    int m_run = 0;
};

void TestSplash::init()
{
    m_fx = std::make_unique<Fixture>();
    // Every companion file is present by default; slots remove the ones they test.
    m_fx->writeCompanions();
    // The name combines the process id with the slot counter, so an earlier slot's claim or
    // another test run cannot refuse this one.
    FrmSplash::setInstanceName(
        QStringLiteral("norvane-dialogs-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_run));
}

void TestSplash::cleanup()
{
    m_fx.reset();
}

FrmSplash* TestSplash::start()
{
    FrmSplash* splash = ui::form<FrmSplash>();
    splash->show();
    return splash;
}

void TestSplash::normalStartRunsThreeStepsThenMainWindow()
{
    FrmSplash* splash = start();
    // Before any tick, the status shows the beta label, the first box is empty and the second
    // timer is off.
    QCOMPARE(splash->size(), QSize(367, 179));
    QCOMPARE(splash->lbltxt->caption(), QStringLiteral("Béta 11"));
    QVERIFY(splash->vide1->picture().isNull());
    QVERIFY(!splash->Timer2.isEnabled());

    QVERIFY(tick(splash->Timer1));
    QCOMPARE(splash->lbltxt->caption(), QStringLiteral("Initialisation de Norvane"));
    // Pictures are compared by cache key, so a filled box must show the very same pixmap as plein.
    QCOMPARE(splash->vide1->picture().cacheKey(), splash->plein->picture().cacheKey());
    QVERIFY(splash->Vide2->picture().isNull());
    QVERIFY(!splash->Timer1.isEnabled());

    QVERIFY(tick(splash->Timer2));
    QCOMPARE(splash->lbltxt->caption(), QStringLiteral("Vérification et Chargement des modules"));
    QCOMPARE(splash->Vide2->picture().cacheKey(), splash->plein->picture().cacheKey());
    QVERIFY(!splash->Timer2.isEnabled());
    // The main window appears only at the third step, never earlier.
    QVERIFY(!ui::isLoaded<frmMain>());

    QVERIFY(tick(splash->Timer3));
    QCOMPARE(splash->lbltxt->caption(), QStringLiteral("Lancement de Norvane"));
    QCOMPARE(splash->Vide3->picture().cacheKey(), splash->plein->picture().cacheKey());
    QVERIFY(ui::isLoaded<frmMain>());
    QVERIFY(ui::form<frmMain>()->isVisible());
    QVERIFY(!ui::isLoaded<FrmSplash>());
    QVERIFY(!splash->isVisible());
    // A normal start shows no message box.
    QCOMPARE(m_fx->boxes.count(), 0);
}

void TestSplash::firstUseShowsTheWizardOnly()
{
    m_fx->writeIni("[General]\r\nStartup=0\r\n");
    for (const QString& f : kCompanions)
        m_fx->folder.removeFile(f); // not even checked
    FrmSplash* splash = start();
    QVERIFY(tick(splash->Timer1));
    QVERIFY(ui::isLoaded<Frmintro1>());
    QVERIFY(ui::form<Frmintro1>()->isVisible());
    QVERIFY(!ui::isLoaded<FrmSplash>());
    QVERIFY(!ui::isLoaded<frmMain>());
    QVERIFY(!splash->Timer2.isEnabled());
    QCOMPARE(m_fx->boxes.count(), 0);
}

void TestSplash::startupNotANumber_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("configPresent");
    QTest::newRow("empty") << QByteArray("[General]\r\nStartup=\r\n") << true;
    QTest::newRow("missing key") << QByteArray("[General]\r\nOS=Windows XP\r\n") << true;
    QTest::newRow("text") << QByteArray("[General]\r\nStartup=oui\r\n") << true;
    QTest::newRow("no settings file") << QByteArray() << false;
}

// Only a stored 0 means a first use; anything else goes on to the checks, whose first one
// reports a missing settings file.
void TestSplash::startupNotANumber()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, configPresent);
    if (configPresent)
        m_fx->writeIni(ini);
    else
        m_fx->folder.removeFile(QStringLiteral("config.ini"));
    FrmSplash* splash = start();
    QVERIFY(tick(splash->Timer1));
    QVERIFY(!ui::isLoaded<Frmintro1>());
    QVERIFY(splash->Timer2.isEnabled());
    // endsTheProgram reports whether the tick ended the program. Only a missing settings file
    // does.
    const bool ended = endsTheProgram([splash] { tick(splash->Timer2); });
    QCOMPARE(ended, !configPresent);
    // When the program goes on, the second step arms the third timer.
    QCOMPARE(splash->Timer3.isEnabled(), configPresent);
    QCOMPARE(m_fx->boxes.count(), configPresent ? 0 : 1);
}

void TestSplash::missingFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("status");
    QTest::newRow("config.ini") << "config.ini"
                                << "Fichier de configuration -> NON OK";
    QTest::newRow("kestrim.exe") << "kestrim.exe"
                                 << "Test de débit -> NON OK";
    QTest::newRow("pallox.exe") << "pallox.exe"
                                << "Pallox -> NON OK";
    QTest::newRow("Update.exe") << "Update.exe"
                                << "Module de mise à jour -> NON OK";
    QTest::newRow("update.cfg") << "update.cfg"
                                << "Module de mise à jour -> NON OK";
    QTest::newRow("update.lng") << "update.lng"
                                << "Module de mise à jour -> NON OK";
    QTest::newRow("ombrel.exe") << "ombrel.exe"
                                << "Module de News -> NON OK";
}

void TestSplash::missingFile()
{
    QFETCH(QString, file);
    QFETCH(QString, status);
    FrmSplash* splash = start();
    // Timer1 reads the settings file, so the file is removed only afterwards to reach the checks
    // in step 2.
    QVERIFY(tick(splash->Timer1)); // the settings file is read before it goes missing
    QVERIFY(m_fx->folder.removeFile(file));

    QStringList statusAtBox;
    // Records the status line at the moment each box opens, so the status must already name the
    // failed check.
    m_fx->boxes.setOnShow([&](const ui::MessageBoxRecord&) { statusAtBox << splash->lbltxt->caption(); });
    const bool configMissing = file == QStringLiteral("config.ini");
    // Update.exe, update.cfg and update.lng share one status, so any of them missing gives the
    // same text.
    const bool ended = endsTheProgram([splash] { tick(splash->Timer2); });

    QCOMPARE(ended, configMissing);
    QCOMPARE(m_fx->boxTexts(),
             QStringList{QStringLiteral("Un module est absent, veuillez réinstaller Norvane")});
    QCOMPARE(m_fx->boxes.records().at(0).style, ui::mb::Ok | ui::mb::Critical);
    QCOMPARE(m_fx->boxes.records().at(0).title, QStringLiteral("Norvane"));
    QCOMPARE(statusAtBox, QStringList{status});
    if (configMissing) {
        // When the settings file is missing, the status keeps the failed check and the third step
        // is never armed.
        QCOMPARE(splash->lbltxt->caption(), status);
        QVERIFY(!splash->Timer3.isEnabled());
        QVERIFY(!ui::isLoaded<frmMain>());
    } else {
        // Otherwise the status returns to the step's own text, and the third step still loads the
        // main window.
        QCOMPARE(splash->lbltxt->caption(), QStringLiteral("Vérification et Chargement des modules"));
        QVERIFY(tick(splash->Timer3));
        QVERIFY(ui::isLoaded<frmMain>());
    }
}

void TestSplash::allCompanionsMissingGiveSixBoxesThenMainWindow()
{
    // Removing every companion gives six boxes, yet the program goes on to the main window.
    for (const QString& f : kCompanions)
        m_fx->folder.removeFile(f);
    FrmSplash* splash = start();
    QVERIFY(tick(splash->Timer1));
    QVERIFY(!endsTheProgram([splash] { tick(splash->Timer2); }));
    QCOMPARE(m_fx->boxes.count(), 6);
    QVERIFY(tick(splash->Timer3));
    QVERIFY(ui::form<frmMain>()->isVisible());
}

void TestSplash::presentMeansAFileOfAnyAttributeAndAnyCase_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("boxes");
    // A read-only file and names in another case count as present. A folder with the settings
    // file's name does not, and gives one box.
    QTest::newRow("read-only settings file") << "readonly" << 0;
    QTest::newRow("names in other case") << "case" << 0;
    QTest::newRow("folder named like the settings file") << "folder" << 1;
}

void TestSplash::presentMeansAFileOfAnyAttributeAndAnyCase()
{
    QFETCH(QString, setup);
    QFETCH(int, boxes);
    FrmSplash* splash = start();
    QVERIFY(tick(splash->Timer1));
    const QString ini = m_fx->path(QStringLiteral("config.ini"));
    if (setup == QStringLiteral("readonly")) {
        QFile::setPermissions(ini, QFile::ReadOwner);
    } else if (setup == QStringLiteral("case")) {
        QVERIFY(QFile::rename(ini, m_fx->path(QStringLiteral("CONFIG.INI"))));
        QVERIFY(QFile::rename(m_fx->path(QStringLiteral("kestrim.exe")),
                              m_fx->path(QStringLiteral("Kestrim.EXE"))));
    } else {
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir(m_fx->folder.path()).mkdir(QStringLiteral("config.ini")));
    }
    endsTheProgram([splash] { tick(splash->Timer2); });
    QCOMPARE(m_fx->boxes.count(), boxes);
    // Restores write permission that the read-only row took away.
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
}

void TestSplash::tickDuringMessageBoxDoesNotRepeatTheStep()
{
    // One missing companion gives exactly one box, opened during step 2.
    m_fx->folder.removeFile(QStringLiteral("pallox.exe"));
    FrmSplash* splash = start();
    QVERIFY(tick(splash->Timer1));
    int nested = 0;
    // Ticks arriving while the box is open succeed, since the timer is still on. Yet the count
    // stays at one box, so the step does not run again.
    m_fx->boxes.setOnShow([&](const ui::MessageBoxRecord&) {
        // The step's timer is still on while its box is open.
        nested += tick(splash->Timer2) ? 1 : 0;
        nested += tick(splash->Timer2) ? 1 : 0;
    });
    QVERIFY(tick(splash->Timer2));
    QCOMPARE(nested, 2);
    QCOMPARE(m_fx->boxes.count(), 1);
    QVERIFY(splash->Timer3.isEnabled());
    QVERIFY(tick(splash->Timer3));
    // The third step fires once; a second tick finds its timer off, and only one form, the main
    // window, stays loaded.
    QVERIFY(!tick(splash->Timer3));
    QCOMPARE(ui::loadedForms().size(), 1);
}

void TestSplash::secondCopyIsRefused()
{
    // Another process holds the claim for this user.
    QProcess other;
    // Starts this same executable in helper mode holding the claim, and waits for its "held" line
    // before going on.
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--hold-instance"), FrmSplash::instanceName()});
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readLine().trimmed(), QByteArray("held"));

    // Startup=0 would lead to the wizard, so its absence shows the refusal comes first.
    m_fx->writeIni("[General]\r\nStartup=0\r\n");
    FrmSplash* splash = start();
    const bool ended = endsTheProgram([splash] { tick(splash->Timer1); });
    // Closing the helper's input lets it finish, which releases the claim.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));

    QVERIFY(ended);
    QCOMPARE(m_fx->boxTexts(), QStringList{QStringLiteral("Norvane est déja ouvert")});
    QCOMPARE(m_fx->boxes.records().at(0).style, ui::mb::Ok | ui::mb::Information);
    // The refusal happens during step 1, after its status is shown; neither later timer is armed.
    QCOMPARE(splash->lbltxt->caption(), QStringLiteral("Initialisation de Norvane"));
    QVERIFY(!ui::isLoaded<Frmintro1>());
    QVERIFY(!splash->Timer1.isEnabled());
    QVERIFY(!splash->Timer2.isEnabled());
}

namespace
{

// Runs `onFirst` at the first event that reaches an object of class `className`: for a
// window, the moment it starts to be made.
class FirstEventOf : public QObject
{
public:
    FirstEventOf(const char* className, std::function<void()> onFirst)
        : m_className(className), m_onFirst(std::move(onFirst))
    {
        // Filtering at application level lets the hook see events for objects that do not exist
        // yet.
        qApp->installEventFilter(this);
    }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_seen is set before the callback, so events sent while onFirst runs do not call it
        // again. The base filter returns false, so the event still reaches its object.
        if (!m_seen && watched->inherits(m_className)) {
            m_seen = true;
            m_onFirst();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const char* m_className;
    std::function<void()> m_onFirst;
    bool m_seen = false;
};

} // namespace

void TestSplash::eachStepIsOnScreenBeforeWhatFollows_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("step");
    // The three rows cover the wizard after step 1, a message box during step 2 and the main
    // window after step 3.
    QTest::addColumn<QByteArray>("followedBy"); // a window's class, or empty for a message box
    QTest::newRow("first use: step 1 before the wizard")
        << QByteArray("[General]\r\nStartup=0\r\n") << QString() << 1 << QByteArray("Frmintro1");
    QTest::newRow("a check's status before its message box")
        << QByteArray("[General]\r\nStartup=1\r\n") << QStringLiteral("pallox.exe") << 2 << QByteArray();
    QTest::newRow("step 3 before the main window loads")
        << QByteArray("[General]\r\nStartup=1\r\n") << QString() << 3 << QByteArray("frmMain");
}

// What the window's buffer holds (what the screen shows) when the next thing starts, against
// what the window would paint now: the status line and the three boxes must already be there.
void TestSplash::eachStepIsOnScreenBeforeWhatFollows()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, missing);
    QFETCH(int, step);
    QFETCH(QByteArray, followedBy);
    m_fx->writeIni(ini);
    if (!missing.isEmpty())
        QVERIFY(m_fx->folder.removeFile(missing));
    FrmSplash* splash = start();
    // Waiting for exposure and then processing events lets the first paint finish before any step.
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    QCoreApplication::processEvents();

    QImage shown;
    QImage wanted;
    QString status;
    auto capture = [&] {
        // shown is taken from the screen, which is what is displayed. wanted is the widget
        // rendered now, which is what it should display.
        shown = splash->screen()->grabWindow(splash->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        wanted = splash->grab().toImage().convertToFormat(QImage::Format_RGB32);
        status = splash->lbltxt->caption();
    };
    std::unique_ptr<FirstEventOf> hook;
    if (followedBy.isEmpty())
        m_fx->boxes.setOnShow([&](const ui::MessageBoxRecord&) {
            // Only the first box is captured.
            if (shown.isNull())
                capture();
        });
    else
        hook = std::make_unique<FirstEventOf>(followedBy.constData(), capture);

    ui::Timer* timers[] = {&splash->Timer1, &splash->Timer2, &splash->Timer3};
    // Ticks through the row's step. Events are processed between steps but not after the last, so
    // the last step must get its drawing onto the screen by itself.
    for (int i = 0; i < step; ++i) {
        QVERIFY(tick(*timers[i]));
        // A second lies between two steps: the window paints what it was given.
        if (i + 1 < step)
            QCoreApplication::processEvents();
    }
    QVERIFY2(!shown.isNull(), "nothing followed the step");
    QCOMPARE(shown.size(), wanted.size());
    // Compares only the status line and the three boxes, the areas a step changes.
    const QRect places[] = {splash->lbltxt->geometry(), splash->vide1->geometry(), splash->Vide2->geometry(),
                            splash->Vide3->geometry()};
    for (const QRect& place : places)
        QVERIFY2(shown.copy(place) == wanted.copy(place),
                 qPrintable(QStringLiteral("(%1, %2) does not show \"%3\" yet")
                                .arg(place.x())
                                .arg(place.y())
                                .arg(status)));
}

int main(int argc, char** argv)
{
    // Helper mode: hold the running-copy claim until our input closes.
    if (argc == 3 && qstrcmp(argv[1], "--hold-instance") == 0) {
        QCoreApplication app(argc, argv);
        if (!platform::claimSingleInstance(QString::fromLocal8Bit(argv[2])))
            return 1;
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        out.write("held\n");
        out.flush();
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        // Blocks until the parent closes its write channel.
        in.readAll();
        return 0;
    }
    // Lives for the whole run, created before the application object.
    RuntimeFolder runtime;
    QApplication app(argc, argv);
    ui::setProgramTitle(QStringLiteral("Norvane"));
    TestSplash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_splash.moc"
