/*
 * Clicks the main window's image buttons at fixed client points and checks what each one does. The
 * actions covered are companion programs written into the test folder as shell scripts, notices
 * and dialogs, the updater with the quit sequence, the browser, the clipboard copy, the tray menu
 * and the hover pictures. init gives each test fresh surroundings and a MessageBoxSeam, whose
 * count and records show the message boxes the window raised. Scripts write a ".started" file
 * beside themselves, which tests wait for with QTRY since the program runs on its own. cleanup
 * unloads every other loaded form, then destroys the window, the seam and the surroundings.
 */
#include "MonitorTestKit.h"
#include "Norvane/frmAbout.h"
#include "Norvane/Frminfo1.h"
#include "Norvane/Frminforaz.h"
#include "Norvane/FrmIP.h"
#include "Norvane/frmMain.h"
#include "Norvane/frmParams.h"
#include "Norvane/FrmUpload.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/PictureBox.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"

#include <memory>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace Qt::StringLiterals;
using monitortest::EnvSetting;
using monitortest::ScriptedEchoes;

// The main window's buttons and timers, clicked at their places, and the quit sequence.
class TstFrmMainCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonsAtTheirPlaces_data();
    void buttonsAtTheirPlaces();
    void companionStarts_data();
    void companionStarts();
    void missingCompanionIsNamedAndTheMonitorGoesOn();
    void newsTimerStartsTheViewerOnce();
    void updateWithNotice_data();
    void updateWithNotice();
    void updaterThatCannotStartKeepsTheMonitor();
    void webSiteOpensTheSiteRoot();
    void copyPublicAddress();
    void resetMinMaxLeavesTheRest();
    void noticesOpenNotModal_data();
    void noticesOpenNotModal();
    void aboutOpensTopmostAndQuitClosesIt();
    void optionsOpenTopmostAndModal();
    void quitSavesTheUsersParameters_data();
    void quitSavesTheUsersParameters();
    void trayMenuEntries_data();
    void trayMenuEntries();
    void minimiseWithNoNotificationAreaKeepsTheWindow();
    void hover_data();
    void hover();

private:
    void loadWindow();
    void clickAt(const QPoint& clientPoint);
    void moveTo(const QPoint& clientPoint);
    QString writeScript(const QString& fileName);
    int pictureState(ui::ImageButton* button, const ui::PictureArray& pictures) const;

    std::unique_ptr<monitortest::Surroundings> m_env;
    // Holds the boxes the window raised during the test; its count is expected to be 0 wherever no
    // box belongs.
    std::unique_ptr<ui::MessageBoxSeam> m_boxes;
    std::unique_ptr<frmMain> m_win;
};

static QString readText(const QString& path)
{
    QFile f(path);
    // Returns an empty string while the file can't be opened, so QTRY_COMPARE keeps retrying until
    // the script has written it; the text is read in the local 8-bit encoding and trimmed of
    // echo's newline.
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

static QPoint centre(int x, int y, int w, int h)
{
    // With integer halves: centre(16, 94, 85, 55) gives (58, 121).
    return QPoint(x + w / 2, y + h / 2);
}

void TstFrmMainCommands::init()
{
    m_env = std::make_unique<monitortest::Surroundings>();
    QVERIFY(m_env->folder.isValid());
    m_boxes = std::make_unique<ui::MessageBoxSeam>();
}

void TstFrmMainCommands::cleanup()
{
    // Forms opened during the test, such as notices or the About box, are unloaded before the
    // window is destroyed.
    for (ui::Form* f : ui::loadedForms())
        if (f != m_win.get())
            f->unload();
    m_win.reset();
    m_boxes.reset();
    m_env.reset();
}

void TstFrmMainCommands::loadWindow()
{
    m_win = std::make_unique<frmMain>();
    m_win->load();
    // A failed QVERIFY here returns only from loadWindow, and the calling test carries on.
    QVERIFY(m_win->isFormLoaded());
}

void TstFrmMainCommands::clickAt(const QPoint& clientPoint)
{
    // childAt finds the topmost child under the point, so the click lands on whatever covers it,
    // as a user's would; the point is then mapped into that child's coordinates.
    QWidget* target = m_win->childAt(clientPoint);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(m_win.get(), clientPoint));
}

void TstFrmMainCommands::moveTo(const QPoint& clientPoint)
{
    // Lets the window handle the move before the pictures are read.
    QTest::mouseMove(m_win.get(), clientPoint);
    QCoreApplication::processEvents();
}

// A program file that notes how it was started: the number of its arguments and its folder.
QString TstFrmMainCommands::writeScript(const QString& fileName)
{
    const QString path = m_env->folder.filePath(fileName);
    // $# is the argument count and $(pwd) the working folder; both go to "<script>.started", the
    // path returned.
    m_env->folder.writeFile(fileName, "#!/bin/sh\necho \"$# $(pwd)\" > \"$0.started\"\n");
    // Adds execute permission so the window can start the file as a program.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    return path + QStringLiteral(".started");
}

// -1: no picture of its own; 0: normal; 1: highlighted.
int TstFrmMainCommands::pictureState(ui::ImageButton* button, const ui::PictureArray& pictures) const
{
    const QPixmap& shown = button->picture();
    if (shown.isNull())
        return -1;
    // Pixmaps are compared by cache key, so only the array's own pixmaps count as a match, and any
    // other picture gives -2.
    if (shown.cacheKey() == pictures[1].cacheKey())
        return 1;
    return shown.cacheKey() == pictures[0].cacheKey() ? 0 : -2;
}

void TstFrmMainCommands::buttonsAtTheirPlaces_data()
{
    // Each row gives the object name, the geometry expected in client coordinates and the tooltip.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("tip");
    QTest::newRow("About") << "About" << QRect(23, 4, 62, 61) << "A propos";
    QTest::newRow("Options") << "Options" << QRect(342, 41, 72, 20) << "Accéder aux Options";
    QTest::newRow("News") << "News" << QRect(415, 41, 66, 20) << "Accéder aux News";
    QTest::newRow("Download") << "Download" << QRect(16, 94, 85, 55) << "Test de débit descendant";
    QTest::newRow("Upload") << "Upload" << QRect(16, 148, 85, 54) << "Test de débit remontant";
    QTest::newRow("Palloxs") << "Palloxs" << QRect(16, 202, 85, 54) << "Palloxs";
    QTest::newRow("Raz") << "Raz" << QRect(16, 256, 85, 56) << "Remise A Zéro";
    QTest::newRow("Quit") << "Quit" << QRect(16, 310, 85, 54) << "Quitter Norvane";
    QTest::newRow("Playping") << "Playping" << QRect(128, 245, 65, 20) << "Relancer le test Ping";
    QTest::newRow("Stopping") << "Stopping" << QRect(200, 245, 44, 20) << "Stopper le test Ping";
    QTest::newRow("Website") << "Website" << QRect(336, 245, 65, 20) << "Accéder au site de Norvane";
    QTest::newRow("Update") << "Update" << QRect(400, 245, 65, 20) << "Mettre à jour Norvane";
    QTest::newRow("ImgcopyIP") << "ImgcopyIP" << QRect(440, 361, 33, 33)
                               << "Copier l'adresse IP dans le presse papier";
}

void TstFrmMainCommands::buttonsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, tip);
    loadWindow();
    auto* button = m_win->findChild<ui::ImageButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->geometry(), place);
    QCOMPARE(button->toolTip(), tip);
    QVERIFY(button->picture().isNull()); // the painted skin shows through
    // The button must be the child found at its own centre, so no other widget covers it.
    QCOMPARE(m_win->childAt(place.center()), button);
}

void TstFrmMainCommands::companionStarts_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("file");
    // The click points are the centres of the Download, Palloxs and News places from the rows
    // above.
    QTest::newRow("download test") << centre(16, 94, 85, 55) << "kestrim.exe";
    QTest::newRow("connection list") << centre(16, 202, 85, 54) << "pallox.exe";
    QTest::newRow("news viewer") << centre(415, 41, 66, 20) << "ombrel.exe";
}

void TstFrmMainCommands::companionStarts()
{
    QFETCH(QPoint, place);
    QFETCH(QString, file);
    const QString marker = writeScript(file);
    loadWindow();
    clickAt(place);
    // "0 <folder>" means the program was started with no arguments from the test folder.
    QTRY_COMPARE(readText(marker), QStringLiteral("0 ") + m_env->folder.path());
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(m_win->isFormLoaded());
}

void TstFrmMainCommands::missingCompanionIsNamedAndTheMonitorGoesOn()
{
    loadWindow();
    // The Palloxs file exists but isn't runnable, and the Download file isn't written at all; each
    // click must raise a box naming its file.
    m_env->folder.writeFile(QStringLiteral("pallox.exe"), "not a program"); // present, not runnable
    clickAt(centre(16, 94, 85, 55));                                        // kestrim.exe is missing
    clickAt(centre(16, 202, 85, 54));
    QCOMPARE(m_boxes->count(), 2);
    QVERIFY(m_boxes->records()[0].text.contains(QStringLiteral("kestrim.exe")));
    QVERIFY(m_boxes->records()[1].text.contains(QStringLiteral("pallox.exe")));
    QCOMPARE(m_boxes->records()[0].title, QString()); // the program's title
    // Only the icon bits of the style are compared.
    QCOMPARE(m_boxes->records()[0].style & ui::mb::IconMask, ui::mb::Exclamation);
    QVERIFY(m_win->isFormLoaded());
    // cConfig is still there, so the monitor wasn't shut down.
    QVERIFY(m_win->cConfig);
}

void TstFrmMainCommands::newsTimerStartsTheViewerOnce()
{
    const QString marker = writeScript(QStringLiteral("ombrel.exe"));
    loadWindow();
    // Enabled by hand so the test doesn't depend on the INI settings; one Tick disables the timer
    // and starts the viewer, so it runs only once.
    m_win->Timer2->setEnabled(true);
    emit m_win->Timer2->Tick();
    QVERIFY(!m_win->Timer2->isEnabled());
    QTRY_VERIFY(QFile::exists(marker));
}

void TstFrmMainCommands::updateWithNotice_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<bool>("starts");
    // Only Help = 1 shows the notice and keeps the monitor; any other number, a missing value or
    // text goes straight to the updater.
    QTest::newRow("notice first") << "1" << false;
    QTest::newRow("no notice") << "0" << true;
    QTest::newRow("other number") << "2" << true;
    QTest::newRow("missing") << "" << true;
    QTest::newRow("not a number") << "oui" << true;
}

void TstFrmMainCommands::updateWithNotice()
{
    QFETCH(QString, help);
    QFETCH(bool, starts);
    // Found without regard to case, as the shipped name differs.
    const QString marker = writeScript(QStringLiteral("update.exe"));
    m_env->setIni(QStringLiteral("Update"), QStringLiteral("Help"), help);
    loadWindow();
    m_win->cConfig->tMax = 321;
    clickAt(centre(400, 245, 65, 20));
    if (starts) {
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(!m_win->isFormLoaded()); // the quit sequence ran
        QVERIFY(!m_win->cConfig);
        // Four bytes from offset 4 of the parameter file written on quit, compared as raw bytes.
        QCOMPARE(m_env->folder.readFile(QStringLiteral("pc.dat")).mid(4, 4),
                 QByteArray("\x41\x01\x00\x00", 4));
    } else {
        QVERIFY(m_win->isFormLoaded());
        QVERIFY(!QFile::exists(marker));
    }
    QCOMPARE(m_boxes->count(), 0);
}

void TstFrmMainCommands::updaterThatCannotStartKeepsTheMonitor()
{
    // Help 0 goes straight to the updater, but no updater file is written, so starting fails and a
    // box names Update.exe.
    m_env->setIni(QStringLiteral("Update"), QStringLiteral("Help"), QStringLiteral("0"));
    loadWindow();
    clickAt(centre(400, 245, 65, 20));
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->records()[0].text.contains(QStringLiteral("Update.exe")));
    QVERIFY(m_win->isFormLoaded());
}

void TstFrmMainCommands::webSiteOpensTheSiteRoot()
{
    // The browser is a script that notes the address it was given.
    const QString marker = writeScript(QStringLiteral("browser.sh"));
    // Replaces the script with one that records the argument count and the first argument,
    // separated by "|".
    m_env->folder.writeFile(QStringLiteral("browser.sh"), "#!/bin/sh\necho \"$#|$1\" > \"$0.started\"\n");
    EnvSetting browser("BROWSER", m_env->folder.filePath(QStringLiteral("browser.sh")));
    EnvSetting site("NORVANE_SITE_HOST", QStringLiteral("www.exemple.test"));
    loadWindow();
    clickAt(centre(336, 245, 65, 20));
    QTRY_COMPARE(readText(marker), QStringLiteral("1|http://www.exemple.test"));
    QCOMPARE(m_boxes->count(), 0);
}

void TstFrmMainCommands::copyPublicAddress()
{
    loadWindow();
    // The caption is copied exactly as shown, blanks and newline included, and the unavailable
    // text is copied too; the clipboard is set to "avant" first so that a copy that never happened
    // would show.
    for (const QString& shown : {QStringLiteral(" 203.0.113.9\n"), frmMain::unavailableAddressText()}) {
        m_win->IP->setCaption(shown);
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        clickAt(centre(440, 361, 33, 33));
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);
    }
}

void TstFrmMainCommands::resetMinMaxLeavesTheRest()
{
    loadWindow();
    ScriptedEchoes echoes;
    // Two echoes, 40 then 20; the script stops the cycle after the second.
    echoes.results = {QStringLiteral("40 ms"), QStringLiteral("20 ms")};
    echoes.attach(*m_win);
    m_win->cConfig->Delay = 0;
    m_win->bStop = true;
    m_win->resumePing();
    // The graph's picture before the reset, to show that the reset leaves it unchanged.
    const QImage graph = m_win->pctGraph->grab().toImage();
    clickAt(centre(16, 256, 85, 56));
    // Min and max go back to 999 and 0, while the last echo of 20 and both points stay.
    QCOMPARE(m_win->vpingmin->caption(), QStringLiteral("999"));
    QCOMPARE(m_win->vpingmax->caption(), QStringLiteral("0"));
    QCOMPARE(m_win->vping2->caption(), QStringLiteral("20"));
    QCOMPARE(m_win->graph.PointCount, 2);
    QCOMPARE(m_win->pctGraph->grab().toImage(), graph);
    QVERIFY(m_win->bStop);
}

// The loaded window of that class, if any.
static ui::Form* loadedForm(const char* className)
{
    // Matches by the meta-object's class name and returns the first loaded form of that class.
    for (ui::Form* f : ui::loadedForms())
        if (qstrcmp(f->metaObject()->className(), className) == 0)
            return f;
    return nullptr;
}

void TstFrmMainCommands::noticesOpenNotModal_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("topmost");
    QTest::newRow("upload") << centre(16, 148, 85, 54) << "FrmUpload" << true;
    QTest::newRow("address copied") << centre(440, 361, 33, 33) << "FrmIP" << false;
    QTest::newRow("minimum and maximum reset") << centre(16, 256, 85, 56) << "Frminforaz" << false;
    QTest::newRow("update notice") << centre(400, 245, 65, 20) << "Frminfo1" << true;
}

void TstFrmMainCommands::noticesOpenNotModal()
{
    QFETCH(QPoint, place);
    QFETCH(QString, notice);
    QFETCH(bool, topmost);
    // Help = 1, so the Update click opens the notice rather than the updater.
    m_env->setIni(QStringLiteral("Update"), QStringLiteral("Help"), QStringLiteral("1"));
    loadWindow();
    m_win->show();
    clickAt(place); // returns at once: not modal
    // Converted to Latin-1 to match the meta-object's class name.
    ui::Form* shown = loadedForm(notice.toLatin1().constData());
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QVERIFY(!shown->isShownModal());
    // The upload and update notices stay on top; the copy and reset notices don't.
    QCOMPARE(shown->isTopmost(), topmost);
    QVERIFY(m_win->isFormLoaded());
}

void TstFrmMainCommands::aboutOpensTopmostAndQuitClosesIt()
{
    loadWindow();
    m_win->show();
    clickAt(centre(23, 4, 62, 61));
    QVERIFY(ui::isLoaded<frmAbout>());
    frmAbout* about = ui::form<frmAbout>();
    QVERIFY(about->isVisible());
    QVERIFY(about->isTopmost());
    QVERIFY(!about->isShownModal());
    // A second click keeps the one box.
    clickAt(centre(23, 4, 62, 61));
    QCOMPARE(ui::form<frmAbout>(), about);
    // Quit unloads the open About box along with the window.
    clickAt(centre(16, 310, 85, 54));
    QVERIFY(!ui::isLoaded<frmAbout>());
    QVERIFY(!m_win->isFormLoaded());
}

void TstFrmMainCommands::optionsOpenTopmostAndModal()
{
    loadWindow();
    m_win->show();
    bool topmost = false;
    bool modal = false;
    // Options is modal and the click doesn't return until it closes, so this timer, firing 50 ms
    // in, reads the dialog's state and cancels it; if the dialog never loads, both flags stay
    // false and the test fails.
    QTimer::singleShot(50, this, [&] {
        if (ui::isLoaded<frmParams>()) {
            frmParams* options = ui::form<frmParams>();
            topmost = options->isTopmost();
            modal = options->isShownModal() && options->isVisible();
            options->cmdCancel_Click();
        }
    });
    clickAt(centre(342, 41, 72, 20)); // returns when the dialog closes
    QVERIFY(topmost);
    QVERIFY(modal);
    // After Cancel the dialog is either unloaded or hidden.
    QVERIFY(!ui::isLoaded<frmParams>() || !ui::form<frmParams>()->isVisible());
    QVERIFY(m_win->isFormLoaded());
}

void TstFrmMainCommands::quitSavesTheUsersParameters_data()
{
    QTest::addColumn<bool>("parked");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("quit button") << false << false;
    QTest::newRow("close box") << false << true;
    QTest::newRow("parked in the tray") << true << false;
}

void TstFrmMainCommands::quitSavesTheUsersParameters()
{
    QFETCH(bool, parked);
    QFETCH(bool, closeBox);
    loadWindow();
    m_win->show();
    m_win->cConfig->tMin = 5;
    m_win->cConfig->tMax = 300;
    m_win->cConfig->NbPing = 150;
    m_win->cConfig->Delay = 250;
    if (parked) {
        // As the tray leaves it: the user's delay parked, the short one in use.
        m_win->DelaySave->setCaption(QStringLiteral("250"));
        m_win->cConfig->Delay = 10;
        // Parked by hand: the next test shows that minimising alone doesn't hide the window on the
        // offscreen platform.
        m_win->setWindowState(Qt::WindowMinimized);
        m_win->hide();
        QVERIFY(m_win->isParkedInTray());
        // Called directly, as the tray would call it.
        QMetaObject::invokeMethod(m_win.get(), &frmMain::quitMonitor);
    } else if (closeBox) {
        m_win->close();
    } else {
        clickAt(centre(16, 310, 85, 54));
    }
    QVERIFY(!m_win->isFormLoaded());
    QVERIFY(m_win->bStop);
    QVERIFY(!m_win->cConfig);
    const QByteArray pc = m_env->folder.readFile(QStringLiteral("pc.dat"));
    // All three rows expect the same 16 bytes, so the parked case must save the delay kept in
    // DelaySave, not the 10 in use.
    QVERIFY(pc.size() >= 74);
    QCOMPARE(pc.left(16), QByteArray("\x05\x00\x00\x00\x2c\x01\x00\x00\x96\x00\x00\x00\xfa\x00\x00\x00", 16));
}

void TstFrmMainCommands::trayMenuEntries_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("started"); // program file it starts, if any
    QTest::addColumn<bool>("ends");
    // The entry number indexes tray.mnuPar; Help is 1 in every row, so entry 6 ending the monitor
    // shows that it skips the notice.
    QTest::newRow("1 Pallox") << 1 << "pallox.exe" << false;
    QTest::newRow("2 Test Download") << 2 << "kestrim.exe" << false;
    QTest::newRow("3 IP > Presse Papier") << 3 << "" << false;
    QTest::newRow("6 Update, notice asked for") << 6 << "Update.exe" << true;
    QTest::newRow("7 A propos") << 7 << "" << false;
    QTest::newRow("9 Quitter") << 9 << "" << true;
}

void TstFrmMainCommands::trayMenuEntries()
{
    QFETCH(int, entry);
    QFETCH(QString, started);
    QFETCH(bool, ends);
    // A marker path only for entries that start a program.
    const QString marker = started.isEmpty() ? QString() : writeScript(started);
    m_env->setIni(QStringLiteral("Update"), QStringLiteral("Help"), QStringLiteral("1"));
    loadWindow();
    // A known caption and clipboard, so that only entry 3 shows a copy.
    m_win->IP->setCaption(QStringLiteral(" 198.51.100.7 "));
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    m_win->tray.mnuPar[entry]->trigger();
    if (!marker.isEmpty())
        QTRY_VERIFY(QFile::exists(marker));
    QCOMPARE(!m_win->isFormLoaded(), ends);
    // Entry 6 never reads the notice setting: no notice, straight to the updater.
    QVERIFY(!ui::isLoaded<Frminfo1>());
    QCOMPARE(QGuiApplication::clipboard()->text(),
             entry == 3 ? QStringLiteral(" 198.51.100.7 ") : QStringLiteral("avant"));
    QCOMPARE(ui::isLoaded<FrmIP>(), entry == 3);
    // About must be loaded and visible only for entry 7.
    QCOMPARE(ui::isLoaded<frmAbout>() && ui::form<frmAbout>()->isVisible(), entry == 7);
    QCOMPARE(m_boxes->count(), 0);
}

void TstFrmMainCommands::minimiseWithNoNotificationAreaKeepsTheWindow()
{
    QVERIFY(!ui::TrayIcon::areaAvailable()); // the offscreen platform has none
    loadWindow();
    m_win->show();
    m_win->cConfig->Delay = 250;
    // With no tray to park in, minimising keeps the window visible and leaves both the delay and
    // the empty DelaySave as they were.
    m_win->setWindowState(Qt::WindowMinimized);
    QVERIFY(m_win->isMinimized());
    QVERIFY(m_win->isVisible());
    QVERIFY(!m_win->isParkedInTray());
    QCOMPARE(m_win->cConfig->Delay, 250);
    QCOMPARE(m_win->DelaySave->caption(), QString());
}

void TstFrmMainCommands::hover_data()
{
    // Each step: where the pointer goes ("background", "graph" or a button; '+' in front when
    // the left button, pressed where the pointer was, is held), then after ':' the pictures
    // expected there, name=high|normal|none.
    QTest::addColumn<QStringList>("steps");

    // The five left-column buttons, from top to bottom.
    const QStringList column = {u"Download"_s, u"Upload"_s, u"Palloxs"_s, u"Raz"_s, u"Quit"_s};
    QStringList downTheColumn{u"background"_s};
    // One step per button, lighting that button and leaving the other four normal, for example
    // "Upload: Download=normal Upload=high Palloxs=normal Raz=normal Quit=normal".
    for (const QString& over : column) {
        QString step = over + u':';
        for (const QString& b : column)
            step += u' ' + b + (b == over ? u"=high"_s : u"=normal"_s);
        downTheColumn << step;
    }
    QTest::newRow("down the left column, one lit at a time") << downTheColumn;
    QTest::newRow("a fast move skipping a button keeps the first lit")
        << QStringList{u"Download"_s, u"Palloxs: Download=high Upload=normal Palloxs=high Raz=normal"_s,
                       u"graph: Download=high"_s, // straight onto the graph restores nothing
                       u"background: Download=normal Palloxs=normal"_s};
    QTest::newRow("pairs, and the background restores every button")
        << QStringList{u"Options: Options=high News=normal"_s, u"News: Options=normal News=high"_s,
                       u"About: About=high News=high"_s, // About restores nothing
                       u"background: About=normal News=normal Quit=normal"_s};
    QTest::newRow("buttons without pictures never change")
        << QStringList{u"Playping: Playping=none"_s, u"Stopping: Stopping=none"_s, u"Website: Website=none"_s,
                       u"Update: Update=none"_s, u"ImgcopyIP: ImgcopyIP=none"_s};
    // Released where the drag ended, over News: no click, so the modal options stay closed.
    QTest::newRow("a move with a button down changes nothing")
        << QStringList{u"Options"_s, u"+News: Options=high News=normal"_s};
}

void TstFrmMainCommands::hover()
{
    QFETCH(QStringList, steps);
    loadWindow();
    m_win->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    const QMap<QString, std::pair<ui::ImageButton*, const ui::PictureArray*>> buttons = {
        {u"Download"_s, {m_win->Download, &m_win->Dlmouse}},
        {u"Upload"_s, {m_win->Upload, &m_win->Upmouse}},
        {u"Palloxs"_s, {m_win->Palloxs, &m_win->Netmouse}},
        {u"Raz"_s, {m_win->Raz, &m_win->Razmouse}},
        {u"Quit"_s, {m_win->Quit, &m_win->Quitmouse}},
        {u"Options"_s, {m_win->Options, &m_win->Optionsmouse}},
        {u"News"_s, {m_win->News, &m_win->Newsmouse}},
        {u"About"_s, {m_win->About, &m_win->Aboutmouse}},
        {u"Playping"_s, {m_win->Playping, nullptr}},
        {u"Stopping"_s, {m_win->Stopping, nullptr}},
        {u"Website"_s, {m_win->Website, nullptr}},
        {u"Update"_s, {m_win->Update, nullptr}},
        {u"ImgcopyIP"_s, {m_win->ImgcopyIP, nullptr}},
    };
    // Each button of the left column touches or overlaps the next: the pointer going down
    // never crosses the background.
    const ui::ImageButton* column[] = {m_win->Download, m_win->Upload, m_win->Palloxs, m_win->Raz,
                                       m_win->Quit};
    // QRect's bottom() is the last row inside the rectangle, so bottom() + 1 is the first row
    // below it; the check allows touching or overlapping.
    for (int i = 0; i < 4; ++i)
        QVERIFY(column[i]->geometry().bottom() + 1 >= column[i + 1]->geometry().top());
    // Fixed client points for the background and the graph; buttons are reached at the centres of
    // their geometry.
    const auto placeOf = [&](const QString& target) {
        if (target == u"background"_s)
            return QPoint(300, 20);
        if (target == u"graph"_s)
            return QPoint(300, 150);
        return buttons.value(target).first->geometry().center();
    };
    const auto stateOf = [&](const QString& name) {
        const auto [button, pictures] = buttons.value(name);
        if (!pictures)
            return button->picture().isNull() ? u"none"_s : u"some"_s;
        return QStringList{u"none"_s, u"other"_s, u"normal"_s, u"high"_s}.at(pictureState(button, *pictures) +
                                                                             2);
    };

    // The button pressed by a "+" step; it is released at the end so no press stays held.
    ui::ImageButton* pressed = nullptr;
    QPoint at;
    for (const QString& step : steps) {
        const QString target = step.section(u':', 0, 0);
        if (target.startsWith(u'+')) {
            // Pressed where the pointer is, then a move over another button with it held.
            pressed = qobject_cast<ui::ImageButton*>(m_win->childAt(at));
            QVERIFY(pressed);
            QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFrom(m_win.get(), at));
            at = placeOf(target.mid(1));
            QWidget* over = m_win->childAt(at);
            // A move is sent straight to the widget under the new point, with the left button in
            // the buttons state, as a drag delivers it.
            QMouseEvent drag(QEvent::MouseMove, QPointF(over->mapFrom(m_win.get(), at)), QPointF(),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(over, &drag);
        } else {
            at = placeOf(target);
            moveTo(at);
        }
        // The expectations after ":", split on blanks; a step with no ":" checks nothing.
        const QStringList expected = step.section(u':', 1).split(u' ', Qt::SkipEmptyParts);
        for (const QString& e : expected) {
            const QString name = e.section(u'=', 0, 0);
            // Both sides carry the step and button names, so a failing QCOMPARE shows where it
            // happened.
            const QString seen = u"after "_s + target + u", "_s + name + u'=' + stateOf(name);
            QCOMPARE(seen, u"after "_s + target + u", "_s + e);
        }
    }
    // Released over the widget where the drag ended, which is not the pressed button, so no click
    // follows.
    if (pressed) {
        QWidget* over = m_win->childAt(at);
        QTest::mouseRelease(over, Qt::LeftButton, {}, over->mapFrom(m_win.get(), at));
    }
}

QTEST_MAIN(TstFrmMainCommands)
#include "tst_frmmain_commands.moc"
