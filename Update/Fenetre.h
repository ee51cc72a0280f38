#pragma once
#include "ui/Form.h"
#include "ui/Skin.h"
#include "Update/Interprete.h"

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
// the script it downloads. Its interpreter reads the scripts and acts; the window shows.
class Fenêtre : public ui::Form, public HôteInterpréteur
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

    // Fetches url into the native path `cible`, the progress bar showing the bytes received.
    bool TéléchargeFichier(const QString& url, const QString& cible) override;

    // The log as it stands, line ends CR LF.
    QString journal() const { return m_journal; }

    // The scripts' interpreter, with the updater state it shares with the window.
    Interpréteur& interpréteur() { return m_interpréteur; }
    const Interpréteur& interpréteur() const { return m_interpréteur; }

    // False while a check or an update runs.
    bool Terminé = true;

    ui::Image* Interface = nullptr;
    ui::Label* Label3 = nullptr;
    ui::Label* Label4 = nullptr;
    ui::TextBox* Text2 = nullptr;
    ui::ProgressBar* ProgressBar1 = nullptr;
    ui::ImageButton* Command1 = nullptr;
    ui::ImageButton* Command2 = nullptr;
    ui::PictureArray Startmouse;
    ui::PictureArray Fermermouse;

private:
    // What the interpreter shows and asks through the window.
    void ajouteJournal(const QString& message) override;
    void montreVersionInstallée(const QString& version) override;
    void montreVersionDisponible(const QString& version) override;
    void montre(const QString& texte, Boîte genre) override;
    bool demande(const QString& question) override;
    void laisseVivre() override;
    void revérifie() override;

    void SéquenceChargement();

    QString texte(const QString& cle) const;
    void metJournal(const QString& texte);
    // Each line of `texte` cut to what the log shows at once.
    QString ajusteLignes(const QString& texte) const;
    void montreJournal();
    void boîte(const QString& texte, int style);
    void activeBoutons(bool on);
    void supprimeCopie();
    bool parcourtInfos(Interpréteur::Lecteur lecteur);
    void termineVérification(bool boutonDémarrer);

    ui::SkinLayout m_skin;
    QString m_journal;
    Interpréteur m_interpréteur{*this};
};
