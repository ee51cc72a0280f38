/*
 * Builds MonitorTray on a bare QWidget with two Labels, a ccConfig in the fixture's folder, and
 * callbacks that append to m_ran what each menu action runs. The static tipText, parkDelay and
 * takeBackDelay are called directly, while mnuPar entries are triggered on a form put either shown
 * or parked. The options callback reads the config's Delay at the moment it runs and then
 * overwrites it with m_delaySetByOptions. This shows whether the user's delay was taken back
 * before the dialog opened, and what parking does with a delay changed there.
 */
#include "common/ccConfig.h"
#include "Norvane/MonitorTray.h"
#include "support/WindowFixture.h"
#include "ui/Label.h"
#include "ui/TrayIcon.h"

#include <climits>
#include <memory>
#include <QAction>
#include <QtTest>
#include <QWidget>

// The notification-area handling on its own, on a plain window: the tip's lines from the
// settings file, the user's delay parked and taken back, and what each menu entry runs in each
// state of the window. The icon in a real tray is tst_tray's.
class TstMonitorTray : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tipLines_data();
    void tipLines();
    void parkAndTakeBack_data();
    void parkAndTakeBack();
    void takeBackNeedsANumber_data();
    void takeBackNeedsANumber();
    void menuEntries_data();
    void menuEntries();

private:
    // Minimised, hidden and the icon on, with the user's delay parked, as a minimise leaves it.
    void park();

    std::unique_ptr<testsupport::WindowFixture> m_env;
    std::unique_ptr<QWidget> m_form;
    ui::Label* m_delaySave = nullptr;
    ui::Label* m_current = nullptr;
    std::unique_ptr<ccConfig> m_config;
    std::unique_ptr<MonitorTray> m_tray;
    QStringList m_ran; // the window's commands run, in order
    // Delay as the options callback found it. It stays 0, as init resets it, when the callback
    // never runs.
    qint32 m_delaySeenByOptions = 0;
    // The delay the options callback writes, set by menuEntries before the entry is triggered.
    qint32 m_delaySetByOptions = 0;
};

// "a|b|c" as a list, for the tables.
static QStringList texts(const char* joined)
{
    // QString::split keeps empty parts, so each '|' separates exactly one entry.
    return QString::fromUtf8(joined).split(QLatin1Char('|'));
}

void TstMonitorTray::init()
{
    m_env = std::make_unique<testsupport::WindowFixture>();
    QVERIFY(m_env->folder.isValid());
    m_form = std::make_unique<QWidget>();
    m_delaySave = new ui::Label(m_form.get());
    m_current = new ui::Label(m_form.get());
    m_config = std::make_unique<ccConfig>(m_env->folder.path());
    m_ran.clear();
    m_delaySeenByOptions = 0;
    m_tray = std::make_unique<MonitorTray>();
    // log takes a name and returns a callback that appends that name to m_ran. The outer lambda
    // runs while build's arguments are made, and the inner one runs when the menu entry fires.
    auto log = [this](const QString& what) { return [this, what] { m_ran << what; }; };
    // config is given as a function returning m_config.get(), so the tray gets whatever object
    // m_config holds at the time it calls.
    m_tray->build({.form = m_form.get(),
                   .DelaySave = m_delaySave,
                   .current = m_current,
                   .config = [this] { return m_config.get(); },
                   .paused = [] { return false; },
                   .startCompanion = [this](const QString& fileName) { m_ran << fileName; },
                   .copyPublicAddress = log(QStringLiteral("copy")),
                   .openOptions =
                       [this] {
                           m_ran << QStringLiteral("options");
                           if (m_config) {
                               m_delaySeenByOptions = m_config->Delay;
                               m_config->Delay = m_delaySetByOptions;
                           }
                       },
                   .startUpdaterAndClose = log(QStringLiteral("updater")),
                   .openAbout = log(QStringLiteral("about")),
                   .quitMonitor = log(QStringLiteral("quit"))});
}

void TstMonitorTray::cleanup()
{
    // The tray goes before the form whose labels it was given, and the config before the fixture
    // whose folder path it was created with.
    m_tray.reset();
    m_form.reset();
    m_config.reset();
    m_env.reset();
}

void TstMonitorTray::park()
{
    m_form->setWindowState(Qt::WindowMinimized);
    m_form->hide();
    m_tray->csTray1->setVisible(true);
    // A failing QVERIFY here returns only from park. QTest has already recorded the failure by
    // then, and the caller carries on.
    m_tray->parkDelay();
    QVERIFY(m_tray->isParkedInTray());
}

void TstMonitorTray::tipLines_data()
{
    QTest::addColumn<bool>("saved"); // the download test wrote its keys
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("ping");
    QTest::addColumn<QString>("expected");
    // The text's lines are joined by "\r\n". A missing settings file gives the same Descendant
    // line as an empty average.
    QTest::newRow("no settings file") << false << ""
                                      << "" << false << "23"
                                      << "Norvane\r\n* Ping = 23 ms\r\n* Descendant = Test Non effectué ";
    // The rows show the average, one space, then the unit without its leading space: "12,50" with
    // " Ko/s" gives "12,50 Ko/s", and "980" with no unit ends in "980 ". An empty average becomes
    // "Test Non effectué " and the unit is dropped. When paused, the ping shows "En Pause" without
    // " ms".
    QTest::newRow("empty average drops the unit")
        << true << ""
        << " Ko/s" << false << "23"
        << "Norvane\r\n* Ping = 23 ms\r\n* Descendant = Test Non effectué ";
    QTest::newRow("average and unit") << true << "12,50"
                                      << " Ko/s" << false << "7"
                                      << "Norvane\r\n* Ping = 7 ms\r\n* Descendant = 12,50 Ko/s";
    QTest::newRow("average without unit") << true << "980"
                                          << "" << false << "7"
                                          << "Norvane\r\n* Ping = 7 ms\r\n* Descendant = 980 ";
    QTest::newRow("paused") << true << "980"
                            << "Bytes/s" << true << "7"
                            << "Norvane\r\n* Ping = En Pause\r\n* Descendant = 980 Bytes/s";
    QTest::newRow("before the first echo") << true << "980"
                                           << "Bytes/s" << false << ""
                                           << "Norvane\r\n* Ping =  ms\r\n* Descendant = 980 Bytes/s";
}

void TstMonitorTray::tipLines()
{
    QFETCH(bool, saved);
    QFETCH(QString, average);
    QFETCH(QString, unit);
    QFETCH(bool, paused);
    QFETCH(QString, ping);
    QFETCH(QString, expected);
    // tipText is given no config, so these keys reach it only through the settings file written
    // here.
    if (saved) {
        QVERIFY(m_env->setIni(QStringLiteral("Download"), QStringLiteral("DLmoy"), average));
        QVERIFY(m_env->setIni(QStringLiteral("Download"), QStringLiteral("Unit1"), unit));
    }
    QCOMPARE(MonitorTray::tipText(paused, ping), expected);
}

void TstMonitorTray::parkAndTakeBack_data()
{
    QTest::addColumn<bool>("loaded"); // the window has its parameters
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("parked"); // DelaySave while in the tray
    QTest::newRow("user's delay") << true << 250 << "250";
    QTest::newRow("no delay") << true << 0 << "0";
    QTest::newRow("negative delay") << true << -5 << "-5";
    QTest::newRow("largest delay") << true << INT_MAX << "2147483647";
    // With no config, parkDelay leaves the caption at "earlier" and the delay untouched, and
    // takeBackDelay then changes nothing. INT_MAX round-trips through its decimal caption.
    QTest::newRow("no parameters") << false << 250 << "earlier";
}

void TstMonitorTray::parkAndTakeBack()
{
    QFETCH(bool, loaded);
    QFETCH(int, delay);
    QFETCH(QString, parked);
    m_config->Delay = delay;
    m_delaySave->setCaption(QStringLiteral("earlier"));
    ccConfig* config = loaded ? m_config.get() : nullptr;

    MonitorTray::parkDelay(config, *m_delaySave);
    QCOMPARE(m_delaySave->caption(), parked);
    // Parking swaps Delay for TrayDelay only when a config is given.
    QCOMPARE(m_config->Delay, loaded ? MonitorTray::TrayDelay : delay);
    MonitorTray::takeBackDelay(config, *m_delaySave);
    QCOMPARE(m_config->Delay, delay);
}

void TstMonitorTray::takeBackNeedsANumber_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("delay");
    QTest::newRow("number") << "250" << 250;
    QTest::newRow("negative number") << "-3" << -3;
    QTest::newRow("empty") << "" << 10;
    QTest::newRow("not a number") << "abc" << 10;
    // The caption must parse as a signed 32-bit number. "2147483648" is INT_MAX + 1 and fails like
    // the empty and non-numeric captions, leaving Delay at the 10 set below.
    QTest::newRow("beyond 32 bits") << "2147483648" << 10;
}

void TstMonitorTray::takeBackNeedsANumber()
{
    QFETCH(QString, caption);
    QFETCH(int, delay);
    m_config->Delay = 10;
    m_delaySave->setCaption(caption);
    MonitorTray::takeBackDelay(m_config.get(), *m_delaySave);
    QCOMPARE(m_config->Delay, delay);
}

// Each entry as the menu runs it, the window shown or parked with the user's delay 250; the
// options dialog, when it opens, sets 300.
void TstMonitorTray::menuEntries_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("parked");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<bool>("shownAfter");
    QTest::addColumn<int>("delayAfter");
    QTest::addColumn<QString>("delaySaveAfter");
    QTest::addColumn<int>("delaySeenByOptions");

    // Shown rows keep the caption the new label had, which they expect to be empty. Restoring from
    // the tray takes 250 back and leaves "250" in DelaySave. Rows that stay parked keep 10, the
    // delay parking left.
    QTest::newRow("Norvane while shown") << 0 << false << QStringList() << true << 250 << "" << 0;
    QTest::newRow("Norvane while parked") << 0 << true << QStringList() << true << 250 << "250" << 0;
    QTest::newRow("Pallox") << 1 << true << texts("pallox.exe") << false << 10 << "250" << 0;
    QTest::newRow("Test Download") << 2 << true << texts("kestrim.exe") << false << 10 << "250" << 0;
    QTest::newRow("IP > Presse Papier") << 3 << false << texts("copy") << true << 250 << "" << 0;
    // Indexes 4 and 8 are separators, and triggering them runs nothing and changes no state.
    QTest::newRow("first separator") << 4 << true << QStringList() << false << 10 << "250" << 0;
    QTest::newRow("Options while shown") << 5 << false << texts("options") << true << 300 << "" << 250;
    // While parked, the options callback sees 250, so the user's delay was taken back before it
    // ran. Its 300 is then parked again: the caption becomes "300" and Delay returns to 10.
    QTest::newRow("Options while parked") << 5 << true << texts("options") << false << 10 << "300" << 250;
    QTest::newRow("Update") << 6 << false << texts("updater") << true << 250 << "" << 0;
    QTest::newRow("A propos") << 7 << true << texts("about") << false << 10 << "250" << 0;
    QTest::newRow("second separator") << 8 << false << QStringList() << true << 250 << "" << 0;
    QTest::newRow("Quitter") << 9 << true << texts("quit") << false << 10 << "250" << 0;
}

void TstMonitorTray::menuEntries()
{
    QFETCH(int, entry);
    QFETCH(bool, parked);
    QFETCH(QStringList, ran);
    QFETCH(bool, shownAfter);
    QFETCH(int, delayAfter);
    QFETCH(QString, delaySaveAfter);
    QFETCH(int, delaySeenByOptions);
    m_config->Delay = 250;
    m_delaySetByOptions = 300;
    if (parked) {
        park();
    } else {
        m_form->show();
        m_tray->csTray1->setVisible(true);
    }

    // mnuPar is indexed 0 to 9 with the separators counted, matching the entry column.
    m_tray->mnuPar[entry]->trigger();
    QCOMPARE(m_ran, ran);
    QCOMPARE(m_form->isVisible(), shownAfter);
    // After every entry, the form being visible and the tray being parked are expected to be
    // opposite.
    QCOMPARE(m_tray->isParkedInTray(), !shownAfter);
    QCOMPARE(m_config->Delay, delayAfter);
    QCOMPARE(m_delaySave->caption(), delaySaveAfter);
    QCOMPARE(m_delaySeenByOptions, delaySeenByOptions);
}

QTEST_MAIN(TstMonitorTray)
#include "tst_monitortray.moc"
