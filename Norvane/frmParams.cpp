/*
 * Builds the options dialog on a painted background and moves values between it, the ccConfig
 * reached through m_ties.config, and the settings file. Form_Load centres the dialog on its owner,
 * fills the value boxes and spin buttons from the config, and fills the check boxes from stored
 * keys. The spin buttons write their values into read-only boxes. cmdOK_Click reads those boxes
 * back into the config, saves it, writes the check boxes and connection type, emits paramsSaved
 * and unloads. Without a config the numeric boxes stay empty and Valider writes only the settings
 * file.
 */
#include "Norvane/frmParams.h"

#include "common/ccConfig.h"
#include "common/Connexions.h"
#include "common/Ini.h"
#include "common/SettingValue.h"
#include "common/Transparence.h"
#include "Norvane/Frminfodefaut.h"
#include "Norvane/Frminfostats.h"
#include "platform/Files.h"
#include "ui/Cursors.h"
#include "ui/Fonts.h"
#include "ui/Skin.h"

#include <QFontMetrics>

namespace
{

const QColor kCheckBack(240, 245, 250);
const QColor kLabel(64, 64, 64);
const QSize kSize(349, 380);

// The background has a title band 28 px high and three framed fields. The "Test Ping" field,
// spanning y 226 to 296, holds the two spin rows, and the bottom field holds the connection
// caption and combo box.
ui::SkinLayout paramsSkin()
{
    ui::SkinLayout look;
    look.key = QStringLiteral("Norvane/frmParams");
    look.size = kSize;
    look.band = 28;
    look.title = QStringLiteral("Paramètres");
    look.body = QColor(226, 234, 244);
    look.fields.push_back({QRect(8, 34, 333, 114), QColor(240, 245, 250), QString()});
    look.fields.push_back({QRect(8, 226, 333, 70), QColor(240, 245, 250), QStringLiteral("Test Ping")});
    look.fields.push_back({QRect(8, 300, 333, 32), QColor(240, 245, 250), QString()});
    look.texts.push_back({QRect(16, 305, 140, 21), QStringLiteral("Type de connexion :"), kLabel,
                          Qt::AlignLeft | Qt::AlignVCenter, 8.25, false});
    return look;
}

ui::CheckBox* checkBox(QWidget* parent, const QRect& place, const QString& caption)
{
    // The check boxes take the fields' fill colour, so they blend into the frame behind them.
    auto* box = new ui::CheckBox(parent, place, caption);
    box->setFont(ui::defaultFont());
    box->setBackColor(kCheckBack);
    return box;
}

ui::Label* label(QWidget* parent, const QRect& place, const QString& caption)
{
    auto* l = new ui::Label(parent, place, caption);
    l->setWordWrap(false);
    l->setFont(ui::defaultFont());
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); // level with the value in its box
    l->setForeColor(kLabel);
    l->setTransparent(true);
    return l;
}

// The captions of one column keep the window's font. Where the installed font is wider
// than the place, the place grows to the left (not past the group's frame), both captions
// alike, so that each ends before its value box.
void fitColumn(const QList<ui::Label*>& captions, int boxLeft)
{
    // needed is the widest caption's advance plus 1 px, shared by both captions of the column.
    constexpr int gap = 3, frameLeft = 12;
    int needed = 0;
    for (const ui::Label* l : captions)
        needed = qMax(needed, l->fontMetrics().horizontalAdvance(l->caption()) + 1);
    for (ui::Label* l : captions) {
        // QRect::right() is x + width − 1. For example, a 65 px caption at 16 ends at 80, before a
        // box at 88, and is kept when needed ≤ 65.
        if (needed <= l->width() && l->geometry().right() < boxLeft)
            continue;
        // For example, with boxLeft = 88 and needed = 72, x = max(12, min(16, 13)) = 13 and the
        // width is 72, ending at 84. Any needed above 73 stops at x = 12 with a width of 73.
        const int x = qMax(frameLeft, qMin(l->x(), boxLeft - gap - needed));
        l->setGeometry(x, l->y(), boxLeft - gap - x, l->height());
    }
}

ui::TextBox* valueBox(QWidget* parent, const QRect& place, const QString& toolTip)
{
    // The boxes are read-only, so only the spin handlers and Form_Load write them, which keeps
    // their text numeric for Valider.
    auto* box = new ui::TextBox(parent, place);
    box->setReadOnly(true);
    box->setBackColor(Qt::white);
    box->setForeColor(Qt::black);
    box->setToolTip(toolTip);
    return box;
}

ui::SpinButton* spin(QWidget* parent, const QRect& place, int min, int max, int step, int start,
                     const QString& toolTip)
{
    // The arguments are minimum, maximum, step and start value. For example, the point count runs
    // from 10 to 500 in steps of 10.
    auto* s = new ui::SpinButton(parent, place, min, max, step, start);
    s->setBackColor(QColor(192, 192, 192));
    s->setToolTip(toolTip);
    return s;
}

ui::CommandButton* command(QWidget* parent, const QRect& place, const QString& caption)
{
    auto* b = new ui::CommandButton(parent, place, caption);
    b->setFont(ui::defaultFont());
    b->setCursor(ui::pointingHandCursor());
    return b;
}

QString flag(const ui::CheckBox* box)
{
    // Any nonzero check value writes "1".
    return box->value() == 0 ? QStringLiteral("0") : QStringLiteral("1");
}

} // namespace

// An empty Ties has no config and no owner, so the dialog then centres on the screen and leaves
// the ping values untouched.
frmParams::frmParams() : frmParams(Ties{}) {}

frmParams::frmParams(Ties ties) : m_ties(std::move(ties))
{
    setCaption(QStringLiteral("Paramètres"));
    setBorderStyle(ui::BorderStyle::None);
    setShowInTaskbar(false);
    setStartPosition(ui::StartPosition::CenterOwner);
    setClientSize(kSize.width(), kSize.height());
    setBackColor(QColor(0, 78, 153));

    Image2 = new ui::Image(this, QRect(QPoint(0, 0), kSize), ui::skinPicture(paramsSkin()));

    Check2 = checkBox(this, QRect(16, 40, 308, 21), QStringLiteral("News @Norvane au démarrage"));
    Check1 = checkBox(this, QRect(16, 68, 308, 21), QStringLiteral("Transparence (Win 2000 et XP)"));
    Check3 = checkBox(this, QRect(16, 96, 308, 21), QStringLiteral("Afficher les aides et informations"));
    Check4 = checkBox(this, QRect(16, 120, 321, 21), QStringLiteral("Je dispose d'une IP fixe"));
    cmdDefaut = command(this, QRect(8, 166, 129, 33), QStringLiteral("Paramètres par défaut"));
    CmdStat = command(this, QRect(200, 166, 137, 33), QStringLiteral("Rénitialiser les stats"));

    const QString tipNbPing = QStringLiteral("Nombre de pings affichés sur la largeur de la fenêtre");
    const QString tipTMin = QStringLiteral("Valeur minimal du ping (ms)");
    const QString tipDelay = QStringLiteral("Délai entre chaque ping");
    const QString tipTMax = QStringLiteral("Valeur maximale du ping");
    Label1 = label(this, QRect(16, 237, 65, 17), QStringLiteral("Nb de ping ="));
    txtNbPing = valueBox(this, QRect(88, 237, 33, 19), tipNbPing);
    sbNbPing = spin(this, QRect(120, 237, 17, 17), 10, 500, 10, 10, tipNbPing);
    Label3 = label(this, QRect(192, 237, 65, 17), QStringLiteral("t Min (ms) ="));
    txtTMin = valueBox(this, QRect(264, 237, 33, 19), tipTMin);
    sbTMin = spin(this, QRect(296, 237, 17, 17), 0, 1000, 10, 0, tipTMin);
    Label4 = label(this, QRect(16, 272, 65, 17), QStringLiteral("Délai (ms) ="));
    TxtDelay = valueBox(this, QRect(88, 272, 33, 19), tipDelay);
    sbDelay = spin(this, QRect(120, 272, 17, 17), 10, 2000, 10, 100, tipDelay);
    Label2 = label(this, QRect(192, 272, 65, 17), QStringLiteral("t Max (ms) ="));
    txtTMax = valueBox(this, QRect(264, 272, 33, 19), tipTMax);
    sbTMax = spin(this, QRect(296, 272, 17, 17), 0, 1000, 10, 0, tipTMax);
    // The column fitting reads the value boxes' x, so it must run after they exist.
    fitColumn({Label1, Label4}, txtNbPing->x());
    fitColumn({Label3, Label2}, txtTMin->x());

    TxtConnect = new ui::ComboBox(this, QRect(160, 305, 169, 21), typesConnexion());
    TxtConnect->setFont(ui::defaultFont());
    cmdOK = command(this, QRect(16, 340, 65, 25), QStringLiteral("Valider"));
    cmdCancel = command(this, QRect(272, 340, 65, 25), QStringLiteral("Annuler"));

    connect(cmdOK, &ui::CommandButton::Click, this, &frmParams::cmdOK_Click);
    connect(cmdCancel, &ui::CommandButton::Click, this, &frmParams::cmdCancel_Click);
    connect(cmdDefaut, &ui::CommandButton::Click, this, &frmParams::cmdDefaut_Click);
    connect(CmdStat, &ui::CommandButton::Click, this, &frmParams::CmdStat_Click);
    connect(sbNbPing, &ui::SpinButton::Change, this, &frmParams::sbNbPing_Change);
    connect(sbDelay, &ui::SpinButton::Change, this, &frmParams::sbDelay_Change);
    // The two limits react to the press direction rather than to Change, so each handler knows
    // which way the value moved.
    connect(sbTMax, &ui::SpinButton::SpinUp, this, &frmParams::sbTMax_SpinUp);
    connect(sbTMax, &ui::SpinButton::SpinDown, this, &frmParams::sbTMax_SpinDown);
    connect(sbTMin, &ui::SpinButton::SpinUp, this, &frmParams::sbTMin_SpinUp);
    connect(sbTMin, &ui::SpinButton::SpinDown, this, &frmParams::sbTMin_SpinDown);
}

ccConfig* frmParams::config() const
{
    // A null config means either that there is no callback or that the callback returned null, for
    // example after the main window was destroyed.
    return m_ties.config ? m_ties.config() : nullptr;
}

void frmParams::ActiveTransparence()
{
    ::ActiveTransparence(this);
}

void frmParams::ChangeVisibilité(quint8 lbTauxVisibilite)
{
    ::ChangeVisibilité(this, lbTauxVisibilite);
}

void frmParams::Form_Load()
{
    // Centred on its owner, the main window; on the screen while that window is hidden.
    const QWidget* owner = m_ties.owner.data();
    // For example, an owner centred at (500, 400) places the 349×380 dialog at (326, 210), since
    // width() / 2 is 174 in integer division.
    if (owner && owner->isVisible()) {
        setStartPosition(ui::StartPosition::Manual);
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    } else {
        setStartPosition(ui::StartPosition::CenterScreen);
    }

    // With no config, the four boxes stay empty and the spin buttons keep their start values.
    if (const ccConfig* cfg = config()) {
        txtTMin->setText(QString::number(cfg->tMin));
        txtTMax->setText(QString::number(cfg->tMax));
        txtNbPing->setText(QString::number(cfg->NbPing));
        TxtDelay->setText(QString::number(cfg->Delay));
        sbTMin->setValue(cfg->tMin);
        sbTMax->setValue(cfg->tMax);
        sbNbPing->setValue(cfg->NbPing);
        sbDelay->setValue(cfg->Delay);
    }

    IniFichier(ProgramIniPath());
    TxtConnect->setText(IniLit(settings::Download::Connexion));

    // Transparency is offered only where the stored system had it, by its exact name.
    if (!osOffersTransparency(IniLit(settings::General::OS))) {
        Check1->setEnabled(false);
        Check1->setValue(0);
    } else {
        Check1->setEnabled(true);
        if (settingIsOne(IniLit(settings::General::Transparence))) {
            Check1->setValue(1);
            // A stored 1 applies transparency to the dialog at once, not only after Valider.
            ActiveTransparence();
        } else {
            Check1->setValue(0);
        }
    }

    Check2->setValue(settingIsOne(IniLit(settings::News::Startup)) ? 1 : 0);

    // The first Help key that is not 1 ends the reading.
    bool allHelp = true;
    for (const IniKey& help : {settings::Download::Help, settings::Palloxs::Help, settings::Update::Help}) {
        if (!settingIsOne(IniLit(help))) {
            allHelp = false;
            break;
        }
    }
    // Check3 is ticked only when all three Help keys read 1, for example 1, 1 and 0 leaves it
    // clear.
    Check3->setValue(allHelp ? 1 : 0);

    Check4->setValue(settingIsOne(IniLit(settings::General::IPfix)) ? 1 : 0);

    // The stored visibility level is converted to a byte and applied to this dialog.
    ChangeVisibilité(settingVisibility(IniLit(settings::General::Visibilité)));
}

void frmParams::cmdOK_Click()
{
    if (ccConfig* cfg = config()) {
        // The boxes only ever hold numbers the dialog wrote.
        cfg->tMin = txtTMin->text().toInt();
        cfg->tMax = txtTMax->text().toInt();
        cfg->NbPing = txtNbPing->text().toInt();
        cfg->Delay = TxtDelay->text().toInt();
        // The new values are already in the shared config before saving, so the main window picks
        // them up directly when paramsSaved arrives.
        cfg->SaveParams();
    }

    IniFichier(ProgramIniPath());
    IniEcrit(settings::Download::Connexion, TxtConnect->text());
    IniEcrit(settings::General::Transparence, flag(Check1));
    IniEcrit(settings::News::Startup, flag(Check2));
    // One check box sets all three Help keys alike, which matches how Form_Load reads them.
    const QString help = flag(Check3);
    IniEcrit(settings::Download::Help, help);
    IniEcrit(settings::Palloxs::Help, help);
    IniEcrit(settings::Update::Help, help);
    IniEcrit(settings::General::IPfix, flag(Check4));

    // paramsSaved is emitted before unload(), so the main window restarts its graph while the
    // dialog still exists.
    emit paramsSaved();
    unload();
}

void frmParams::cmdCancel_Click()
{
    unload();
}

void frmParams::cmdDefaut_Click()
{
    // Both notice buttons close the dialog without saving anything.
    unload();
    ui::form<Frminfodefaut>()->show();
}

void frmParams::CmdStat_Click()
{
    unload();
    ui::form<Frminfostats>()->show();
}

void frmParams::sbNbPing_Change()
{
    // The box follows every change of the spin button, whatever its source.
    txtNbPing->setText(QString::number(sbNbPing->value()));
}

void frmParams::sbDelay_Change()
{
    TxtDelay->setText(QString::number(sbDelay->value()));
}

// The minimum can never be brought up to the maximum, nor the maximum down to the minimum:
// a press that would do so is taken back.
void frmParams::sbTMax_SpinUp()
{
    txtTMax->setText(QString::number(sbTMax->value()));
}

void frmParams::sbTMax_SpinDown()
{
    // For example, with tMin at 200 and tMax at 210, a down press brings tMax to 200, and 200 ≥
    // 200 raises it back to 210.
    if (sbTMin->value() >= sbTMax->value())
        sbTMax->setValue(sbTMax->value() + sbTMax->smallChange());
    txtTMax->setText(QString::number(sbTMax->value()));
}

void frmParams::sbTMin_SpinUp()
{
    // For example, with tMin at 190 and tMax at 200, an up press brings tMin to 200, and it is put
    // back to 190.
    if (sbTMin->value() >= sbTMax->value())
        sbTMin->setValue(sbTMin->value() - sbTMin->smallChange());
    txtTMin->setText(QString::number(sbTMin->value()));
}

void frmParams::sbTMin_SpinDown()
{
    // A down press on the minimum and an up press on the maximum only widen the gap, so they need
    // no check.
    txtTMin->setText(QString::number(sbTMin->value()));
}
