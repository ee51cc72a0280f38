/*
 * Builds the connection list window with its skinned face and buttons. On load it fills a
 * five-column list with one row per TCP connection and UDP endpoint from the owner tables, which a
 * replaceable factory supplies afresh for each fill. After filling, loading reads the settings
 * file, applies translucency and shows either the list or the help notice in its place.
 */
#include "pallox/frmPallox.h"

#include "common/Ini.h"
#include "common/Installation.h"
#include "common/SettingValue.h"
#include "common/Transparence.h"
#include "pallox/Formatage.h"
#include "pallox/Frmhelp.h"
#include "platform/Files.h"
#include "platform/OwnerTables.h"
#include "ui/FormRegistry.h"
#include "ui/Hover.h"
#include "ui/Image.h"
#include "ui/MessageBox.h"
#include "ui/ReportList.h"

#include <vector>

namespace
{

frmPallox::OwnerTablesFactory& ownerTablesFactory()
{
    // The factory is a function-local static, so it exists before first use; an empty function
    // means none was set and the system tables are used.
    static frmPallox::OwnerTablesFactory factory;
    return factory;
}

std::unique_ptr<platform::OwnerTables> ownerTables()
{
    if (const auto& factory = ownerTablesFactory())
        return factory();
    return std::make_unique<platform::SystemOwnerTables>();
}

constexpr QRect listPlace{8, 24, 568, 305};
constexpr QRect refreshPlace{46, 343, 86, 54};
constexpr QRect fermerPlace{453, 343, 86, 54};

ui::SkinLayout palloxSkin()
{
    ui::SkinLayout look;
    look.key = QStringLiteral("pallox/frmPallox");
    look.size = QSize(584, 407);
    look.band = 18;
    look.title = QStringLiteral("Pallox");
    look.outline = false;
    // The white field behind the list is the list's rectangle grown by two pixels on each side: 6,
    // 22, 572 by 309.
    look.fields.push_back({listPlace.adjusted(-2, -2, 2, 2), Qt::white, QString()});
    look.buttons.push_back(
        {QStringLiteral("Refresh1"), refreshPlace, QStringLiteral("Actualiser"), ui::Glyph::Refresh});
    look.buttons.push_back(
        {QStringLiteral("Fermer"), fermerPlace, QStringLiteral("Fermer"), ui::Glyph::Close});
    return look;
}

ui::PictureArray hoverPictures(const ui::SkinLayout& skin, const QString& button)
{
    ui::PictureArray pictures = ui::buttonPictures(skin, button);
    // Each picture is cut to 85 by 54, whatever size the skin gave it.
    for (QPixmap& p : pictures.pictures)
        p = p.copy(0, 0, 85, 54);
    return pictures;
}

} // namespace

void frmPallox::setOwnerTablesFactory(OwnerTablesFactory factory)
{
    ownerTablesFactory() = std::move(factory);
}

frmPallox::frmPallox() : m_skin(palloxSkin())
{
    setCaption(QStringLiteral("Norvane - PALLOX"));
    setBorderStyle(ui::BorderStyle::FixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSize(584, 407);

    Interface = new ui::Image(this, QRect(0, 0, 583, 407), ui::skinPicture(m_skin));
    ListView1 = new ui::ReportList(this, listPlace);
    Refresh1 = new ui::ImageButton(this, refreshPlace);
    Fermer = new ui::ImageButton(this, fermerPlace, QStringLiteral("Fermer Pallox"));
    // The hover pictures are one pixel narrower than their buttons.
    Refreshmouse = hoverPictures(m_skin, QStringLiteral("Refresh1"));
    Fermermouse = hoverPictures(m_skin, QStringLiteral("Fermer"));

    connect(Refresh1, &ui::Image::Click, this, [this] { Refresh1_Click(); });
    connect(Fermer, &ui::Image::Click, this, [this] { Fermer_Click(); });
    ui::wireHoverPictures({
        {Refresh1, {{Refresh1, Refreshmouse, 1}}},
        {Fermer, {{Fermer, Fermermouse, 1}}},
        {Interface, {{Refresh1, Refreshmouse, 0}, {Fermer, Fermermouse, 0}}},
    });
}

frmPallox::~frmPallox() = default;

void frmPallox::Form_Load()
{
    VerifieInstallation();

    // The widths add up to 539, inside the list's 568 pixels.
    ListView1->addColumnHeader(QStringLiteral("Protocole"), 65);
    ListView1->addColumnHeader(QStringLiteral("Applications"), 128);
    ListView1->addColumnHeader(QStringLiteral("Adresses distantes"), 128);
    ListView1->addColumnHeader(QStringLiteral("Adresses Locales"), 128);
    ListView1->addColumnHeader(QStringLiteral("Statut"), 90);

    ChargeConnexions();

    // The settings file is chosen only here, after the list is filled and before any key is read,
    // since both the translucency and the Help flag come from it.
    IniFichier(ProgramIniPath());
    applyLoadTransparency(this);
    setTopmost(true);

    // The notice replaces the list on screen only while Help is exactly 1; a missing or
    // non-numeric value shows the list directly.
    if (settingIsOne(IniLit(settings::Palloxs::Help))) {
        Frmhelp::Ties ties;
        ties.behind = this;
        ui::adoptForm(new Frmhelp(std::move(ties)))->show(); // topmost, as every notice
        hide();
    } else {
        show();
    }
}

void frmPallox::Refresh1_Click()
{
    ChargeConnexions();
}

void frmPallox::Fermer_Click()
{
    unload();
}

void frmPallox::ChargeConnexions()
{
    ListView1->clearItems();
    // A new tables object is made for every fill and released when the fill ends, including the
    // early return after a UDP failure.
    const std::unique_ptr<platform::OwnerTables> tables = ownerTables();
    // One name cache serves both the TCP and UDP rows, so a process owning both kinds is looked up
    // once per fill.
    NomsProcessus noms;
    // Each table's rows go to the list at once; the TCP rows are there before the UDP table
    // is asked for, and stay when it fails.
    QList<QStringList> lignes;

    std::vector<LigneTCP> tcp;
    if (tables->tcpTable(tcp, true) != 0) {
        ui::msgBox(QStringLiteral("Can't get TCP table"), ui::mb::Exclamation | ui::mb::Ok);
    } else {
        lignes.reserve(qsizetype(tcp.size()));
        for (const LigneTCP& ligne : tcp) {
            // The columns follow the headers: protocol, program, remote, local, state. A
            // connection whose remote address is 0 shows "*:*" instead of an address.
            lignes.append({QStringLiteral("TCP"), noms.nom(ligne.processId),
                           ligne.remoteAddr == 0 ? QStringLiteral("*:*")
                                                 : adresseEtPort(ligne.remoteAddr, ligne.remotePort),
                           adresseEtPort(ligne.localAddr, ligne.localPort), NomEtatTCP(ligne.state)});
        }
        ListView1->addItems(lignes);
    }

    std::vector<LigneUDP> udp;
    if (tables->udpTable(udp, true) != 0) {
        ui::msgBox(QStringLiteral("Can't get UDP table"), ui::mb::Exclamation | ui::mb::Ok);
        return;
    }
    // The row list is reused; clearing it keeps the TCP rows, already in the list, from being
    // added twice.
    lignes.clear();
    lignes.reserve(qsizetype(udp.size()));
    // UDP rows have no remote end or state, so "*:*" and a single space fill those columns.
    for (const LigneUDP& ligne : udp)
        lignes.append({QStringLiteral("UDP"), noms.nom(ligne.processId), QStringLiteral("*:*"),
                       adresseEtPort(ligne.localAddr, ligne.localPort), QStringLiteral(" ")});
    ListView1->addItems(lignes);
}
