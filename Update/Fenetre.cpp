/*
 * Runs the updater window. It builds the skin, two version labels, a log, a progress bar and two
 * picture buttons. On load, SéquenceChargement checks the language, configuration and version
 * files and runs the configuration script. It then downloads the server's information file and has
 * the interpreter read it in Scan mode. The start button repeats the reading with the Complet
 * reader, and termineVérification closes or re-enables the buttons. Terminé is false while a check
 * runs, and Form_Unload refuses to close then. The interpreter calls back through the
 * HôteInterpréteur overrides. The log is kept with CR LF and shown with "\n".
 */
#include "Update/Fenetre.h"

#include "common/ProgramFiles.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/HttpDownload.h"
#include "platform/Process.h"
#include "ui/Events.h"
#include "ui/Fonts.h"
#include "ui/Hover.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/ProgressBar.h"
#include "ui/TextBox.h"
#include "Update/Chemins.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace
{

const QString CRLF = u"\r\n"_s;

// These places are shared by the controls and by the skin fields drawn around them.
constexpr QRect placeLabel3{240, 32, 257, 17};
constexpr QRect placeLabel4{240, 63, 257, 17};
constexpr QRect placeText2{120, 111, 392, 151};

ui::SkinLayout skinFenetre()
{
    ui::SkinLayout s;
    s.key = u"Update/Fenetre"_s;
    s.size = QSize(519, 345);
    s.band = 0;
    s.outline = false;
    // The white fields are 3 px wider on each side and 1 px taller than the labels, and 1 px
    // larger all round than the log.
    s.fields = {
        {QRect(8, 8, 104, 329), ui::skin::Band, {}},
        {placeLabel3.adjusted(-3, -1, 3, 1), Qt::white, {}},
        {placeLabel4.adjusted(-3, -1, 3, 1), Qt::white, {}},
        {placeText2.adjusted(-1, -1, 1, 1), Qt::white, u"Journal"_s},
    };
    s.buttons = {
        {u"Command1"_s, QRect(132, 281, 84, 56), u"Démarrer"_s, ui::Glyph::Update},
        {u"Command2"_s, QRect(414, 281, 85, 56), u"Fermer"_s, ui::Glyph::Quit},
    };
    s.texts = {
        {QRect(8, 40, 104, 20), u"Norvane"_s, Qt::white, Qt::AlignCenter, 11, true},
        {QRect(8, 62, 104, 18), u"Live Update"_s, Qt::white, Qt::AlignCenter, 8.25, false},
        {QRect(112, 32, 122, 17), u"Votre version :"_s, ui::skin::Caption, Qt::AlignRight | Qt::AlignVCenter,
         8.25, false},
        {QRect(112, 63, 122, 17), u"Version disponible :"_s, ui::skin::Caption,
         Qt::AlignRight | Qt::AlignVCenter, 8.25, false},
    };
    return s;
}

QIcon iconeProgramme()
{
    QIcon icone;
    // Each size gets a rounded square with radius size/6, for example 8 px at 48, with the glyph
    // in its middle 70%.
    for (const int taille : {16, 32, 48}) {
        QPixmap p(taille, taille);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(ui::skin::Band);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, taille, taille), taille / 6.0, taille / 6.0);
        ui::paintGlyph(painter, ui::Glyph::Update,
                       QRectF(taille * 0.15, taille * 0.15, taille * 0.7, taille * 0.7), Qt::white);
        painter.end();
        icone.addPixmap(p);
    }
    return icone;
}

ui::Label* etiquette(QWidget* parent, const QRect& place, const QString& caption)
{
    auto* l = new ui::Label(parent, place);
    l->setFont(ui::defaultFont());
    l->setTransparent(true);
    l->setWordWrap(false);
    l->setCaption(caption);
    return l;
}

// `texte` cut with an ellipsis to `largeur` pixels. Characters are cut first, a pixel or
// more each, so that the cost is what the width holds and not what the text holds.
QString ajuste(const QString& texte, const QFontMetrics& police, int largeur)
{
    // At least one character is kept even for a width of 0 or less. At 300 px, the text is first
    // cut to 300 characters plus an ellipsis, then elidedText trims it by pixels.
    const qsizetype garde = std::max(1, largeur);
    const QString court = texte.size() > garde ? texte.left(garde) + u'\u2026' : texte;
    return police.elidedText(court, Qt::ElideRight, largeur);
}

bool fichierExiste(const QString& chemin)
{
    return platform::fileExists(chemin, platform::AttrNormal | platform::AttrReadOnly);
}

class Progression : public platform::DownloadObserver
{
public:
    explicit Progression(ui::ProgressBar* barre) : m_barre(barre) {}
    void lengthKnown(qint32 length) override
    {
        m_longueur = length;
        // An unknown length (0 or less) leaves the bar untouched, and received then ignores the
        // bytes.
        if (length > 0) {
            m_barre->setMax(length);
            m_barre->setValue(0);
        }
    }
    void received(int bytes) override
    {
        if (m_longueur > 0)
            m_barre->setValue(m_barre->value() + bytes);
    }
    // The bar goes back to empty once a download ends.
    void ended() override { m_barre->setValue(0); }
    void waitFor(std::uint32_t deadlineTick, const std::function<bool()>& ready) override
    {
        ui::waitUntil(deadlineTick, ready);
    }
    void betweenBlocks() override
    {
        // Blocks come every few microseconds from a near server: the window's events run
        // between two blocks once per millisecond, which no user can tell from every block.
        // The full bar is always shown before it goes back to 0.
        const std::uint32_t maintenant = platform::tickCount();
        // A full bar forces one more event pass, even within the same millisecond.
        const bool pleine = m_longueur > 0 && m_barre->value() == m_longueur;
        // tickCount counts milliseconds, so comparing it with the last tick limits the event runs
        // to one per millisecond.
        if (maintenant != m_dernierTour || pleine) {
            m_dernierTour = maintenant;
            ui::doEvents();
        }
    }

private:
    ui::ProgressBar* m_barre;
    qint32 m_longueur = 0;
    std::uint32_t m_dernierTour = 0;
};

} // namespace

// m_skin is built in the initializer list because the background picture and both buttons below
// are taken from it.
Fenêtre::Fenêtre() : m_skin(skinFenetre())
{
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setMinButton(false);
    setMaxButton(false);
    setCloseButton(true);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSize(518, 345);
    setBackColor(ui::skin::Body);
    setWindowIcon(iconeProgramme());

    Interface = new ui::Image(this, QRect(0, 0, 519, 345), ui::skinPicture(m_skin));
    Label3 = etiquette(this, placeLabel3, u"Impossible de lire votre version..."_s);
    Label4 = etiquette(this, placeLabel4, u"Serveur Indisponible..."_s);

    Text2 = new ui::TextBox(this, placeText2, true);
    Text2->setFont(ui::defaultFont());
    Text2->setReadOnly(true);
    Text2->setBorder(false);
    Text2->setWordWrap(true);
    // The caret follows every change so that the newest log lines stay in view.
    connect(Text2, &ui::TextBox::Change, this, [this] { Text2->moveCaretToEnd(); });

    ProgressBar1 = new ui::ProgressBar(this, QRect(224, 300, 185, 25));
    Command1 = ui::buttonOver(this, m_skin, u"Command1"_s, u"Lancer la mise à jour"_s);
    Command2 = ui::buttonOver(this, m_skin, u"Command2"_s, u"Fermer le module de mise à jour"_s);
    Startmouse = ui::buttonPictures(m_skin, u"Command1"_s);
    Fermermouse = ui::buttonPictures(m_skin, u"Command2"_s);

    connect(Command1, &ui::Image::Click, this, [this] { Command1_Click(); });
    connect(Command2, &ui::Image::Click, this, [this] { Command2_Click(); });
    // Picture index 1 is shown while the mouse is over a button, and index 0 when it moves back
    // onto the background.
    ui::wireHoverPictures({
        {Command1, {{Command1, Startmouse, 1}}},
        {Command2, {{Command2, Fermermouse, 1}}},
        {Interface, {{Command1, Startmouse, 0}, {Command2, Fermermouse, 0}}},
    });
}

Fenêtre::~Fenêtre() = default;

// ---- the window ----------------------------------------------------------------------

void Fenêtre::Form_Load()
{
    SéquenceChargement();
}

void Fenêtre::Form_Unload(int& cancel)
{
    // Closing is refused while a check or an update runs.
    if (!Terminé)
        cancel = 1;
}

void Fenêtre::SéquenceChargement()
{
    Interpréteur& script = m_interpréteur;
    // Terminé stays true through the early checks because each failure calls unload(), which
    // Form_Unload would cancel otherwise.
    Terminé = true;
    script.commenceChargement(platform::programFolder());

    if (!fichierExiste(script.fichierLangue())) {
        // This message is written directly in the code because the texts come from the language
        // file that is missing.
        boîte(u"Error :"_s + CRLF + CRLF + u"Can not find the language file."_s + CRLF + CRLF + CRLF +
                  u"Please contact technical support of software."_s,
              ui::mb::Critical | ui::mb::Ok);
        unload();
        return;
    }
    if (!fichierExiste(script.fichierConfiguration())) {
        boîte(texte(u"ConfigurationFileError"_s).replace(u"%CRLF%"_s, CRLF), ui::mb::Critical | ui::mb::Ok);
        unload();
        return;
    }
    script.exécuteConfiguration();

    // The title bar shows no more than the screen is wide.
    QFont titre = QApplication::font();
    titre.setBold(true);
    // The caption is cut to the screen's width, measured in the bold application font.
    setCaption(ajuste(texte(u"WindowsCaption"_s).replace(u"%TITLE%"_s, script.Titre), QFontMetrics(titre),
                      screen()->geometry().width()));
    metJournal(texte(u"WelcomeMessage"_s).replace(u"%CRLF%"_s, CRLF).replace(u"%TITLE%"_s, script.Titre));
    ProgressBar1->setToolTip(texte(u"ProgressionBar"_s));

    script.commenceVérification();
    Terminé = false;
    // A false result means the window is already unloading or left idle, so the end of the check
    // is skipped.
    if (!parcourtInfos(Interpréteur::Lecteur::Scan))
        return;
    // When the scan set no available version, the installed version is shown in its place.
    if (Label4->caption().isEmpty())
        Label4->setCaption(Label3->caption());
    termineVérification(false);
}

// The version file read, then the server's information file fetched and read, each by
// `lecteur`. False when the window is done with (a missing version file unloads it, a
// failed fetch leaves it idle).
bool Fenêtre::parcourtInfos(Interpréteur::Lecteur lecteur)
{
    Interpréteur& script = m_interpréteur;
    if (!fichierExiste(script.fichierVersion())) {
        // Terminé is set before unload() so that the close is not cancelled.
        Terminé = true;
        boîte(texte(u"VersionFileError"_s).replace(u"%CRLF%"_s, CRLF), ui::mb::Critical | ui::mb::Ok);
        unload();
        return false;
    }
    script.litFichier(script.fichierVersion(), lecteur);

    metJournal(texte(u"UpdateInformationsFileResearchMessage"_s));
    ui::doEvents();
    // On a failed fetch, the buttons come back and Terminé is true, so the window can be closed or
    // the check retried.
    if (!TéléchargeFichier(script.AdresseInfos, script.copieInfos())) {
        ajouteJournal(texte(u"UdpateInformationsFileErrorMessage"_s).replace(u"%CRLF%"_s, CRLF));
        Terminé = true;
        activeBoutons(true);
        return false;
    }
    ajouteJournal(texte(u"UpdateInformationsFileFoundAndDownloadedMessage"_s));
    ui::doEvents();
    script.litFichier(script.copieInfos(), lecteur, [this] {
        ajouteJournal(texte(u"UpdateInformationsFileScanMessage"_s));
        ui::doEvents();
    });
    return true;
}

// The end of a check, from the result of its run: OFF closes the window, otherwise the log
// says how it went and the buttons come back.
void Fenêtre::termineVérification(bool boutonDémarrer)
{
    // The result is read before the downloaded copy is deleted.
    const Interpréteur::Bilan bilan = m_interpréteur.bilan();
    supprimeCopie(); // after an update, the re-check has already deleted it
    if (bilan.Arrêt) {
        // Terminé is set first so that Form_Unload lets the window go.
        Terminé = true;
        unload();
        return;
    }
    // "No update" is written only after the start button, never after the check that runs on load.
    if (boutonDémarrer && !bilan.MajTrouvée)
        ajouteJournal(texte(u"NoUpdateAvailableMessage"_s));
    ajouteJournal(
        texte(!bilan.Echec ? u"UpdateInformationsFileEndScanMessage"_s : u"UpdateFailedErrorMessage"_s));
    Terminé = true;
    activeBoutons(true);
}

void Fenêtre::Command1_Click()
{
    m_interpréteur.commenceVérification();
    Terminé = false;
    // The buttons stay disabled until termineVérification or a failed fetch enables them again.
    activeBoutons(false);
    if (!parcourtInfos(Interpréteur::Lecteur::Complet))
        return;
    termineVérification(true);
}

void Fenêtre::Command2_Click()
{
    const QString dossier = m_interpréteur.CheminApp;
    // The monitor's path is built with a backslash, as the scripts write it, then made native by
    // cheminNatif.
    const QString moniteur = cheminNatif(dossier + u'\\' + programFiles::Monitor.toString());
    platform::startProgram(moniteur, {}, dossier);
    unload();
}

bool Fenêtre::TéléchargeFichier(const QString& url, const QString& cible)
{
    Progression progression(ProgressBar1);
    // An empty target returns false without any download.
    if (cible.isEmpty() || !platform::downloadFile(url, cible, NomAgent(), progression))
        return false;
    // Programs come as ".exe" files, which start by their name alone where the scripts
    // come from: here they need the right to run.
    if (cible.endsWith(u".exe"_s, Qt::CaseInsensitive)) {
        // Execute bits are added only where read bits exist. For example, 0644 becomes 0755, and
        // an owner-only 0600 becomes 0700.
        QFile::Permissions droits = QFile::permissions(cible);
        if (droits & QFile::ReadOwner)
            droits |= QFile::ExeOwner | QFile::ExeUser;
        if (droits & QFile::ReadGroup)
            droits |= QFile::ExeGroup;
        if (droits & QFile::ReadOther)
            droits |= QFile::ExeOther;
        QFile::setPermissions(cible, droits);
    }
    return true;
}

// ---- what the interpreter shows and asks ----------------------------------------------

void Fenêtre::ajouteJournal(const QString& message)
{
    // The lines already there were cut when they came.
    m_journal += CRLF + ajusteLignes(message);
    montreJournal();
}

void Fenêtre::montreVersionInstallée(const QString& version)
{
    // The version is cut to the label's pixel width, so a long text ends in an ellipsis.
    Label3->setCaption(ajuste(version, Label3->fontMetrics(), Label3->width()));
}

void Fenêtre::montreVersionDisponible(const QString& version)
{
    Label4->setCaption(ajuste(version, Label4->fontMetrics(), Label4->width()));
}

void Fenêtre::montre(const QString& texte, Boîte genre)
{
    boîte(texte, (genre == Boîte::Erreur ? ui::mb::Critical : ui::mb::Information) | ui::mb::Ok);
}

bool Fenêtre::demande(const QString& question)
{
    // Only a Yes answer gives true. Closing the box or answering No gives false.
    return ui::msgBox(question, ui::mb::YesNo | ui::mb::Question | ui::mb::Foreground, titreBoites()) ==
           ui::MsgAnswer::Yes;
}

void Fenêtre::laisseVivre()
{
    // Lets the window's events run during long interpreter work.
    ui::doEvents();
}

void Fenêtre::revérifie()
{
    // Runs the whole load sequence again, including the configuration script and the Scan reading.
    SéquenceChargement();
}

// ---- helpers ---------------------------------------------------------------------------

QString Fenêtre::texte(const QString& cle) const
{
    return m_interpréteur.texte(cle);
}

void Fenêtre::metJournal(const QString& texte)
{
    m_journal = ajusteLignes(texte);
    montreJournal();
}

QString Fenêtre::ajusteLignes(const QString& texte) const
{
    // A line of the log holds at most what the log shows at once.
    const QFontMetrics police = Text2->fontMetrics();
    // The limit is the number of visible lines times the width in pixels. For example, a height of
    // 151 with 15 px line spacing gives 10 lines, and 10 × 392 = 3920 px.
    const int largeur = (Text2->height() / std::max(1, police.lineSpacing())) * Text2->width();
    QStringList lignes = texte.split(CRLF);
    for (QString& ligne : lignes)
        ligne = ajuste(ligne, police, largeur);
    return lignes.join(CRLF);
}

void Fenêtre::montreJournal()
{
    QString affiche = m_journal;
    // The text box gets "\n" line ends, while m_journal keeps CR LF.
    affiche.replace(CRLF, u"\n"_s);
    Text2->setText(affiche);
}

void Fenêtre::boîte(const QString& texte, int style)
{
    ui::msgBox(texte, style | ui::mb::Foreground, titreBoites());
}

void Fenêtre::activeBoutons(bool on)
{
    Command1->setEnabled(on);
    Command2->setEnabled(on);
}

void Fenêtre::supprimeCopie()
{
    const QString copie = m_interpréteur.copieInfos();
    // Nothing is deleted when the interpreter has no copy path.
    if (!copie.isEmpty())
        platform::removeEntry(copie);
}
