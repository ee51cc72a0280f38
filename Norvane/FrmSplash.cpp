#include "Norvane/FrmSplash.h"

#include "common/Ini.h"
#include "common/ProgramFiles.h"
#include "common/SettingValue.h"
#include "Norvane/frmMain.h"
#include "Norvane/WizardPages.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "ui/Events.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/Skin.h"

#include <QPainter>

namespace
{

QString g_instanceName = QStringLiteral("Norvane");
const QSize kSize(367, 179);

ui::SkinLayout splashSkin()
{
    ui::SkinLayout look;
    look.key = QStringLiteral("Norvane/FrmSplash");
    look.size = kSize;
    look.band = 0;
    // Banner across the top, with the product's name.
    look.fields.push_back({QRect(0, 0, kSize.width(), 74), ui::skin::Band, QString()});
    look.texts.push_back({QRect(70, 10, 280, 36), QStringLiteral("Norvane"), Qt::white,
                          Qt::AlignLeft | Qt::AlignVCenter, 20, true});
    look.texts.push_back({QRect(72, 44, 280, 18), QStringLiteral("Surveillance de votre connexion"),
                          QColor(214, 228, 245), Qt::AlignLeft | Qt::AlignVCenter, 8.25, false});
    look.buttons.push_back({QStringLiteral("logo"), QRect(14, 12, 48, 48), QString(), ui::Glyph::Logo});
    // The light band that carries the status line.
    look.fields.push_back({QRect(8, 80, 351, 22), QColor(248, 250, 252), QString()});
    // The three empty boxes.
    for (int left : {60, 156, 251})
        look.fields.push_back({QRect(left, 104, 59, 55), Qt::white, QString()});
    return look;
}

QPixmap filledBox()
{
    QPixmap box(59, 55);
    box.fill(Qt::transparent);
    QPainter p(&box);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ui::skin::Outline, 1));
    p.setBrush(ui::skin::Band);
    p.drawRect(QRectF(0.5, 0.5, 58, 54));
    ui::paintGlyph(p, ui::Glyph::Check, QRectF(12, 10, 35, 35), Qt::white);
    return box;
}

struct PresenceCheck {
    QStringView file;
    QString present;
    QString missing;
};

} // namespace

void FrmSplash::setInstanceName(const QString& name)
{
    g_instanceName = name;
}

QString FrmSplash::instanceName()
{
    return g_instanceName;
}

FrmSplash::FrmSplash() : Timer1(this, 1000, false), Timer2(this, 1000, false), Timer3(this, 1000, false)
{
    setBorderStyle(ui::BorderStyle::None);
    setShowInTaskbar(false);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSize(kSize.width(), kSize.height());
    setBackColor(QColor(236, 236, 236));
    setCaption(QStringLiteral("Norvane"));

    Image1 = new ui::Image(this, QRect(QPoint(0, 0), kSize), ui::skinPicture(splashSkin()));
    lbltxt = new ui::Label(this, QRect(0, 83, kSize.width(), 17), QStringLiteral("Béta 11"));
    lbltxt->setAlignment(Qt::AlignCenter);
    lbltxt->setTransparent(true);
    lbltxt->setFont(ui::defaultFont());
    vide1 = new ui::Image(this, QRect(60, 104, 59, 55));
    Vide2 = new ui::Image(this, QRect(156, 104, 59, 55));
    Vide3 = new ui::Image(this, QRect(251, 104, 59, 55));
    // Holds the filled picture, outside the visible area.
    plein = new ui::Image(this, QRect(400, 104, 59, 55), filledBox());

    connect(&Timer1, &ui::Timer::Tick, this, &FrmSplash::Timer1_Timer);
    connect(&Timer2, &ui::Timer::Tick, this, &FrmSplash::Timer2_Timer);
    connect(&Timer3, &ui::Timer::Tick, this, &FrmSplash::Timer3_Timer);
}

void FrmSplash::Form_Load()
{
    Timer1.setEnabled(true);
}

void FrmSplash::fill(ui::Image* box)
{
    box->setPicture(plein->picture());
}

void FrmSplash::showStatus(const QString& status, ui::Image* box)
{
    lbltxt->setCaption(status);
    if (box)
        fill(box);
    // Painted now: what follows (a message box, the wizard, the main window's load) may run
    // before the event loop would paint, and each step must have been seen.
    repaint();
}

void FrmSplash::endNow()
{
    // The program ends here: no further step, no window's unload handling.
    m_ended = true;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    ui::endProgram(0);
}

void FrmSplash::Timer1_Timer()
{
    if (m_stepsBegun >= 1 || m_ended)
        return;
    m_stepsBegun = 1;
    showStatus(QStringLiteral("Initialisation de Norvane"), vide1);

    if (!platform::claimSingleInstance(g_instanceName)) {
        ui::msgBox(QStringLiteral("Norvane est déja ouvert"), ui::mb::Ok | ui::mb::Information);
        endNow();
        return;
    }

    IniFichier(ProgramIniPath());
    const QString startup = IniLit(settings::General::Startup);

    // Only a stored 0 means a first use. An empty or unreadable value goes on to the checks,
    // whose first one reports a missing settings file and ends the program.
    if (settingToInt(startup) == 0) {
        WizardPages::showFirst();
        unload();
        return;
    }

    Timer1.setEnabled(false);
    Timer2.setEnabled(true);
}

void FrmSplash::Timer2_Timer()
{
    if (m_stepsBegun >= 2 || m_ended)
        return;
    m_stepsBegun = 2;
    const QString checking = QStringLiteral("Vérification et Chargement des modules");
    showStatus(checking, Vide2);

    const QString update = QStringLiteral("Module de mise à jour -> ");
    const PresenceCheck checks[] = {
        {programFiles::Settings, QStringLiteral("Fichier de configuration -> OK"),
         QStringLiteral("Fichier de configuration -> NON OK")},
        {programFiles::DownloadTest, QStringLiteral("Test de débit -> OK"),
         QStringLiteral("Test de débit -> NON OK")},
        {programFiles::ConnectionList, QStringLiteral("Pallox -> OK"), QStringLiteral("Pallox -> NON OK")},
        {programFiles::Updater, update + QStringLiteral("OK"), update + QStringLiteral("NON OK")},
        {programFiles::UpdaterScript, update + QStringLiteral("OK"), update + QStringLiteral("NON OK")},
        {programFiles::UpdaterLanguage, update + QStringLiteral("OK"), update + QStringLiteral("NON OK")},
        {programFiles::NewsViewer, QStringLiteral("Module de News -> OK"),
         QStringLiteral("Module de News -> NON OK")},
    };

    const QString folder = platform::programFolder();
    bool first = true;
    for (const PresenceCheck& check : checks) {
        // Names in the program folder are compared without regard to case; hidden, system
        // and read-only files count, a folder does not.
        const QString found = platform::findNameNoCase(folder, check.file.toString());
        const bool present =
            !found.isEmpty() &&
            platform::fileExists(folder + QLatin1Char('/') + found,
                                 platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem);
        showStatus(present ? check.present : check.missing);
        if (!present) {
            ui::msgBox(QStringLiteral("Un module est absent, veuillez réinstaller Norvane"),
                       ui::mb::Ok | ui::mb::Critical);
            if (first) {
                endNow();
                return;
            }
        }
        first = false;
    }

    showStatus(checking);
    Timer2.setEnabled(false);
    Timer3.setEnabled(true);
}

void FrmSplash::Timer3_Timer()
{
    if (m_stepsBegun >= 3 || m_ended)
        return;
    m_stepsBegun = 3;
    showStatus(QStringLiteral("Lancement de Norvane"), Vide3);
    Timer3.setEnabled(false);

    // The main window's whole load runs here; its activation, which may start the endless
    // ping cycle, comes from the event loop after this window has closed.
    frmMain* main = ui::form<frmMain>();
    main->show();
    unload();
}
