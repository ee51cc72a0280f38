/*
 * Builds the monitor's main window and runs its handlers. The constructor lays out the skinned
 * controls, wires the hover pictures, and ties the ping cycle and the tray to the window through
 * lambdas that read cConfig, bStop and the tray state at each call. Form_Load reads the settings
 * file, creates and loads cConfig, restarts the graph, fetches the public address and arms the
 * news and refresh timers. Form_Activate puts the stored address in txtIP and sends Enter, which
 * saves it and starts the cycle. Buttons and tray commands start companion programs or show other
 * forms, and Form_Unload saves the parameters once and ends the program.
 */
#include "Norvane/frmMain.h"

#include "common/Ini.h"
#include "common/NewBrowserWindow.h"
#include "common/ProgramFiles.h"
#include "common/SettingValue.h"
#include "Norvane/frmAbout.h"
#include "Norvane/Frminfo1.h"
#include "Norvane/Frminforaz.h"
#include "Norvane/FrmIP.h"
#include "Norvane/frmParams.h"
#include "Norvane/FrmUpload.h"
#include "Norvane/MainSkin.h"
#include "Norvane/mPing.h"
#include "platform/Files.h"
#include "platform/Hosts.h"
#include "platform/InetTransfer.h"
#include "platform/Process.h"
#include "ui/Events.h"
#include "ui/Fonts.h"
#include "ui/FormRegistry.h"
#include "ui/Image.h"
#include "ui/Keys.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/PictureBox.h"
#include "ui/Skin.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace
{

// "Beta <minor> build <revision>" of the program's version.
QString versionCaption()
{
    // The version text is split on dots, and a missing part falls back to "0". For example
    // "0.11.3" gives "Beta 11 build 3", while "1.05" gives "Beta 5 build 0", because toInt drops
    // the leading zero and the revision is absent.
    const QStringList parts = QString::fromLatin1(NORVANE_VERSION_TEXT).split(QLatin1Char('.'));
    const QString minor = parts.value(1, QStringLiteral("0"));
    const QString revision = parts.value(2, QStringLiteral("0"));
    return QStringLiteral("Beta %1 build %2").arg(minor.toInt()).arg(revision.toInt());
}

} // namespace

frmMain::frmMain(QWidget* parent) : ui::Form(parent)
{
    setCaption(QStringLiteral("Norvane"));
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setMinButton(true);
    setMaxButton(false);
    // The client area takes the skin's size, so the background picture fills it exactly.
    setClientSize(mainSkin().size.width(), mainSkin().size.height());
    setStartPosition(ui::StartPosition::CenterScreen);
    setBackColor(QColor(236, 236, 236));
    setFont(ui::defaultFont());
    // With key preview on, Form_KeyPress sees keys typed while other controls have the focus,
    // which is how such typing reaches txtIP.
    setKeyPreview(true);
    // The hover wiring uses the buttons and pictures made here, so it must come after them.
    buildControls();
    wireHover();

    // The cycle and the tray read the parameters at each use: the options change them in place.
    cycle.pingHost = [](qint32 size, qint32 ttl) { return mPing::PingHost(size, ttl); };
    // The three labels are the current, minimum and maximum values. The delay is nullopt while
    // cConfig does not exist, before the load and after the unload.
    cycle.attach(
        {vping2, vpingmin, vpingmax}, graph,
        [this] { return cConfig ? std::optional<qint32>(cConfig->Delay) : std::nullopt; },
        [this] { return isParkedInTray(); });
    // The tray gets callbacks rather than copies, so it always sees the live cConfig pointer, the
    // pause flag and the window's commands.
    tray.build({.form = this,
                .DelaySave = DelaySave,
                .current = vping2,
                .config = [this] { return cConfig.get(); },
                .paused = [this] { return bStop; },
                .startCompanion = [this](const QString& fileName) { startCompanion(fileName); },
                .copyPublicAddress = [this] { copyPublicAddress(); },
                .openOptions = [this] { openOptions(); },
                .startUpdaterAndClose = [this] { startUpdaterAndClose(); },
                .openAbout = [this] { openAbout(); },
                .quitMonitor = [this] { quitMonitor(); }});
}

void frmMain::buildControls()
{
    const ui::SkinLayout& table = mainSkin();
    // The background image sits at the origin at the skin's size; wireHover also uses it as the
    // area that restores every button.
    Interface = new ui::Image(this, QRect(QPoint(0, 0), table.size), ui::skinPicture(table));
    Interface->setObjectName(QStringLiteral("Interface"));

    // Over the background picture, which must be there first.
    graph.build(this, mainGraphPlace(), [this]() -> std::optional<PingGraph::Scale> {
        if (!cConfig)
            return std::nullopt;
        return PingGraph::Scale{cConfig->NbPing, cConfig->tMin, cConfig->tMax};
    });
    // These aliases give the graph's own controls names on this window; they must be read after
    // graph.build has created them.
    pctTmp = graph.pctTmp;
    pctGraph = graph.pctGraph;
    lblMs[0] = graph.lblMs[0];
    lblMs[1] = graph.lblMs[1];
    // A click on the graph takes the focus off the address box, so typed keys go to txtIP's end.
    pctGraph->setFocusPolicy(Qt::StrongFocus);

    // This label shows the point count as "(NbPing)"; InitParams writes it.
    lblPing = new ui::Label(this, QRect(280, 314, 60, 16));
    lblPing->setObjectName(QStringLiteral("lblPing"));
    lblPing->setTransparent(true);

    // Each value label starts 4 px right of the given x on row 292 and is right-aligned. For
    // example, x = 128 gives a label spanning 132 to 197.
    auto valueLabel = [this](int x, const QString& name) {
        auto* l = new ui::Label(this, QRect(x + 4, 292, 66, 16));
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setTransparent(true);
        l->setBold(true);
        return l;
    };
    vping2 = valueLabel(128, QStringLiteral("vping2"));
    vpingmin = valueLabel(240, QStringLiteral("vpingmin"));
    vpingmax = valueLabel(352, QStringLiteral("vpingmax"));

    txtIP = new ui::TextBox(this, QRect(120, 338, 346, 18));
    txtIP->setObjectName(QStringLiteral("txtIP"));
    txtIP->setBorder(false);
    txtIP->setAlignment(Qt::AlignCenter);
    txtIP->setBold(true);
    txtIP->setForeColor(QColor(64, 64, 64));
    txtIP->setBackColor(Qt::white);
    // The prompt is the box's real text, not a placeholder. Keys typed while the box lacks the
    // focus are appended after it.
    txtIP->setText(QStringLiteral("Entrez une adresse (IP ou DNS)"));
    txtIP->setToolTip(
        QStringLiteral("Le ping peut être effectué sur une DNS ou directement sur une adresse IP"));
    // bIPFocus stops Form_KeyPress from appending a key a second time when the box itself has
    // already received it.
    connect(txtIP, &ui::TextBox::GotFocus, this, [this] { bIPFocus = true; });
    connect(txtIP, &ui::TextBox::LostFocus, this, [this] { bIPFocus = false; });

    IP = new ui::Label(this, QRect(244, 370, 184, 16), QStringLiteral("Adresse IP"));
    IP->setObjectName(QStringLiteral("IP"));
    IP->setTransparent(true);
    IP->setForeColor(QColor(255, 0, 0));
    IP->setBold(true);

    Version = new ui::Label(this, QRect(16, 394, 85, 14));
    Version->setObjectName(QStringLiteral("Version"));
    Version->setTransparent(true);
    Version->setForeColor(QColor(160, 160, 160));
    Version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Outside the client area: never seen.
    DelaySave = new ui::Label(this, QRect(0, 500, 60, 14));
    DelaySave->setObjectName(QStringLiteral("DelaySave"));
    DelaySave->hide();

    // Timer2 is a one-shot that starts disabled. Form_Load enables it, and its first tick, about 2
    // s later, starts the news viewer and turns the timer off again.
    Timer2 = new ui::Timer(this, 2000, false);
    connect(Timer2, &ui::Timer::Tick, this, [this] {
        startCompanion(programFiles::NewsViewer.toString());
        Timer2->setEnabled(false);
    });
    // Timer3 refetches the public address every 50 s. Form_Load enables it only when the address
    // is not fixed.
    Timer3 = new ui::Timer(this, 50000, false);
    connect(Timer3, &ui::Timer::Tick, this, [this] { queryPublicAddress(); });

    Inet1 = new platform::InetTransfer(this);

    // Each entry names the member to fill, the skin name, the tool tip and the handler. A null
    // handler means the button is wired further down with a lambda that passes a file name.
    struct ButtonDef {
        ui::ImageButton** slot;
        const char* name;
        QString tip;
        void (frmMain::*command)();
    };
    const ButtonDef defs[] = {
        {&About, "About", QStringLiteral("A propos"), &frmMain::openAbout},
        {&Options, "Options", QStringLiteral("Accéder aux Options"), &frmMain::openOptions},
        {&News, "News", QStringLiteral("Accéder aux News"), nullptr},
        {&Download, "Download", QStringLiteral("Test de débit descendant"), nullptr},
        {&Upload, "Upload", QStringLiteral("Test de débit remontant"), &frmMain::showUploadNotice},
        {&Palloxs, "Palloxs", QStringLiteral("Palloxs"), nullptr},
        {&Raz, "Raz", QStringLiteral("Remise A Zéro"), &frmMain::resetMinMax},
        {&Quit, "Quit", QStringLiteral("Quitter Norvane"), &frmMain::quitMonitor},
        {&Playping, "Playping", QStringLiteral("Relancer le test Ping"), &frmMain::resumePing},
        {&Stopping, "Stopping", QStringLiteral("Stopper le test Ping"), &frmMain::stopPing},
        {&Website, "Website", QStringLiteral("Accéder au site de Norvane"), &frmMain::openWebSite},
        {&Update, "Update", QStringLiteral("Mettre à jour Norvane"), &frmMain::updateWithNotice},
        {&ImgcopyIP, "ImgcopyIP", QStringLiteral("Copier l'adresse IP dans le presse papier"),
         &frmMain::copyPublicAddress},
    };
    for (const ButtonDef& d : defs) {
        const QString name = QString::fromLatin1(d.name);
        // The button is placed over the skin picture by its name, so the name must match an entry
        // of the skin table.
        ui::ImageButton* b = ui::buttonOver(this, table, name, d.tip);
        *d.slot = b;
        if (d.command)
            connect(b, &ui::ImageButton::Click, this, d.command);
    }
    connect(News, &ui::ImageButton::Click, this,
            [this] { startCompanion(programFiles::NewsViewer.toString()); });
    connect(Download, &ui::ImageButton::Click, this,
            [this] { startCompanion(programFiles::DownloadTest.toString()); });
    connect(Palloxs, &ui::ImageButton::Click, this,
            [this] { startCompanion(programFiles::ConnectionList.toString()); });

    // Only these eight buttons have normal and highlighted pictures. Playping, Stopping, Website,
    // Update and ImgcopyIP have none and take no part in the hover wiring.
    Aboutmouse = ui::buttonPictures(table, QStringLiteral("About"));
    Optionsmouse = ui::buttonPictures(table, QStringLiteral("Options"));
    Newsmouse = ui::buttonPictures(table, QStringLiteral("News"));
    Dlmouse = ui::buttonPictures(table, QStringLiteral("Download"));
    Upmouse = ui::buttonPictures(table, QStringLiteral("Upload"));
    Netmouse = ui::buttonPictures(table, QStringLiteral("Palloxs"));
    Razmouse = ui::buttonPictures(table, QStringLiteral("Raz"));
    Quitmouse = ui::buttonPictures(table, QStringLiteral("Quit"));
}

void frmMain::wireHover()
{
    // Each button restores exactly its neighbours; the background restores them all.
    ui::wireHoverPictures({
        {Download, {{Download, Dlmouse, 1}, {Upload, Upmouse, 0}}},
        {Upload, {{Download, Dlmouse, 0}, {Upload, Upmouse, 1}, {Palloxs, Netmouse, 0}}},
        {Palloxs, {{Upload, Upmouse, 0}, {Palloxs, Netmouse, 1}, {Raz, Razmouse, 0}}},
        {Raz, {{Palloxs, Netmouse, 0}, {Raz, Razmouse, 1}, {Quit, Quitmouse, 0}}},
        {Quit, {{Raz, Razmouse, 0}, {Quit, Quitmouse, 1}}},
        {Options, {{Options, Optionsmouse, 1}, {News, Newsmouse, 0}}},
        {News, {{News, Newsmouse, 1}, {Options, Optionsmouse, 0}}},
        {About, {{About, Aboutmouse, 1}}},
        {Interface,
         {{Download, Dlmouse, 0},
          {Upload, Upmouse, 0},
          {Palloxs, Netmouse, 0},
          {Raz, Razmouse, 0},
          {Quit, Quitmouse, 0},
          {Options, Optionsmouse, 0},
          {News, Newsmouse, 0},
          {About, Aboutmouse, 0}}},
    });
}

QString frmMain::unavailableAddressText()
{
    return QStringLiteral("Adresse IP indisponible");
}

// ---- Load, activation, keys ----

void frmMain::Form_Initialize()
{
    // The common controls need no start here.
}

void frmMain::Form_Load()
{
    // IniFichier must select the program's settings file before any IniLit reads from it.
    IniFichier(ProgramIniPath());
    // The news viewer starts at load only when both the general and the news startup keys read 1.
    const bool newsAtStart =
        settingIsOne(IniLit(settings::General::Startup)) && settingIsOne(IniLit(settings::News::Startup));
    if (newsAtStart)
        Timer2->setEnabled(true);

    // cConfig must exist before LoadPictures and InitParams, because InitParams returns early
    // without it and the graph's scale callback reads it.
    cConfig = std::make_unique<ccConfig>(platform::programFolder());
    cConfig->LoadParams();

    LoadPictures();
    InitParams();

    Version->setCaption(versionCaption());

    // The first fetch waits for the transfer before the tray icon appears.
    queryPublicAddress();

    // A fixed address needs no refresh; a value that is not a number counts as not fixed.
    const qint32 ipFix = settingIntOr(IniLit(settings::General::IPfix), 0);
    Timer3->setEnabled(ipFix == 0);

    csTray1->setVisible(true);
}

void frmMain::Form_Activate()
{
    // A stored address is placed in the box and followed by a simulated Enter, which writes it
    // back and starts PingLoop. An empty address leaves the box and the cycle alone.
    IniFichier(ProgramIniPath());
    const QString address = IniLit(settings::Ping::Adresse);
    if (!address.isEmpty()) {
        txtIP->setText(address);
        int key = ui::key::Enter;
        Form_KeyPress(key);
    }
}

void frmMain::Form_KeyPress(int& keyAscii)
{
    // Any key pauses a running cycle. Enter then clears the flag again before saving the address,
    // setting the target and calling PingLoop.
    if (bRunning)
        bStop = true;
    if (keyAscii == ui::key::Enter) {
        bStop = false;
        IniFichier(ProgramIniPath());
        IniEcrit(settings::Ping::Adresse, txtIP->text());
        mPing::SetPingTarget(txtIP->text());
        cycle.PingLoop();
    } else if (!bIPFocus && keyAscii > 0) {
        const char32_t ch = static_cast<char32_t>(keyAscii);
        txtIP->setText(txtIP->text() + QString::fromUcs4(&ch, 1));
    }
}

// ---- Graph ----

void frmMain::InitParams()
{
    // Before the load or after the unload there is no config, so the scale and the label are left
    // as they are.
    if (!cConfig)
        return;
    graph.InitParams();
    // For example, NbPing = 100 shows "(100)".
    lblPing->setCaption(QStringLiteral("(%1)").arg(cConfig->NbPing));
}

void frmMain::LoadPictures()
{
    graph.LoadPictures();
}

// ---- Public address ----

void frmMain::queryPublicAddress()
{
    // ok stays false unless OpenURL reports success, in which case the page's reply becomes IP's
    // caption verbatim.
    bool ok = false;
    QString text;
    {
        ui::NestedLoopGuard guard; // the transfer waits in an event loop of its own
        text = Inet1->OpenURL(
            QStringLiteral("http://") + platform::siteHost() + QStringLiteral("/ip_check.php"), &ok);
    }
    IP->setCaption(ok ? text : unavailableAddressText());
    // CLOSE is sent only after the transfer has stopped running.
    ui::waitUntil([this] { return !Inet1->StillExecuting(); });
    Inet1->Execute(QString(), QStringLiteral("CLOSE"));
}

// ---- Commands ----

bool frmMain::startCompanion(const QString& fileName)
{
    // The program runs from the program folder, which is also its working directory. A nonzero
    // result from startProgram counts as started, and zero as a failure.
    const QString folder = platform::programFolder();
    const QString path = platform::joinPath(folder, fileName);
    if (platform::startProgram(path, {}, folder) != 0)
        return true;
    ui::msgBox(QStringLiteral(
                   "Impossible de lancer le programme « %1 » : le fichier est absent ou inutilisable.\n%2")
                   .arg(fileName, path),
               ui::mb::Exclamation);
    return false;
}

void frmMain::startUpdaterAndClose()
{
    // Without an updater running, closing would only leave the user with nothing.
    if (startCompanion(programFiles::Updater.toString()))
        unload();
}

void frmMain::updateWithNotice()
{
    // When the update help key reads 1, the notice form is shown first and the updater starts only
    // once the notice is accepted.
    if (settingIsOne(IniLit(settings::Update::Help))) {
        Frminfo1* notice = ui::form<Frminfo1>();
        // One tie, however often the notice is asked for while it is open. An updater that
        // cannot start is named in a message box and the monitor goes on.
        disconnect(notice, &Frminfo1::accepted, this, nullptr);
        connect(notice, &Frminfo1::accepted, this, [this] {
            // If the main window was unloaded while the notice was open, acceptance starts
            // nothing.
            if (isFormLoaded())
                startUpdaterAndClose();
        });
        notice->setTopmost(true);
        notice->show();
        return;
    }
    // With the help off, the updater starts at once.
    startUpdaterAndClose();
}

void frmMain::showUploadNotice()
{
    ui::form<FrmUpload>()->show();
}

void frmMain::openWebSite()
{
    LaunchBrowser(QStringLiteral("http://") + platform::siteHost());
}

void frmMain::openAbout()
{
    frmAbout* about = ui::form<frmAbout>();
    about->setTopmost(true);
    about->show();
}

frmParams* frmMain::optionsDialog()
{
    // A dialog that is still loaded is reused, so its tie and its connections are not made twice.
    if (ui::isLoaded<frmParams>())
        return ui::form<frmParams>();
    frmParams::Ties ties;
    // The QPointer makes the dialog see a null config once this window is destroyed, instead of
    // reading through a dangling pointer.
    ties.config = [main = QPointer<frmMain>(this)] { return main ? main->cConfig.get() : nullptr; };
    // The owner is where Form_Load centres the dialog while this window is visible.
    ties.owner = this;
    auto* options = new frmParams(std::move(ties));
    // The scale from the new parameters, then a clean graph.
    connect(options, &frmParams::paramsSaved, this, [this] {
        if (!isFormLoaded())
            return;
        InitParams();
        LoadPictures();
    });
    return ui::adoptForm(options);
}

void frmMain::openOptions()
{
    frmParams* options = optionsDialog();
    options->setTopmost(true);
    // The dialog opens modally above the monitor.
    options->show(ui::ShowMode::Modal);
}

void frmMain::copyPublicAddress()
{
    // No clipboard (or one another program holds): nothing is copied, nothing is said.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // The caption is copied as shown, so when the fetch failed the unavailable text is what
        // gets copied. FrmIP opens either way.
        clipboard->clear();
        clipboard->setText(IP->caption());
    }
    ui::form<FrmIP>()->show();
}

void frmMain::resetMinMax()
{
    // The minimum and maximum are reset in the cycle before the Frminforaz notice is shown.
    cycle.resetMinMax();
    ui::form<Frminforaz>()->show();
}

void frmMain::stopPing()
{
    cycle.stop();
}

void frmMain::resumePing()
{
    cycle.resume();
}

void frmMain::quitMonitor()
{
    unload();
}

// ---- Quit sequence ----

void frmMain::Form_Unload(int& cancel)
{
    Q_UNUSED(cancel); // never refused
    // m_unloaded makes a second pass return at once, so the parameters are saved and the program
    // ended only once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Setting bStop pauses the cycle before the config it reads is destroyed.
    bStop = true;
    if (cConfig) {
        // While the window is parked in the tray, cConfig holds the tray's short delay. Taking the
        // user's delay back first means SaveParams stores the user's value.
        if (isParkedInTray())
            tray.takeBackDelay();
        cConfig->SaveParams();
        // After the reset, the config callbacks of the cycle, graph, tray and options dialog all
        // yield nothing.
        cConfig.reset();
    }
    ui::unloadForm<frmAbout>();
    ui::endProgram(0);
}
