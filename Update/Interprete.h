#pragma once
#include <QString>

#include <functional>

// The updater's name for itself: the section of its language file and the agent its
// downloads announce.
QString NomAgent();

// What the interpreter needs of the window that runs it: the log, the two version labels,
// the boxes, the downloads with their progress, the events, and the window's check run
// again once an update is in.
class HôteInterpréteur
{
public:
    enum class Boîte { Erreur, Information };

    virtual ~HôteInterpréteur() = default;

    // Appends a line to the log.
    virtual void ajouteJournal(const QString& message) = 0;
    virtual void montreVersionInstallée(const QString& version) = 0;
    virtual void montreVersionDisponible(const QString& version) = 0;
    // A box with OK alone, returning once the user has closed it.
    virtual void montre(const QString& texte, Boîte genre) = 0;
    // A Yes/No question: true for Yes.
    virtual bool demande(const QString& question) = 0;
    // Fetches url into the native path `cible`, showing the progress.
    virtual bool TéléchargeFichier(const QString& url, const QString& cible) = 0;
    // Lets pending window events run.
    virtual void laisseVivre() = 0;
    // The window's load sequence, from the configuration script on.
    virtual void revérifie() = 0;
};

// The update scripts' interpreter: both readers over the input buffer `Text1`, their
// commands, the nested update script and the state they share with the window.
class Interpréteur
{
public:
    explicit Interpréteur(HôteInterpréteur& hôte) : m_hôte(hôte) {}

    // What the window reads once a run is over.
    struct Bilan {
        bool MajTrouvée = false;
        bool Echec = false;
        bool Arrêt = false;
    };
    enum class Lecteur { Scan, Complet };

    // A check as the window drives it, step by step: the load starts with the program
    // folder, runs the configuration script, then each check starts, reads the version
    // file and the information file, and ends with the run's result.
    void commenceChargement(const QString& dossierProgramme);
    QString fichierLangue() const;
    QString fichierConfiguration() const;
    void exécuteConfiguration();
    // Drops what an earlier run left unread and clears the flags of the last check.
    void commenceVérification();
    QString fichierVersion() const;
    QString copieInfos() const;
    // Appends a file to the buffer and reads it; a failure that no run caught gets its
    // error box.
    void litFichier(const QString& chemin, Lecteur lecteur, const std::function<void()>& avantLecture = {});
    Bilan bilan() const { return {MajTrouvée, Echec, Arrêt}; }

    // The display scan: takes values and shows both versions, acts on nothing.
    void InterprèteScript2();
    // The full interpreter, which installs updates.
    void InterprèteScript();

    // The text of `cle` in the language file of the program folder.
    QString texte(const QString& cle) const;

    // Updater state, shared by both readers and the nested runs.
    QString CheminApp;
    QString AdresseInfos;
    QString FichierVersion;
    QString Titre;
    QString VersionLocale;
    bool MajTrouvée = false;
    bool Arrêt = false;
    bool Echec = false;

    // Hidden buffers: the script text being read, and the rest saved while an update runs.
    QString Text1;
    QString Text3;

private:
    // How a command or a run ended: on to the next line, the run's end, or an end that the
    // runs around it share (OFF, a failure).
    enum class Suite { Continue, Fin, Interrompue };

    // Runs `etape`; a failure that no run caught still gets its error box.
    void sansPanne(const std::function<void()>& etape);
    Suite interprète(bool complet);
    QString lireLigne();
    Suite commande(const QString& ligne, bool capture);
    Suite commandeCMV(const QString& ligne, const QString& argument);
    void scanCMV(const QString& argument);

    QString cheminScript(const QString& argument) const;
    void erreurGénérique(const QString& erreur, const QString& ligne);

    HôteInterpréteur& m_hôte;
    QString m_versionInstallée; // the installed version as the VER line wrote it
    // Set once a nested update has run and taken the shared script file away.
    bool m_scriptRepris = false;
};

// Moves the front of `texte` up to its first ";" (kept in `texte`) onto the end of `champ`;
// with no ";" left, all of it.
void ExtraitChamp(QString& texte, QString& champ);
