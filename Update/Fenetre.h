#pragma once
#include "ui/Form.h"
#include "ui/Skin.h"

#include <functional>

namespace ui
{
class Image;
class ImageButton;
class Label;
class ProgressBar;
class TextBox;
} // namespace ui

// The updater's one window: it runs its configuration script, shows the installed version
// and the one the server announces, and on the start button installs a newer one through
// the script it downloads.
class Fenêtre : public ui::Form
{

public:
    Fenêtre();
    ~Fenêtre() override;

    // The title of every box of the updater.
    static QString titreBoites() { return QStringLiteral("Norvane Live Update"); }

    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void Command1_Click();
    void Command2_Click();

    // The display scan: takes values and shows both versions, acts on nothing.
    void InterprèteScript2();
    // The full interpreter, which installs updates.
    void InterprèteScript();

    // Fetches url into the native path `cible`, the progress bar showing the bytes received.
    bool TéléchargeFichier(const QString& url, const QString& cible);

    // The log as it stands, line ends CR LF.
    QString journal() const { return m_journal; }

    // Updater state, shared by the window and the interpreter.
    QString CheminApp;
    QString AdresseInfos;
    QString FichierVersion;
    QString Titre;
    QString VersionLocale;
    short MajTrouvée = 0;
    short Terminé = 1;
    short Arrêt = 0;
    short Echec = 0;

    // Hidden buffers: the script text being read, and the rest saved while an update runs.
    QString Text1;
    QString Text3;

    ui::Image* Interface = nullptr;
    ui::Label* Label3 = nullptr;
    ui::Label* Label4 = nullptr;
    ui::TextBox* Text2 = nullptr;
    ui::ProgressBar* ProgressBar1 = nullptr;
    ui::ImageButton* Command1 = nullptr;
    ui::ImageButton* Command2 = nullptr;
    ui::PictureArray Startmouse;
    ui::PictureArray Fermermouse;

    const ui::SkinLayout& skinLook() const { return m_skin; }

private:
    void SéquenceChargement();
    void ExtraitChamp(QString& texte, QString& champ);
    QString lireLigne();
    // false: the run ends here.
    bool commande(const QString& ligne, bool capture);
    bool commandeCMV(const QString& ligne, const QString& argument);
    void scanCMV(const QString& argument);

    QString texte(const QString& cle) const;
    QString cheminScript(const QString& argument) const;
    void ajouteJournal(const QString& message);
    void metJournal(const QString& texte);
    void erreurGénérique(const QString& erreur, const QString& ligne);
    void boîte(const QString& texte, int style);
    void activeBoutons(bool on);
    void supprimeCopie();
    bool parcourtInfos(void (Fenêtre::*interprète)());
    // Runs a step of the window; a failure that no run caught still gets its error box.
    void sansPanne(const std::function<void()>& etape);
    void interprète(bool complet);

    ui::SkinLayout m_skin;
    QString m_journal;
    QString m_versionInstallée; // the installed version as the VER line wrote it
};
