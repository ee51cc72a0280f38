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
#include "Update/EchecSysteme.h"
#include "Update/ExecuteFichier.h"
#include "Update/FichiersINI.h"
#include "Update/Module.h"
#include "Update/SupprimerRepertoire.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace
{

const QString Section = u"Vestrade Direct Update"_s;
const QString CRLF = u"\r\n"_s;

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

bool numerique(const QString& texte)
{
    if (texte.isEmpty())
        return false;
    for (const QChar c : texte) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Whether `serveur` names a later version than `installee`: the dot-separated parts
// compared as whole numbers, one by one; a missing part counts as 0.
bool plusRecente(const QString& serveur, const QString& installee)
{
    const QStringList a = serveur.split(u'.'), b = installee.split(u'.');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        QString x = i < a.size() ? a.at(i) : QString(), y = i < b.size() ? b.at(i) : QString();
        // Digits only here: compared by length once leading zeros are gone, then by text,
        // so no length of number overflows.
        while (x.startsWith(u'0'))
            x.remove(0, 1);
        while (y.startsWith(u'0'))
            y.remove(0, 1);
        if (x.size() != y.size())
            return x.size() > y.size();
        if (x != y)
            return x > y;
    }
    return false;
}

bool existe(const QString& chemin)
{
    // Folders and files, not hidden ones: what the scripts' existence tests see.
    return platform::fileExists(chemin,
                                platform::AttrNormal | platform::AttrReadOnly | platform::AttrDirectory);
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
        const bool pleine = m_longueur > 0 && m_barre->value() == m_longueur;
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
    connect(Text2, &ui::TextBox::Change, this, [this] { Text2->moveCaretToEnd(); });

    ProgressBar1 = new ui::ProgressBar(this, QRect(224, 300, 185, 25));
    Command1 = ui::buttonOver(this, m_skin, u"Command1"_s, u"Lancer la mise à jour"_s);
    Command2 = ui::buttonOver(this, m_skin, u"Command2"_s, u"Fermer le module de mise à jour"_s);
    Startmouse = ui::buttonPictures(m_skin, u"Command1"_s);
    Fermermouse = ui::buttonPictures(m_skin, u"Command2"_s);

    connect(Command1, &ui::Image::Click, this, [this] { Command1_Click(); });
    connect(Command2, &ui::Image::Click, this, [this] { Command2_Click(); });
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
    if (Terminé == 0)
        cancel = 1;
}

void Fenêtre::SéquenceChargement()
{
    Terminé = 1;
    Arrêt = 0;
    CheminApp = platform::programFolder();
    while (CheminApp.size() > 1 && (CheminApp.endsWith(u'/') || CheminApp.endsWith(u'\\')))
        CheminApp.chop(1);

    const QString langue = cheminNatif(CheminApp + u'\\' + NomProgramme() + u".lng"_s);
    if (!fichierExiste(langue)) {
        boîte(u"Error :"_s + CRLF + CRLF + u"Can not find the language file."_s + CRLF + CRLF + CRLF +
                  u"Please contact technical support of software."_s,
              ui::mb::Critical | ui::mb::Ok);
        unload();
        return;
    }
    const QString configuration = cheminNatif(CheminApp + u'\\' + NomProgramme() + u".cfg"_s);
    if (!fichierExiste(configuration)) {
        boîte(texte(u"ConfigurationFileError"_s).replace(u"%CRLF%"_s, CRLF), ui::mb::Critical | ui::mb::Ok);
        unload();
        return;
    }
    sansPanne([&] {
        ChargeFichier(configuration, Text1);
        InterprèteScript();
    });

    setCaption(texte(u"WindowsCaption"_s).replace(u"%TITLE%"_s, Titre));
    metJournal(texte(u"WelcomeMessage"_s).replace(u"%CRLF%"_s, CRLF).replace(u"%TITLE%"_s, Titre));
    ProgressBar1->setToolTip(texte(u"ProgressionBar"_s));
    Text1.clear();

    Echec = 0;
    MajTrouvée = 0;
    Terminé = 0;
    if (!parcourtInfos(&Fenêtre::InterprèteScript2))
        return;
    if (Label4->caption().isEmpty())
        Label4->setCaption(Label3->caption());
    if (Arrêt == 1) {
        supprimeCopie();
        Terminé = 1;
        unload();
        return;
    }
    supprimeCopie();
    ajouteJournal(
        texte(Echec == 0 ? u"UpdateInformationsFileEndScanMessage"_s : u"UpdateFailedErrorMessage"_s));
    Terminé = 1;
    activeBoutons(true);
}

// The version file read, then the server's information file fetched and read, each through
// `lecture`. False when the window is done with (a missing version file unloads it, a
// failed fetch leaves it idle).
bool Fenêtre::parcourtInfos(void (Fenêtre::*lecture)())
{
    const QString version = cheminNatif(FichierVersion);
    if (!fichierExiste(version)) {
        Terminé = 1;
        boîte(texte(u"VersionFileError"_s).replace(u"%CRLF%"_s, CRLF), ui::mb::Critical | ui::mb::Ok);
        unload();
        return false;
    }
    sansPanne([&] {
        ChargeFichier(version, Text1);
        (this->*lecture)();
    });

    metJournal(texte(u"UpdateInformationsFileResearchMessage"_s));
    ui::doEvents();
    if (!TéléchargeFichier(AdresseInfos, cheminNatif(FichierVersion + u".tmp"_s))) {
        ajouteJournal(texte(u"UdpateInformationsFileErrorMessage"_s).replace(u"%CRLF%"_s, CRLF));
        Terminé = 1;
        activeBoutons(true);
        return false;
    }
    ajouteJournal(texte(u"UpdateInformationsFileFoundAndDownloadedMessage"_s));
    ui::doEvents();
    sansPanne([&] {
        ChargeFichier(cheminNatif(FichierVersion + u".tmp"_s), Text1);
        ajouteJournal(texte(u"UpdateInformationsFileScanMessage"_s));
        ui::doEvents();
        (this->*lecture)();
    });
    return true;
}

void Fenêtre::Command1_Click()
{
    Text1.clear();
    Echec = 0;
    MajTrouvée = 0;
    Terminé = 0;
    activeBoutons(false);
    if (!parcourtInfos(&Fenêtre::InterprèteScript))
        return;
    if (Arrêt == 1) {
        supprimeCopie();
        Terminé = 1;
        unload();
        return;
    }
    supprimeCopie(); // a re-check has already deleted it
    if (MajTrouvée == 0)
        ajouteJournal(texte(u"NoUpdateAvailableMessage"_s));
    ajouteJournal(
        texte(Echec == 0 ? u"UpdateInformationsFileEndScanMessage"_s : u"UpdateFailedErrorMessage"_s));
    Terminé = 1;
    activeBoutons(true);
}

void Fenêtre::Command2_Click()
{
    const QString moniteur = cheminNatif(CheminApp + u'\\' + programFiles::Monitor.toString());
    platform::startProgram(moniteur, {}, CheminApp);
    unload();
}

bool Fenêtre::TéléchargeFichier(const QString& url, const QString& cible)
{
    Progression progression(ProgressBar1);
    if (cible.isEmpty() || !platform::downloadFile(url, cible, u"Vestrade Direct Update"_s, progression))
        return false;
    // Programs come as ".exe" files, which start by their name alone where the scripts
    // come from: here they need the right to run.
    if (cible.endsWith(u".exe"_s, Qt::CaseInsensitive)) {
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

// ---- helpers ---------------------------------------------------------------------------

QString Fenêtre::texte(const QString& cle) const
{
    return LitValeurINI(cheminNatif(CheminApp + u'\\' + NomProgramme() + u".lng"_s), Section, cle);
}

QString Fenêtre::cheminScript(const QString& argument) const
{
    return argument.startsWith(u'\\') ? CheminApp + argument : argument;
}

void Fenêtre::metJournal(const QString& texte)
{
    m_journal = texte;
    QString affiche = m_journal;
    affiche.replace(CRLF, u"\n"_s);
    Text2->setText(affiche);
}

void Fenêtre::ajouteJournal(const QString& message)
{
    metJournal(m_journal + CRLF + message);
}

void Fenêtre::boîte(const QString& texte, int style)
{
    ui::msgBox(texte, style | ui::mb::Foreground, titreBoites());
}

void Fenêtre::erreurGénérique(const QString& erreur, const QString& ligne)
{
    QString message = texte(u"GenericErrorDialog"_s);
    message.replace(u"%CRLF%"_s, CRLF);
    message.replace(u"%ERROR%"_s, erreur);
    message.replace(u"%CML%"_s, ligne);
    boîte(message, ui::mb::Critical | ui::mb::Ok);
}

void Fenêtre::activeBoutons(bool on)
{
    Command1->setEnabled(on);
    Command2->setEnabled(on);
}

void Fenêtre::supprimeCopie()
{
    const QString copie = cheminNatif(FichierVersion + u".tmp"_s);
    if (!copie.isEmpty())
        platform::removeEntry(copie);
}

void Fenêtre::sansPanne(const std::function<void()>& etape)
{
    try {
        etape();
    } catch (const EchecSysteme& e) {
        MajTrouvée = 1;
        Echec = 1;
        erreurGénérique(e.description, QString());
    }
}

// ---- the script language -----------------------------------------------------------------

void Fenêtre::ExtraitChamp(QString& texte, QString& champ)
{
    const qsizetype fin = texte.indexOf(u';');
    if (fin < 0) {
        champ += texte;
        texte.clear();
        return;
    }
    champ += texte.left(fin);
    texte.remove(0, fin);
}

QString Fenêtre::lireLigne()
{
    const qsizetype cr = Text1.indexOf(u'\r');
    QString ligne = cr < 0 ? Text1 : Text1.left(cr);
    // The CR and the character after it, normally LF.
    Text1.remove(0, cr < 0 ? Text1.size() : cr + 2);
    return ligne;
}

void Fenêtre::InterprèteScript2()
{
    interprète(false);
}

void Fenêtre::InterprèteScript()
{
    interprète(true);
}

void Fenêtre::interprète(bool complet)
{
    bool capture = false;
    QString ligne;
    try {
        while (!Text1.isEmpty()) {
            ligne = lireLigne();
            if (ligne.isEmpty())
                continue;
            if (!complet) {
                const QString nom = ligne.left(3), argument = ligne.mid(4);
                if (nom == u"ADR")
                    AdresseInfos = argument;
                else if (nom == u"LOC")
                    FichierVersion = cheminScript(argument);
                else if (nom == u"TIT")
                    Titre = argument;
                else if (nom == u"VER") {
                    VersionLocale = argument;
                    m_versionInstallée = argument;
                    Label3->setCaption(argument);
                } else if (nom == u"CMV")
                    scanCMV(argument);
                continue;
            }
            const QString nom = ligne.left(3);
            if (nom == u"CMV" || nom == u"MKD" || nom == u"RMD" || nom == u"DEL" || nom == u"DWN")
                capture = true;
            if (!commande(ligne, capture))
                return;
        }
    } catch (const EchecSysteme& e) {
        if (!capture)
            throw;
        MajTrouvée = 1;
        Echec = 1;
        erreurGénérique(e.description, ligne);
    }
}

void Fenêtre::scanCMV(const QString& argument)
{
    // A line without its separators shows nothing.
    QString reste = argument, version;
    ExtraitChamp(reste, version);
    if (reste.count(u';') < 2)
        return;
    Label4->setCaption(version);
    VersionLocale.remove(u'.');
    if (!numerique(VersionLocale)) {
        MajTrouvée = 1;
        Echec = 1;
    }
}

bool Fenêtre::commande(const QString& ligne, bool capture)
{
    const QString nom = ligne.left(3);
    // A line of three characters has no argument: reading it fails where failures are caught.
    auto argument = [&ligne, capture] {
        if (ligne.size() < 4 && capture)
            throw EchecSysteme{u"Argument absent"_s};
        return ligne.mid(4);
    };
    auto echec = [this, &ligne](const QString& cle) {
        MajTrouvée = 1;
        Echec = 1;
        erreurGénérique(texte(cle), ligne);
        return false;
    };

    if (nom == u"ADR") {
        AdresseInfos = argument();
    } else if (nom == u"LOC") {
        FichierVersion = cheminScript(argument());
    } else if (nom == u"TIT") {
        Titre = argument();
    } else if (nom == u"VER") {
        VersionLocale = argument();
        m_versionInstallée = VersionLocale;
    } else if (nom == u"CMV") {
        return commandeCMV(ligne, argument());
    } else if (nom == u"OFF") {
        Arrêt = 1;
        return false;
    } else if (nom == u"MKD") {
        const QString chemin = cheminNatif(cheminScript(argument()));
        if (!existe(chemin)) {
            ajouteJournal(texte(u"CreateDirectory"_s));
            ui::doEvents();
            if (chemin.isEmpty() || !QDir().mkdir(chemin))
                throw EchecSysteme{u"Le dossier ne peut pas être créé : "_s + chemin};
            ajouteJournal(texte(u"DirectoryCreated"_s));
        }
    } else if (nom == u"RMD") {
        const QString chemin = cheminNatif(cheminScript(argument()));
        if (existe(chemin)) {
            ajouteJournal(texte(u"DeleteMessage"_s));
            ui::doEvents();
            if (!QDir().rmdir(chemin))
                throw EchecSysteme{u"Le dossier ne peut pas être supprimé : "_s + chemin};
            ajouteJournal(texte(u"EndDeleteMessage"_s));
        }
    } else if (nom == u"EXE") {
        QString ligneCommande = argument();
        const bool attente = ligneCommande.startsWith(u"WAIT:"_s);
        if (attente)
            ligneCommande.remove(0, 5);
        if (!LanceProgramme(cheminScript(ligneCommande), attente, 1))
            return echec(u"LaunchError"_s);
    } else if (nom == u"ERD") {
        QString dossier = argument();
        if (!dossier.endsWith(u'\\'))
            dossier += u'\\';
        const QString chemin = cheminNatif(cheminScript(dossier));
        if (existe(chemin)) {
            ajouteJournal(texte(u"DeleteMessage"_s));
            ui::doEvents();
            if (!EffaceRépertoire(chemin))
                return echec(u"EraseDirectoryError"_s);
            ajouteJournal(texte(u"EndDeleteMessage"_s));
        }
    } else if (nom == u"DEL") {
        const QString chemin = cheminNatif(cheminScript(argument()));
        if (platform::fileExists(chemin, platform::AttrNormal | platform::AttrReadOnly |
                                             platform::AttrHidden | platform::AttrSystem)) {
            ajouteJournal(texte(u"DeleteMessage"_s));
            ui::doEvents();
            QFile::setPermissions(chemin, QFile::permissions(chemin) | QFile::ReadOwner | QFile::WriteOwner);
            if (!QFile::remove(chemin))
                throw EchecSysteme{u"Le fichier ne peut pas être supprimé : "_s + chemin};
            ajouteJournal(texte(u"EndDeleteMessage"_s));
        }
    } else if (nom == u"MSG") {
        boîte(argument().replace(u"%CRLF%"_s, CRLF), ui::mb::Information | ui::mb::Ok);
    } else if (nom == u"DWN") {
        QString reste = argument(), url, cible;
        ExtraitChamp(reste, url);
        if (reste.isEmpty())
            throw EchecSysteme{u"Champ absent"_s};
        reste.remove(0, 1);
        ExtraitChamp(reste, cible);
        ajouteJournal(texte(u"DownloadMessage"_s).replace(u"%CRLF%"_s, CRLF));
        ui::doEvents();
        if (!TéléchargeFichier(url, cheminNatif(cheminScript(cible))))
            return echec(u"DownloadError"_s);
        ajouteJournal(texte(u"EndDownloadMessage"_s));
    } else {
        return echec(u"UnknownCommand"_s);
    }
    return true;
}

bool Fenêtre::commandeCMV(const QString& ligne, const QString& argument)
{
    QString reste = argument, version, description, url;
    ExtraitChamp(reste, version);
    if (reste.isEmpty())
        throw EchecSysteme{u"Champ absent"_s};
    reste.remove(0, 1);
    ExtraitChamp(reste, description);
    description.replace(u"%CRLF%"_s, CRLF).replace(u"%PTV%"_s, u";"_s);
    if (reste.isEmpty())
        throw EchecSysteme{u"Champ absent"_s};
    reste.remove(0, 1);
    ExtraitChamp(reste, url);

    VersionLocale.remove(u'.');
    if (!numerique(VersionLocale)) {
        MajTrouvée = 1;
        Echec = 1;
        boîte(texte(u"InvalidVersionNumberInVersionFileError"_s).replace(u"%CRLF%"_s, CRLF),
              ui::mb::Critical | ui::mb::Ok);
        return false;
    }
    QString serveur = version;
    serveur.remove(u'.');
    if (!numerique(serveur)) {
        MajTrouvée = 1;
        Echec = 1;
        erreurGénérique(texte(u"InvalidVersionNumberError"_s), ligne);
        return false;
    }
    if (!plusRecente(version, m_versionInstallée))
        return true;

    MajTrouvée = 1;
    ajouteJournal(texte(u"UpdateFound"_s).replace(u"%TITLE%"_s, Titre));
    boîte(texte(u"UpdateFoundDescriptionDialog"_s)
              .replace(u"%CRLF%"_s, CRLF)
              .replace(u"%TITLE%"_s, Titre)
              .replace(u"%DESCRIPTION%"_s, description),
          ui::mb::Information | ui::mb::Ok);
    if (ui::msgBox(texte(u"InstallUpdate"_s), ui::mb::YesNo | ui::mb::Question | ui::mb::Foreground,
                   titreBoites()) != ui::MsgAnswer::Yes) {
        ajouteJournal(texte(u"UpdateCanceledByUser"_s));
        return false;
    }
    ajouteJournal(texte(u"Updating"_s).replace(u"%CRLF%"_s, CRLF));
    ui::doEvents();
    const QString script = cheminNatif(CheminApp + u"\\Script.qsx"_s);
    if (!TéléchargeFichier(url, script)) {
        Echec = 1;
        erreurGénérique(texte(u"DownloadUpdateScriptError"_s), ligne);
        return false;
    }

    Text3 = Text1;
    Text1.clear();
    ChargeFichier(script, Text1);
    InterprèteScript();
    if (!QFile::exists(script) || !QFile::remove(script))
        throw EchecSysteme{u"Le fichier ne peut pas être supprimé : "_s + script};
    if (Arrêt == 1 || Echec == 1)
        return false;

    Text1 = Text3;
    ajouteJournal(texte(u"UpdateFinished"_s));
    SéquenceChargement();
    return true;
}
