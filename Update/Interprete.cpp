/*
 * Interprets the updater's scripts, taken line by line from the buffer Text1, in two modes. The
 * scan only records values and shows both versions, while the full run acts on folders, files,
 * programs, downloads and messages. Failures travel as EchecSysteme and end in one error box:
 * interprète shows it once a capturing command has been read, and otherwise sansPanne shows it
 * around litFichier. A CMV line that finds a later version downloads a nested script, interprets
 * it recursively in the same buffer, and puts this script's rest back afterwards. The window calls
 * commenceChargement, then exécuteConfiguration, then, for each check, commenceVérification before
 * the litFichier calls.
 */
#include "Update/Interprete.h"

#include "platform/Files.h"
#include "Update/Chemins.h"
#include "Update/EchecSysteme.h"
#include "Update/ExecuteFichier.h"
#include "Update/FichiersINI.h"
#include "Update/Module.h"
#include "Update/SupprimerRepertoire.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace
{

const QString CRLF = u"\r\n"_s;

// True only for non-empty text made of the ASCII digits 0 to 9: "120" passes, while "1.2", "" and
// "-1" fail, so callers remove the dots of a version first.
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
        // Example: "1.10" against "1.9": the first parts tie, then "10" has two characters against
        // one, so the server's version is later; "2.0" against "2" ties, as "0" and the missing
        // part both strip to empty text.
        if (x.size() != y.size())
            return x.size() > y.size();
        if (x != y)
            return x > y;
    }
    // Every part tied: an equal version is not later, so it triggers no update.
    return false;
}

bool existe(const QString& chemin)
{
    // Folders and files, not hidden ones: what the scripts' existence tests see.
    return platform::fileExists(chemin,
                                platform::AttrNormal | platform::AttrReadOnly | platform::AttrDirectory);
}

} // namespace

QString NomAgent()
{
    return u"Vestrade Direct Update"_s;
}

void ExtraitChamp(QString& texte, QString& champ)
{
    const qsizetype fin = texte.indexOf(u';');
    if (fin < 0) {
        champ += texte;
        texte.clear();
        return;
    }
    // The ";" itself stays at the front of texte, so callers drop it with remove(0, 1) before the
    // next field: "1.2;notes;url" gives champ "1.2" and leaves ";notes;url".
    champ += texte.left(fin);
    texte.remove(0, fin);
}

// ---- helpers ---------------------------------------------------------------------------

QString Interpréteur::texte(const QString& cle) const
{
    return LitValeurINI(fichierLangue(), NomAgent(), cle);
}

QString Interpréteur::cheminScript(const QString& argument) const
{
    // Arguments starting with a backslash are relative to the program folder: "\data" with
    // CheminApp "C:\Prog" gives "C:\Prog\data", and anything else is used as written.
    // commenceChargement strips trailing separators, so exactly one backslash joins the two.
    return argument.startsWith(u'\\') ? CheminApp + argument : argument;
}

void Interpréteur::erreurGénérique(const QString& erreur, const QString& ligne)
{
    QString message = texte(u"GenericErrorDialog"_s);
    message.replace(u"%CRLF%"_s, CRLF);
    message.replace(u"%ERROR%"_s, erreur);
    message.replace(u"%CML%"_s, ligne);
    m_hôte.montre(message, HôteInterpréteur::Boîte::Erreur);
}

void Interpréteur::sansPanne(const std::function<void()>& etape)
{
    // Only EchecSysteme is caught here; any other exception passes on to the caller.
    try {
        etape();
    } catch (const EchecSysteme& e) {
        MajTrouvée = true;
        Echec = true;
        erreurGénérique(e.description, QString());
    }
}

// ---- a check, as the window drives it -------------------------------------------------

void Interpréteur::commenceChargement(const QString& dossierProgramme)
{
    // Arrêt is cleared only here, not by commenceVérification, so an OFF line holds until the next
    // load.
    Arrêt = false;
    CheminApp = dossierProgramme;
    while (CheminApp.size() > 1 && (CheminApp.endsWith(u'/') || CheminApp.endsWith(u'\\')))
        CheminApp.chop(1);
}

QString Interpréteur::fichierLangue() const
{
    return cheminNatif(CheminApp + u'\\' + NomProgramme() + u".lng"_s);
}

QString Interpréteur::fichierConfiguration() const
{
    return cheminNatif(CheminApp + u'\\' + NomProgramme() + u".cfg"_s);
}

void Interpréteur::exécuteConfiguration()
{
    litFichier(fichierConfiguration(), Lecteur::Complet);
}

void Interpréteur::commenceVérification()
{
    // ChargeFichier appends, so text that an interrupted run left in the buffer would otherwise be
    // read again ahead of the next file.
    Text1.clear();
    Echec = false;
    MajTrouvée = false;
}

QString Interpréteur::fichierVersion() const
{
    return cheminNatif(FichierVersion);
}

QString Interpréteur::copieInfos() const
{
    return cheminNatif(FichierVersion + u".tmp"_s);
}

void Interpréteur::litFichier(const QString& chemin, Lecteur lecteur,
                              const std::function<void()>& avantLecture)
{
    // ChargeFichier runs outside interprète's capture, so a missing file reaches sansPanne
    // directly; avantLecture runs after the file is loaded and before it is read.
    sansPanne([&] {
        ChargeFichier(chemin, Text1);
        if (avantLecture)
            avantLecture();
        interprète(lecteur == Lecteur::Complet);
    });
}

// ---- the script language -----------------------------------------------------------------

QString Interpréteur::lireLigne()
{
    // Lines end with CR LF: "ADR a\r\nLOC b" yields "ADR a" and leaves "LOC b"; a last line
    // without CR is taken whole.
    const qsizetype cr = Text1.indexOf(u'\r');
    QString ligne = cr < 0 ? Text1 : Text1.left(cr);
    // The CR and the character after it, normally LF.
    Text1.remove(0, cr < 0 ? Text1.size() : cr + 2);
    return ligne;
}

void Interpréteur::InterprèteScript2()
{
    interprète(false);
}

void Interpréteur::InterprèteScript()
{
    interprète(true);
}

Interpréteur::Suite Interpréteur::interprète(bool complet)
{
    // Turns on at the first CMV, MKD, RMD, DEL or DWN line of this call and stays on; failures
    // before that are rethrown to the caller, and failures after it are reported here with the
    // failing line.
    bool capture = false;
    QString ligne;
    try {
        while (!Text1.isEmpty()) {
            ligne = lireLigne();
            if (ligne.isEmpty())
                continue;
            // The scan reads only five names and skips every other line; an argument starts after
            // the name and one separator, "VER 1.2" giving "1.2", and a short line gives empty
            // text instead of failing.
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
                    m_hôte.montreVersionInstallée(argument);
                } else if (nom == u"CMV")
                    scanCMV(argument);
                continue;
            }
            const QString nom = ligne.left(3);
            // Set before the command runs, so that command's own failure is already reported here.
            if (nom == u"CMV" || nom == u"MKD" || nom == u"RMD" || nom == u"DEL" || nom == u"DWN")
                capture = true;
            const Suite suite = commande(ligne, capture);
            if (suite != Suite::Continue)
                return suite;
        }
    } catch (const EchecSysteme& e) {
        if (!capture)
            throw;
        MajTrouvée = true;
        Echec = true;
        erreurGénérique(e.description, ligne);
        return Suite::Interrompue;
    }
    return Suite::Fin;
}

void Interpréteur::scanCMV(const QString& argument)
{
    // A line without its separators shows nothing.
    QString reste = argument, version;
    ExtraitChamp(reste, version);
    // "1.3;notes;url" leaves ";notes;url", which has two separators, so the version is shown; a
    // line with fewer fields shows nothing.
    if (reste.count(u';') < 2)
        return;
    m_hôte.montreVersionDisponible(version);
    // The dots are removed from VersionLocale itself, which is why m_versionInstallée keeps the
    // dotted form for plusRecente.
    VersionLocale.remove(u'.');
    if (!numerique(VersionLocale)) {
        MajTrouvée = true;
        Echec = true;
    }
}

Interpréteur::Suite Interpréteur::commande(const QString& ligne, bool capture)
{
    const QString nom = ligne.left(3);
    // A line of three characters has no argument: reading it fails where failures are caught.
    auto argument = [&ligne, capture] {
        if (ligne.size() < 4 && capture)
            throw EchecSysteme{u"Argument absent"_s};
        return ligne.mid(4);
    };
    // Unlike a thrown EchecSysteme, these failures are reported whatever the capture state, with
    // the language text of cle.
    auto echec = [this, &ligne](const QString& cle) {
        MajTrouvée = true;
        Echec = true;
        erreurGénérique(texte(cle), ligne);
        return Suite::Interrompue;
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
        Arrêt = true;
        return Suite::Interrompue;
    } else if (nom == u"MKD") {
        const QString chemin = cheminNatif(cheminScript(argument()));
        if (!existe(chemin)) {
            m_hôte.ajouteJournal(texte(u"CreateDirectory"_s));
            m_hôte.laisseVivre();
            // QDir::mkdir makes one level only, so the parent must already exist.
            if (chemin.isEmpty() || !QDir().mkdir(chemin))
                throw EchecSysteme{u"Le dossier ne peut pas être créé : "_s + chemin};
            m_hôte.ajouteJournal(texte(u"DirectoryCreated"_s));
        }
    } else if (nom == u"RMD") {
        const QString chemin = cheminNatif(cheminScript(argument()));
        if (existe(chemin)) {
            m_hôte.ajouteJournal(texte(u"DeleteMessage"_s));
            m_hôte.laisseVivre();
            // QDir::rmdir removes only an empty folder; a tree needs ERD.
            if (!QDir().rmdir(chemin))
                throw EchecSysteme{u"Le dossier ne peut pas être supprimé : "_s + chemin};
            m_hôte.ajouteJournal(texte(u"EndDeleteMessage"_s));
        }
    } else if (nom == u"EXE") {
        QString ligneCommande = argument();
        // "EXE WAIT:\setup.exe" passes attente as true and the path "\setup.exe", resolved against
        // the program folder.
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
            m_hôte.ajouteJournal(texte(u"DeleteMessage"_s));
            m_hôte.laisseVivre();
            // ERD neither turns capture on nor throws: its failure always goes through echec.
            if (!EffaceRépertoire(chemin))
                return echec(u"EraseDirectoryError"_s);
            m_hôte.ajouteJournal(texte(u"EndDeleteMessage"_s));
        }
    } else if (nom == u"DEL") {
        const QString chemin = cheminNatif(cheminScript(argument()));
        // Unlike existe, hidden and system files count here; read and write permissions for the
        // owner are added first so that a read-only file can be removed.
        if (platform::fileExists(chemin, platform::AttrNormal | platform::AttrReadOnly |
                                             platform::AttrHidden | platform::AttrSystem)) {
            m_hôte.ajouteJournal(texte(u"DeleteMessage"_s));
            m_hôte.laisseVivre();
            QFile::setPermissions(chemin, QFile::permissions(chemin) | QFile::ReadOwner | QFile::WriteOwner);
            if (!QFile::remove(chemin))
                throw EchecSysteme{u"Le fichier ne peut pas être supprimé : "_s + chemin};
            m_hôte.ajouteJournal(texte(u"EndDeleteMessage"_s));
        }
    } else if (nom == u"MSG") {
        m_hôte.montre(argument().replace(u"%CRLF%"_s, CRLF), HôteInterpréteur::Boîte::Information);
    } else if (nom == u"DWN") {
        QString reste = argument(), url, cible;
        ExtraitChamp(reste, url);
        if (reste.isEmpty())
            throw EchecSysteme{u"Champ absent"_s};
        reste.remove(0, 1);
        ExtraitChamp(reste, cible);
        m_hôte.ajouteJournal(texte(u"DownloadMessage"_s).replace(u"%CRLF%"_s, CRLF));
        m_hôte.laisseVivre();
        if (!m_hôte.TéléchargeFichier(url, cheminNatif(cheminScript(cible))))
            return echec(u"DownloadError"_s);
        m_hôte.ajouteJournal(texte(u"EndDownloadMessage"_s));
    } else {
        return echec(u"UnknownCommand"_s);
    }
    return Suite::Continue;
}

Interpréteur::Suite Interpréteur::commandeCMV(const QString& ligne, const QString& argument)
{
    // Three fields, version;description;url; %PTV% lets a description carry a ";" without
    // splitting it.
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

    // Both versions are checked as digits once their dots are gone: the installed one fails with
    // its own box and no script line, and the server's fails with the failing line.
    VersionLocale.remove(u'.');
    if (!numerique(VersionLocale)) {
        MajTrouvée = true;
        Echec = true;
        m_hôte.montre(texte(u"InvalidVersionNumberInVersionFileError"_s).replace(u"%CRLF%"_s, CRLF),
                      HôteInterpréteur::Boîte::Erreur);
        return Suite::Interrompue;
    }
    QString serveur = version;
    serveur.remove(u'.');
    if (!numerique(serveur)) {
        MajTrouvée = true;
        Echec = true;
        erreurGénérique(texte(u"InvalidVersionNumberError"_s), ligne);
        return Suite::Interrompue;
    }
    // Compared in dotted form, using m_versionInstallée, since VersionLocale has just lost its
    // dots.
    if (!plusRecente(version, m_versionInstallée))
        return Suite::Continue;

    MajTrouvée = true;
    m_hôte.ajouteJournal(texte(u"UpdateFound"_s).replace(u"%TITLE%"_s, Titre));
    m_hôte.montre(texte(u"UpdateFoundDescriptionDialog"_s)
                      .replace(u"%CRLF%"_s, CRLF)
                      .replace(u"%TITLE%"_s, Titre)
                      .replace(u"%DESCRIPTION%"_s, description),
                  HôteInterpréteur::Boîte::Information);
    if (!m_hôte.demande(texte(u"InstallUpdate"_s))) {
        m_hôte.ajouteJournal(texte(u"UpdateCanceledByUser"_s));
        // Declining ends the whole run, not just this line, and the rest of the script stays
        // unread.
        return Suite::Fin;
    }
    m_hôte.ajouteJournal(texte(u"Updating"_s).replace(u"%CRLF%"_s, CRLF));
    m_hôte.laisseVivre();
    const QString script = cheminNatif(CheminApp + u"\\Script.qsx"_s);
    if (!m_hôte.TéléchargeFichier(url, script)) {
        Echec = true;
        erreurGénérique(texte(u"DownloadUpdateScriptError"_s), ligne);
        return Suite::Interrompue;
    }

    // Each level goes on with its own rest: a nested update saves the rest of its own file
    // in Text3 over this one's.
    const QString suite = Text1;
    // Only the local suite is used to put the rest back; Text3 holds a copy, which any deeper
    // update overwrites.
    Text3 = suite;
    Text1.clear();
    ChargeFichier(script, Text1);
    // Cleared before the nested run, so afterwards it is true only if a CMV inside that run got
    // past its own nested run.
    m_scriptRepris = false;
    const Suite imbriquée = interprète(true);
    // Every level downloads to the same file: once a nested update has run, it has taken
    // the file away, and this level has nothing left to delete.
    const bool dejaRepris = m_scriptRepris && !QFile::exists(script);
    m_scriptRepris = true;
    // Example: this level downloads the script, and the nested run meets its own CMV, downloads
    // over the same file, runs it and deletes it; back here the file is gone and the flag is set,
    // so no delete is tried. With no deeper update, the file must still exist and is removed here.
    if (!dejaRepris && (!QFile::exists(script) || !QFile::remove(script)))
        throw EchecSysteme{u"Le fichier ne peut pas être supprimé : "_s + script};
    // The nested run's own end, not the flags: a re-check within it starts a check of its own.
    if (imbriquée == Suite::Interrompue)
        return Suite::Interrompue;

    // The rest of this script resumes after the CMV line, once the host has run its check again.
    Text1 = suite;
    m_hôte.ajouteJournal(texte(u"UpdateFinished"_s));
    m_hôte.revérifie();
    return Suite::Continue;
}
