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
#include "Norvane/mPing.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Hosts.h"
#include "platform/InetTransfer.h"
#include "platform/Process.h"
#include "ui/Bubble.h"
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

#include <algorithm>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace
{

const QSize kSize(488, 415);

// The number a value label shows. The cycle writes them as plain decimals, read back with
// every echo: those are read directly, anything else as a floating-point text.
double captionNumber(const QString& caption)
{
    const qsizetype n = caption.size();
    if (n == 0 || n > 9)
        return caption.toDouble();
    qint32 v = 0;
    for (const QChar c : caption) {
        if (c < u'0' || c > u'9')
            return caption.toDouble();
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

const QRect kGraphPlace(118, 74, 350, 161);

// What the minimum and maximum labels show from a start or a reset until the first echo:
// any value is below the one and not below the other.
const QString kMinimumAtStart = QStringLiteral("999");
const QString kMaximumAtStart = QStringLiteral("0");

// The wait between echoes while the window sits in the notification area; the user's own
// delay is parked in DelaySave meanwhile.
constexpr qint32 kTrayDelay = 10;

const QColor kPenValue(PingGraph::PenValue);
const QColor kPenZero(PingGraph::PenZero);
const QColor kPenFailed(PingGraph::PenFailed);

const ui::SkinLayout& mainSkin()
{
    static const ui::SkinLayout table = [] {
        ui::SkinLayout s;
        s.key = QStringLiteral("Norvane/frmMain");
        s.size = kSize;
        s.band = 0;
        s.outline = false;
        s.texts = {
            {QRect(96, 8, 240, 30), QStringLiteral("Norvane"), ui::skin::Band,
             Qt::AlignLeft | Qt::AlignVCenter, 18, true},
            {QRect(98, 38, 230, 16), QStringLiteral("Moniteur de connexion"), ui::skin::Caption,
             Qt::AlignLeft | Qt::AlignVCenter, 8.25, false},
            {QRect(128, 314, 150, 16), QStringLiteral("Nb de ping sur la page"), ui::skin::Caption,
             Qt::AlignLeft | Qt::AlignVCenter, 8.25, false},
            {QRect(200, 290, 24, 20), QStringLiteral("ms"), ui::skin::Caption, Qt::AlignCenter, 8.25, false},
            {QRect(312, 290, 24, 20), QStringLiteral("ms"), ui::skin::Caption, Qt::AlignCenter, 8.25, false},
            {QRect(424, 290, 24, 20), QStringLiteral("ms"), ui::skin::Caption, Qt::AlignCenter, 8.25, false},
            {QRect(118, 369, 120, 18), QStringLiteral("Votre adresse IP :"), ui::skin::Caption,
             Qt::AlignLeft | Qt::AlignVCenter, 8.25, true},
        };
        s.fields = {
            {kGraphPlace.adjusted(-2, -2, 2, 2), Qt::white, QString()},
            {QRect(128, 289, 96, 22), Qt::white, QStringLiteral("Ping")},
            {QRect(240, 289, 96, 22), Qt::white, QStringLiteral("Minimum")},
            {QRect(352, 289, 96, 22), Qt::white, QStringLiteral("Maximum")},
            {QRect(118, 336, 350, 22), Qt::white, QString()},
            {QRect(240, 367, 192, 22), Qt::white, QString()},
        };
        s.buttons = {
            {QStringLiteral("About"), QRect(23, 4, 62, 61), QString(), ui::Glyph::Logo},
            {QStringLiteral("Options"), QRect(342, 41, 72, 20), QStringLiteral("Options"),
             ui::Glyph::Options},
            {QStringLiteral("News"), QRect(415, 41, 66, 20), QStringLiteral("News"), ui::Glyph::News},
            {QStringLiteral("Download"), QRect(16, 94, 85, 55), QStringLiteral("Download"),
             ui::Glyph::Download},
            {QStringLiteral("Upload"), QRect(16, 148, 85, 54), QStringLiteral("Upload"), ui::Glyph::Upload},
            {QStringLiteral("Palloxs"), QRect(16, 202, 85, 54), QStringLiteral("Palloxs"),
             ui::Glyph::Network},
            {QStringLiteral("Raz"), QRect(16, 256, 85, 56), QStringLiteral("RAZ"), ui::Glyph::Reset},
            {QStringLiteral("Quit"), QRect(16, 310, 85, 54), QStringLiteral("Quitter"), ui::Glyph::Quit},
            {QStringLiteral("Playping"), QRect(128, 245, 65, 20), QStringLiteral("Relancer"),
             ui::Glyph::Play},
            {QStringLiteral("Stopping"), QRect(200, 245, 44, 20), QStringLiteral("Stop"), ui::Glyph::Stop},
            {QStringLiteral("Website"), QRect(336, 245, 65, 20), QStringLiteral("Site"), ui::Glyph::Globe},
            {QStringLiteral("Update"), QRect(400, 245, 65, 20), QStringLiteral("MAJ"), ui::Glyph::Update},
            {QStringLiteral("ImgcopyIP"), QRect(440, 361, 33, 33), QString(), ui::Glyph::Copy},
        };
        return s;
    }();
    return table;
}

// The monitor's icon, for its window and the notification area.
QIcon monitorIcon()
{
    QIcon icon;
    for (int side : {16, 32, 48, 128}) {
        QPixmap p(side, side);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal m = side / 16.0;
        ui::paintGlyph(painter, ui::Glyph::Logo, QRectF(m * 0.5, m * 0.5, side - m, side - m),
                       ui::skin::Glyph);
        painter.end();
        icon.addPixmap(p);
    }
    return icon;
}

// "Beta <minor> build <revision>" of the program's version.
QString versionCaption()
{
    const QStringList parts = QString::fromLatin1(NORVANE_VERSION_TEXT).split(QLatin1Char('.'));
    const QString minor = parts.value(1, QStringLiteral("0"));
    const QString revision = parts.value(2, QStringLiteral("0"));
    return QStringLiteral("Beta %1 build %2").arg(minor.toInt()).arg(revision.toInt());
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : ui::Form(parent), pingHost([](qint32 size, qint32 ttl) { return mPing::PingHost(size, ttl); })
{
    setCaption(QStringLiteral("Norvane"));
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setMinButton(true);
    setMaxButton(false);
    setClientSize(kSize.width(), kSize.height());
    setStartPosition(ui::StartPosition::CenterScreen);
    setBackColor(QColor(236, 236, 236));
    setFont(ui::defaultFont());
    setKeyPreview(true);
    buildControls();
    wireHover();
    buildTray();
}

void frmMain::buildControls()
{
    const ui::SkinLayout& table = mainSkin();
    Interface = new ui::Image(this, QRect(QPoint(0, 0), table.size), ui::skinPicture(table));
    Interface->setObjectName(QStringLiteral("Interface"));

    // Over the background picture, which must be there first.
    graph.build(this, kGraphPlace, [this]() -> std::optional<PingGraph::Scale> {
        if (!cConfig)
            return std::nullopt;
        return PingGraph::Scale{cConfig->NbPing, cConfig->tMin, cConfig->tMax};
    });
    pctTmp = graph.pctTmp;
    pctGraph = graph.pctGraph;
    lblMs[0] = graph.lblMs[0];
    lblMs[1] = graph.lblMs[1];
    // A click on the graph takes the focus off the address box, so typed keys go to txtIP's end.
    pctGraph->setFocusPolicy(Qt::StrongFocus);

    lblPing = new ui::Label(this, QRect(280, 314, 60, 16));
    lblPing->setObjectName(QStringLiteral("lblPing"));
    lblPing->setTransparent(true);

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
    txtIP->setText(QStringLiteral("Entrez une adresse (IP ou DNS)"));
    txtIP->setToolTip(
        QStringLiteral("Le ping peut être effectué sur une DNS ou directement sur une adresse IP"));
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

    Timer2 = new ui::Timer(this, 2000, false);
    connect(Timer2, &ui::Timer::Tick, this, [this] {
        startCompanion(programFiles::NewsViewer.toString());
        Timer2->setEnabled(false);
    });
    Timer3 = new ui::Timer(this, 50000, false);
    connect(Timer3, &ui::Timer::Tick, this, [this] { queryPublicAddress(); });

    Inet1 = new platform::InetTransfer(this);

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

bool frmMain::isParkedInTray() const
{
    return csTray1->isVisible() && isMinimized() && isHidden();
}

// ---- Load, activation, keys ----

void frmMain::Form_Initialize()
{
    // The common controls need no start here.
}

void frmMain::Form_Load()
{
    IniFichier(ProgramIniPath());
    const bool newsAtStart =
        settingIsOne(IniLit(settings::General::Startup)) && settingIsOne(IniLit(settings::News::Startup));
    if (newsAtStart)
        Timer2->setEnabled(true);

    cConfig = std::make_unique<ccConfig>(platform::programFolder());
    cConfig->LoadParams();

    LoadPictures();
    InitParams();

    Version->setCaption(versionCaption());

    queryPublicAddress();

    // A fixed address needs no refresh; a value that is not a number counts as not fixed.
    const qint32 ipFix = settingIntOr(IniLit(settings::General::IPfix), 0);
    Timer3->setEnabled(ipFix == 0);

    csTray1->setVisible(true);
}

void frmMain::Form_Activate()
{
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
    if (bRunning)
        bStop = true;
    if (keyAscii == ui::key::Enter) {
        bStop = false;
        IniFichier(ProgramIniPath());
        IniEcrit(settings::Ping::Adresse, txtIP->text());
        mPing::SetPingTarget(txtIP->text());
        PingLoop();
    } else if (!bIPFocus && keyAscii > 0) {
        const char32_t ch = static_cast<char32_t>(keyAscii);
        txtIP->setText(txtIP->text() + QString::fromUcs4(&ch, 1));
    }
}

// ---- Ping cycle and graph ----

void frmMain::PingLoop()
{
    // A start from inside the wait of a running cycle (an activation, Enter, Resume) restarts
    // that cycle instead of nesting a new one in it: nested cycles would pile up on the stack.
    if (bRunning) {
        m_restartCycle = true;
        return;
    }
    bRunning = true;
    // Windows closed while the cycle runs are released in its wait, not when it ends.
    const ui::ReleaseScope releaseClosedWindows;
    do {
        m_restartCycle = false;
        vpingmin->setCaption(kMinimumAtStart);
        vpingmax->setCaption(kMaximumAtStart);
        runPasses();
    } while (m_restartCycle && !bStop && cConfig);
    m_restartCycle = false;
    bRunning = false;
}

void frmMain::runPasses()
{
    while (!bStop && !m_restartCycle && cConfig) {
        const QString result = pingHost(mPing::kCycleEchoSize, mPing::kCycleEchoTtl);
        qint32 v = 0;
        QColor pen = kPenFailed;
        if (result.contains(QLatin1String("ms"))) {
            v = result.left(result.size() - 3).trimmed().toInt();
            vping2->setCaption(QString::number(v));
            if (captionNumber(vpingmin->caption()) > v && v != 0)
                vpingmin->setCaption(QString::number(v));
            if (captionNumber(vpingmax->caption()) < v)
                vpingmax->setCaption(QString::number(v));
            pen = v != 0 ? kPenValue : kPenZero;
        }
        pctTmp->setPenColor(pen);
        pctGraph->setPenColor(pen);
        DrawPing(v);
        ++PointCount;

        // Tick differences, not ticks, are compared: the count passing 2^31 or wrapping at
        // 2^32 neither ends the wait early nor stalls it.
        const std::uint32_t start = platform::tickCount();
        const std::uint32_t deadline =
            start + static_cast<std::uint32_t>(std::max<qint32>(0, cConfig->Delay));
        for (;;) {
            const std::int32_t left =
                std::max<std::int32_t>(0, static_cast<std::int32_t>(deadline - platform::tickCount()));
            if (ui::waitFor(left, [this] { return bStop || m_restartCycle; }))
                return;
            if (static_cast<std::int32_t>(deadline - platform::tickCount()) <= 0)
                break;
        }
    }
}

void frmMain::DrawPing(qint32 v)
{
    graph.DrawPing(v, isParkedInTray());
}

void frmMain::InitParams()
{
    if (!cConfig)
        return;
    graph.InitParams();
    lblPing->setCaption(QStringLiteral("(%1)").arg(cConfig->NbPing));
}

void frmMain::LoadPictures()
{
    graph.LoadPictures();
}

// ---- Public address ----

void frmMain::queryPublicAddress()
{
    bool ok = false;
    QString text;
    {
        ui::NestedLoopGuard guard; // the transfer waits in an event loop of its own
        text = Inet1->OpenURL(
            QStringLiteral("http://") + platform::siteHost() + QStringLiteral("/ip_check.php"), &ok);
    }
    IP->setCaption(ok ? text : unavailableAddressText());
    ui::waitUntil([this] { return !Inet1->StillExecuting(); });
    Inet1->Execute(QString(), QStringLiteral("CLOSE"));
}

// ---- Commands ----

bool frmMain::startCompanion(const QString& fileName)
{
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
    if (settingIsOne(IniLit(settings::Update::Help))) {
        Frminfo1* notice = ui::form<Frminfo1>();
        // One tie, however often the notice is asked for while it is open. An updater that
        // cannot start is named in a message box and the monitor goes on.
        disconnect(notice, &Frminfo1::accepted, this, nullptr);
        connect(notice, &Frminfo1::accepted, this, [this] {
            if (isFormLoaded())
                startUpdaterAndClose();
        });
        notice->setTopmost(true);
        notice->show();
        return;
    }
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
    if (ui::isLoaded<frmParams>())
        return ui::form<frmParams>();
    frmParams::Ties ties;
    ties.config = [main = QPointer<frmMain>(this)] { return main ? main->cConfig.get() : nullptr; };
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
    options->show(ui::ShowMode::Modal);
}

void frmMain::copyPublicAddress()
{
    // No clipboard (or one another program holds): nothing is copied, nothing is said.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(IP->caption());
    }
    ui::form<FrmIP>()->show();
}

void frmMain::resetMinMax()
{
    vpingmin->setCaption(kMinimumAtStart);
    vpingmax->setCaption(kMaximumAtStart);
    ui::form<Frminforaz>()->show();
}

void frmMain::stopPing()
{
    if (!bStop)
        bStop = true;
}

void frmMain::resumePing()
{
    if (!bStop)
        return;
    bStop = false;
    PingLoop();
}

void frmMain::quitMonitor()
{
    unload();
}

// ---- Notification area ----

void frmMain::buildTray()
{
    setWindowIcon(monitorIcon());
    csTray1 = new ui::TrayIcon(this);
    csTray1->setIcon(windowIcon());
    connect(csTray1, &ui::TrayIcon::Click, this, [this](int button) { TrayClick(qint16(button)); });
    connect(csTray1, &ui::TrayIcon::MouseMove, this, &frmMain::TrayHover);
    connect(csTray1, &ui::TrayIcon::AreaLost, this, &frmMain::trayAreaLost);

    mnuParams = new QMenu(QStringLiteral("Paramètres"), this);
    mnuParams->setObjectName(QStringLiteral("mnuParams"));
    const char* captions[10] = {"&Norvane", "&Pallox",  "&Test Download", "&IP > Presse Papier",
                                "-",        "&Options", "&Update",        "&A propos",
                                "-",        "&Quitter"};
    for (int i = 0; i < 10; ++i) {
        const QString caption = QString::fromUtf8(captions[i]);
        QAction* a =
            caption == QLatin1String("-") ? mnuParams->addSeparator() : mnuParams->addAction(caption);
        a->setObjectName(QStringLiteral("mnuPar%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuPar_Click(qint16(i)); });
        mnuPar[i] = a;
    }
}

void frmMain::Form_Resize()
{
    if (!isMinimized() || isParkedInTray() || !csTray1->isVisible())
        return;
    // With no notification area the window would be lost for good: it stays minimised, with
    // its taskbar button, and keeps the user's delay.
    if (!ui::TrayIcon::areaAvailable())
        return;
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
    csTray1->setVisible(true);
    parkDelay();
}

void frmMain::parkDelay()
{
    if (!cConfig)
        return;
    DelaySave->setCaption(QString::number(cConfig->Delay));
    cConfig->Delay = kTrayDelay;
}

void frmMain::takeBackDelay()
{
    if (!cConfig)
        return;
    bool ok = false;
    const qint32 parked = DelaySave->caption().toInt(&ok);
    if (ok)
        cConfig->Delay = parked;
}

void frmMain::RestoreFromTray()
{
    if (!isParkedInTray())
        return;
    csTray1->setVisible(true);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    takeBackDelay();
}

void frmMain::trayAreaLost()
{
    // The icon has nowhere to live: a hidden window would have no way back.
    RestoreFromTray();
}

void frmMain::TrayClick(qint16 button)
{
    if (button == 1)
        RestoreFromTray();
    if (button == 2) {
        if (isVisible()) {
            raise();
            activateWindow();
        }
        ui::NestedLoopGuard guard; // the menu runs an event loop of its own
        mnuParams->exec(QCursor::pos());
    }
}

void frmMain::TrayHover()
{
    IniFichier(ProgramIniPath());
    QString average = IniLit(settings::Download::DLmoy);
    QString unit = IniLit(settings::Download::Unit1);
    if (average.isEmpty()) {
        average = QStringLiteral("Test Non effectué");
        unit.clear();
    }
    ui::AttachBubble();
    const QString ping = bStop ? QStringLiteral("* Ping = En Pause")
                               : QStringLiteral("* Ping = ") + vping2->caption() + QStringLiteral(" ms");
    csTray1->setToolTip(QStringLiteral("Norvane\r\n") + ping + QStringLiteral("\r\n* Descendant = ") +
                        average + QStringLiteral(" ") + unit);
}

void frmMain::mnuPar_Click(qint16 Index)
{
    switch (Index) {
    case 0:
        RestoreFromTray();
        break;
    case 1:
        startCompanion(programFiles::ConnectionList.toString());
        break;
    case 2:
        startCompanion(programFiles::DownloadTest.toString());
        break;
    case 3:
        copyPublicAddress();
        break;
    case 5:
        openOptionsFromMenu();
        break;
    case 6:
        startUpdaterAndClose();
        break;
    case 7:
        openAbout();
        break;
    case 9:
        quitMonitor();
        break;
    default:
        break;
    }
}

void frmMain::openOptionsFromMenu()
{
    if (!isParkedInTray() || !cConfig) {
        openOptions();
        return;
    }
    // In the tray the dialog shows and saves the user's delay, not the short one; what it
    // confirms becomes the parked delay, put back at the restore.
    takeBackDelay();
    openOptions();
    if (isParkedInTray())
        parkDelay();
}

// ---- Quit sequence ----

void frmMain::Form_Unload(int& cancel)
{
    Q_UNUSED(cancel); // never refused
    if (m_unloaded)
        return;
    m_unloaded = true;
    bStop = true;
    if (cConfig) {
        if (isParkedInTray())
            takeBackDelay();
        cConfig->SaveParams();
        cConfig.reset();
    }
    ui::unloadForm<frmAbout>();
    ui::endProgram(0);
}
