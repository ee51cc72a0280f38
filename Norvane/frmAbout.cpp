/*
 * Builds the borderless About box: a skin picture made from aboutSkin carries the band, logo,
 * title and description, and the version label, a second text, the website image and two buttons
 * are laid over it. Form_Load fills the caption and the version, hands the program's ini path to
 * IniFichier, then applies the load transparency. OK unloads the box, Website opens the site and
 * then unloads, and System Info looks up the tool's path in the registry through GetKeyValue
 * before starting it.
 */
#include "Norvane/frmAbout.h"

#include "common/Ini.h"
#include "common/NewBrowserWindow.h"
#include "common/Transparence.h"
#include "platform/Files.h"
#include "platform/Hosts.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"
#include "ui/Cursors.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/Skin.h"

namespace
{

const QString kTitle = QStringLiteral("Norvane");
const QSize kSize(450, 278);

// Describes the picture behind the box: a band across the top 70 rows with the logo, the title and
// the tagline, and a pale field holding the description. The Website entry uses the same rectangle
// as the Website control made in the constructor, which takes the clicks.
ui::SkinLayout aboutSkin()
{
    ui::SkinLayout look;
    look.key = QStringLiteral("Norvane/frmAbout");
    look.size = kSize;
    look.band = 0;
    look.fields.push_back({QRect(0, 0, kSize.width(), 70), ui::skin::Band, QString()});
    look.buttons.push_back({QStringLiteral("logo"), QRect(16, 10, 50, 50), QString(), ui::Glyph::Logo});
    look.texts.push_back({QRect(80, 8, 360, 34), QStringLiteral("Norvane"), Qt::white,
                          Qt::AlignLeft | Qt::AlignVCenter, 20, true});
    look.texts.push_back({QRect(82, 40, 360, 18), QStringLiteral("Surveillance de votre connexion internet"),
                          QColor(214, 228, 245), Qt::AlignLeft | Qt::AlignVCenter, 8.25, false});
    look.fields.push_back({QRect(144, 104, 300, 64), QColor(248, 250, 252), QString()});
    look.texts.push_back(
        {QRect(150, 108, 290, 56),
         QStringLiteral("Norvane surveille votre connexion : il mesure le temps de réponse "
                        "d'un serveur, votre débit descendant et les connexions de votre poste."),
         ui::skin::Caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, 8.25, false});
    look.buttons.push_back(
        {QStringLiteral("Website"), QRect(0, 250, 140, 20), QStringLiteral("Site web"), ui::Glyph::Globe});
    return look;
}

} // namespace

frmAbout::frmAbout()
{
    setBorderStyle(ui::BorderStyle::None);
    setShowInTaskbar(false);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSize(kSize.width(), kSize.height());

    // The picture is made first and fills the whole client area, so every control created after it
    // lies on top of it.
    Image1 = new ui::Image(this, QRect(QPoint(0, 0), kSize), ui::skinPicture(aboutSkin()));
    lblVersion = new ui::Label(this, QRect(144, 85, 307, 15));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setForeColor(Qt::black);
    lblVersion->setTransparent(true);
    lblVersion->setFont(ui::defaultFont());
    lbltxt2 =
        new ui::Label(this, QRect(152, 176, 289, 41),
                      QStringLiteral("Norvane est en constante évolution afin de vous donnez le meilleur... "
                                     "N'hésitez pas à nous faire part de vos attentes..."));
    lbltxt2->setWordWrap(true);
    lbltxt2->setTransparent(true);
    lbltxt2->setFont(ui::defaultFont());
    Website = new ui::ImageButton(this, QRect(0, 250, 140, 20));
    cmdOK = new ui::CommandButton(this, QRect(144, 253, 85, 23), QStringLiteral("OK"));
    cmdOK->setFont(ui::defaultFont());
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdOK->setCursor(ui::pointingHandCursor());
    cmdSysInfo = new ui::CommandButton(this, QRect(348, 253, 99, 23), QStringLiteral("&System Info..."));
    cmdSysInfo->setFont(ui::defaultFont());
    cmdSysInfo->setCursor(ui::pointingHandCursor());

    connect(cmdOK, &ui::CommandButton::Click, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &ui::CommandButton::Click, this, &frmAbout::cmdSysInfo_Click);
    connect(Website, &ui::Image::Click, this, &frmAbout::Website_Click);
}

QString frmAbout::versionText(int major, int minor, int revision)
{
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

void frmAbout::ActiveTransparence()
{
    ::ActiveTransparence(this);
}

void frmAbout::ChangeVisibilité(quint8 lbTauxVisibilite)
{
    ::ChangeVisibilité(this, lbTauxVisibilite);
}

void frmAbout::Form_Load()
{
    setCaption(QStringLiteral("About ") + kTitle);
    // Missing parts read as empty and convert to 0: a version text of "3.1" gives "Version 3.1.0".
    const QStringList parts = QStringLiteral(NORVANE_VERSION_TEXT).split(QLatin1Char('.'));
    lblVersion->setCaption(
        versionText(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()));
    IniFichier(ProgramIniPath());
    applyLoadTransparency(this, false);
}

void frmAbout::cmdOK_Click()
{
    unload();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::Website_Click()
{
    // The box closes whether or not a browser started.
    LaunchBrowser(QStringLiteral("http://") + platform::siteHost());
    unload();
}

void frmAbout::StartSysInfo()
{
    QString program;
    QString value;
    // The first key's PATH value is taken as the program itself, and the second key is tried only
    // if this lookup fails.
    if (GetKeyValue(platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), value)) {
        // No existence test: a path that names nothing fails to start below.
        program = value;
    } else if (GetKeyValue(platform::HKEY_LOCAL_MACHINE,
                           QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                           QStringLiteral("MSINFO"), value)) {
        const QString candidate = platform::joinPath(value, QStringLiteral("MSINFO32.EXE"));
        // Normal files only: a hidden or system file does not count.
        if (platform::fileExists(candidate, platform::AttrNormal | platform::AttrReadOnly))
            program = candidate;
    }
    // Only a non-zero result from startProgram counts as started. An empty path, or a zero result,
    // ends at the message box.
    if (!program.isEmpty() && platform::startProgram(program) != 0)
        return;
    ui::msgBox(QStringLiteral("System Information Is Unavailable At This Time"), ui::mb::Ok, kTitle);
}

bool frmAbout::GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal)
{
    platform::RegistryView& reg = platform::registry();
    // A zero handle means the key could not be opened. KeyVal is cleared, so the caller never
    // reads a value left over from before.
    const quint32 key = reg.openKey(KeyRoot, KeyName, platform::KEY_ALL_ACCESS);
    if (key == 0) {
        KeyVal.clear();
        return false;
    }
    quint32 type = platform::REG_NONE;
    QByteArray bytes;
    // At most 1024 bytes are asked for. On failure the key is closed before returning false.
    if (!reg.queryValue(key, SubKeyRef, type, bytes, 1024)) {
        KeyVal.clear();
        reg.closeKey(key);
        return false;
    }
    // A trailing zero byte, the terminator of a stored string, is dropped before decoding, so it
    // does not end up in KeyVal.
    if (!bytes.isEmpty() && bytes.endsWith('\0'))
        bytes.chop(1);
    if (type == platform::REG_SZ) {
        KeyVal = platform::fromWin1252(bytes);
    } else if (type == platform::REG_DWORD) {
        quint32 v = 0;
        // The four bytes are assembled low byte first: 10 27 00 00 gives 0x2710, so KeyVal becomes
        // "10000". A shorter value uses only the bytes it has.
        for (int i = 0; i < 4 && i < bytes.size(); ++i)
            v |= quint32(quint8(bytes.at(i))) << (8 * i);
        KeyVal = QString::number(v);
    }
    reg.closeKey(key);
    return true;
}
