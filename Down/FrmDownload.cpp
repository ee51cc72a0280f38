#include "Down/FrmDownload.h"

#include "common/Connexions.h"
#include "common/Ini.h"
#include "common/Installation.h"
#include "common/SettingValue.h"
#include "common/Transparence.h"
#include "Down/Debit.h"
#include "Down/Frmbug.h"
#include "Down/FrmHelp.h"
#include "Down/FrmResult.h"
#include "platform/Files.h"
#include "platform/Hosts.h"
#include "platform/Process.h"
#include "platform/Win1252.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Fonts.h"
#include "ui/FormRegistry.h"
#include "ui/Hover.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/Panel.h"
#include "ui/PictureBox.h"
#include "ui/Skin.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

#include <cmath>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace
{

ui::Label* etiquette(QWidget* parent, const QString& text, int x, int y, int w = 0, int h = 0,
                     const QColor& couleur = Qt::black)
{
    auto* l = new ui::Label(parent);
    l->setFont(ui::defaultFont());
    l->setTransparent(true);
    l->setForeColor(couleur);
    l->setWordWrap(false);
    if (w > 0) {
        l->setGeometry(x, y, w, h);
    } else {
        l->move(x, y);
        l->setAutoSize(true);
    }
    l->setCaption(text);
    return l;
}

// Room between a caption and its value, which read as one run.
constexpr int EcartLegende = 2;
// Room between a column's values and the next column's captions, so that the columns read
// apart.
constexpr int EcartColonne = 6;

// One caption of the size, rate and time block with the labels that show its value.
struct Mesure {
    ui::Label* legende;
    QList<ui::Label*> valeurs; // moved together, as placed
    int largeur;               // the room the values take from the first one's left
};

// The block's places, kept where the window's font allows: a value starts after its
// caption, and a column after the values of the one before it, so that no caption is
// painted over by its value or its neighbour whatever the width of the installed font.
void placerColonnes(const QList<QList<Mesure>>& colonnes)
{
    int droitePrecedente = 0;
    for (const QList<Mesure>& colonne : colonnes) {
        const int xPrevu = colonne.first().legende->x();
        const int x = qMax(xPrevu, droitePrecedente + EcartColonne);
        for (const Mesure& m : colonne) {
            m.legende->move(x, m.legende->y());
            ui::Label* premiere = m.valeurs.first();
            const int xValeur =
                qMax(premiere->x() + (x - xPrevu), m.legende->geometry().right() + 1 + EcartLegende);
            const int decalage = xValeur - premiere->x();
            for (ui::Label* v : m.valeurs)
                v->move(v->x() + decalage, v->y());
            droitePrecedente = qMax(droitePrecedente, xValeur + m.largeur);
        }
    }
}

const QColor Orange(255, 128, 0);
const QColor Rouge(255, 0, 0);
const QColor Barre(181, 194, 217);
const QColor FondAdresse(240, 245, 250);
const QColor FondProxy(235, 233, 237);

constexpr QSize TailleFenetre(434, 316);
// 999,99 Ko and 999,99 Mo: the largest sizes or rates of their unit below a fourth digit.
constexpr qint32 PlusGrandKo = 1023994;
constexpr qint32 PlusGrandMo = 1023989759;
// Room kept between the rates' units and the window's right edge.
constexpr int MargeDroite = 6;
constexpr QRect PlaceBarre(16, 156, 401, 17);
// The proxy panel waits outside the window (-10,000 twips) until its button brings it in.
constexpr int XProxyCache = -667;
constexpr QPoint PlaceProxyVisible(9, 4);

QIcon iconeProgramme()
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintGlyph(painter, ui::Glyph::Download, QRectF(2, 2, 28, 28), ui::skin::Glyph);
    painter.end();
    return QIcon(p);
}

// The address box keeps its right edge and widens to the left as far as its load text
// needs in the window's font.
QRect placeTextUrl()
{
    const QString texte = QStringLiteral("Sélectionnez votre vitesse de connexion...");
    // The line edit keeps 2 pixels each side, and one for its caret.
    const int largeur = qMax(233, QFontMetrics(ui::defaultFont()).horizontalAdvance(texte) + 8);
    return QRect(168 + 233 - largeur, 32, largeur, 17);
}

ui::SkinLayout skinDownload()
{
    ui::SkinLayout s;
    s.key = u"kestrim/FrmDownload"_s;
    s.size = TailleFenetre;
    s.band = 0;
    s.outline = false;
    s.fields = {
        {placeTextUrl(), FondAdresse, {}},
        {PlaceBarre, Qt::white, {}},
    };
    s.buttons = {
        {u"proxy"_s, QRect(25, 65, 87, 56), u"Proxy"_s, ui::Glyph::Proxy},
        {u"CmdTelecharger"_s, QRect(24, 246, 85, 54), u"Lancer"_s, ui::Glyph::Play},
        {u"CmdStop"_s, QRect(109, 246, 85, 54), u"Arrêter"_s, ui::Glyph::Stop},
        {u"CmdQuit"_s, QRect(326, 246, 84, 52), u"Fermer"_s, ui::Glyph::Quit},
    };
    return s;
}

} // namespace

FrmDownload::FrmDownload()
{
    creerControles();
}

FrmDownload::~FrmDownload() = default;

void FrmDownload::creerControles()
{
    setCaption(u"Norvane - Test Download"_s);
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSize(TailleFenetre.width(), TailleFenetre.height());
    setWindowIcon(iconeProgramme());

    const ui::SkinLayout skin = skinDownload();
    Interface = new ui::Image(this, QRect(QPoint(0, 0), TailleFenetre), ui::skinPicture(skin));

    TextUrl = new ui::TextBox(this, placeTextUrl());
    TextUrl->setText(u"Sélectionnez votre vitesse de connexion..."_s);
    TextUrl->setEnabled(false);
    TextUrl->setBorder(false);
    TextUrl->setAlignment(Qt::AlignCenter);
    TextUrl->setFont(ui::defaultFont());
    TextUrl->setBackColor(FondAdresse);

    TxtConnect = new ui::ComboBox(this, QRect(320, 56, 105, 21), typesConnexion());
    TxtConnect->setText(QString());
    TxtConnect->setFont(ui::defaultFont());

    Picture1 = new ui::PictureBox(this, PlaceBarre);
    Picture1->setBackColor(Qt::white);
    Picture1->cls();

    // Each value label is as wide as the widest text it usually shows in the window's font;
    // a rarer, wider one (1000 to 1023 bytes, 1000,00 Ko, above 999,99 Mo, " Bytes/s") is
    // painted narrower, never cut: the three columns fit the window only so.
    const QFontMetrics mesure(ui::defaultFont());
    const auto largeur = [&](const QStringList& textes) {
        int w = 0;
        for (const QString& t : textes)
            w = qMax(w, mesure.horizontalAdvance(t));
        return w + 1;
    };
    QString unite;
    const int largeurTaille =
        largeur({Format_Taille(999), Format_Taille(PlusGrandKo), Format_Taille(PlusGrandMo)});
    const int largeurVitesse = largeur(
        {Format_Vitesse(1023, unite), Format_Vitesse(1024000, unite), Format_Vitesse(PlusGrandMo, unite)});
    auto* taille = etiquette(this, u"Taille Totale :"_s, 16, 184);
    lblTaille = etiquette(this, {}, 88, 184, largeurTaille, 17);
    auto* recu = etiquette(this, u"Taille reçue :"_s, 152, 184);
    lblRecu = etiquette(this, {}, 224, 184, largeurTaille, 17);
    auto* vitesse = etiquette(this, u"Vitesse I :"_s, 296, 184);
    lblVitesse = etiquette(this, {}, 352, 184, largeurVitesse, 17, Orange);
    lblunitinst = etiquette(this, {}, 352 + largeurVitesse, 184, 0, 0, Orange);
    auto* restant = etiquette(this, u"Temps restant :"_s, 16, 213);
    lblTRestant = etiquette(this, {}, 96, 213);
    auto* passe = etiquette(this, u"Temps passé :"_s, 152, 213);
    lblTpasse = etiquette(this, {}, 224, 213);
    auto* vitesseM = etiquette(this, u"Vitesse M :"_s, 296, 213);
    lblVitesseM = etiquette(this, {}, 352, 213, largeurVitesse, 17, Rouge);
    lblunitmoy = etiquette(this, {}, 352 + largeurVitesse, 213, 0, 0, Rouge);
    for (ui::Label* l : {lblTaille, lblRecu, lblVitesse, lblVitesseM})
        l->setShrinkToFit(true);
    // A rate's number stands against its unit.
    lblVitesse->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblVitesseM->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The widest time the labels usually show, "00:00:00", is the room they need.
    const int largeurTemps = lblTpasse->fontMetrics().horizontalAdvance(u"00:00:00"_s) + 1;
    placerColonnes({{{taille, {lblTaille}, largeurTaille}, {restant, {lblTRestant}, largeurTemps}},
                    {{recu, {lblRecu}, largeurTaille}, {passe, {lblTpasse}, largeurTemps}},
                    {{vitesse, {lblVitesse, lblunitinst}, largeurVitesse},
                     {vitesseM, {lblVitesseM, lblunitmoy}, largeurVitesse}}});
    // A rate takes the room up to the window's edge: its unit, as wide as its text, at the
    // end, and its number the rest, so that "1000 Bytes/s" and "1000,00 Ko/s" both fit.
    for (ui::Label* u : {lblunitinst, lblunitmoy}) {
        u->installEventFilter(this);
        placerUnite(u);
    }

    const auto bouton = [&](const QString& nom, const QString& tip) {
        return ui::buttonOver(this, skin, nom, tip);
    };
    proxy = bouton(u"proxy"_s, u"Régler les paramètres de votre proxy"_s);
    CmdTelecharger = bouton(u"CmdTelecharger"_s, u"Lancer le test de Débit"_s);
    CmdStop = bouton(u"CmdStop"_s, u"Arrêter le test de débit"_s);
    CmdQuit = bouton(u"CmdQuit"_s, u"Fermer le test de débit"_s);
    CmdStop->setEnabled(false);
    Proxymouse = ui::buttonPictures(skin, u"proxy"_s);
    Startmouse = ui::buttonPictures(skin, u"CmdTelecharger"_s);
    Stopmouse = ui::buttonPictures(skin, u"CmdStop"_s);
    Fermermouse = ui::buttonPictures(skin, u"CmdQuit"_s);
    ui::wireHoverPictures({
        {proxy, {{proxy, Proxymouse, 1}}},
        {CmdTelecharger, {{CmdTelecharger, Startmouse, 1}}},
        {CmdStop, {{CmdStop, Stopmouse, 1}}},
        {CmdQuit, {{CmdQuit, Fermermouse, 1}}},
        {Interface,
         {{proxy, Proxymouse, 0},
          {CmdTelecharger, Startmouse, 0},
          {CmdStop, Stopmouse, 0},
          {CmdQuit, Fermermouse, 0}}},
    });
    connect(proxy, &ui::ImageButton::Click, this, &FrmDownload::proxy_Click);
    connect(CmdTelecharger, &ui::ImageButton::Click, this, &FrmDownload::CmdTelecharger_Click);
    connect(CmdStop, &ui::ImageButton::Click, this, &FrmDownload::CmdStop_Click);
    connect(CmdQuit, &ui::ImageButton::Click, this, &FrmDownload::CmdQuit_Click);

    FrmProxy = new ui::Panel(this, QRect(XProxyCache, 0, 417, 145), FondProxy);
    auto* titre = etiquette(FrmProxy, u"Information sur le Proxy"_s, 8, 8, 401, 25, Rouge);
    titre->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre->setBold(true);
    auto* frame1 = new ui::Panel(FrmProxy, QRect(16, 24, 385, 89), FondProxy);
    CheckP = new ui::CheckBox(frame1, QRect(16, 0, 160, 17), u"Utiliser un Proxy"_s);
    CheckP->setFont(ui::defaultFont());
    CheckP->setBackColor(FondProxy);
    Lblp1 = etiquette(frame1, u"Server Proxy: "_s, 8, 27);
    Lblp2 = etiquette(frame1, u"Port:"_s, 48, 59);
    // Both boxes line up just after the longer caption.
    const int xChamps =
        qMax(80, qMax(Lblp1->geometry().right(), Lblp2->geometry().right()) + 1 + EcartLegende);
    txtProxyServer = new ui::TextBox(frame1, QRect(xChamps, 24, 249, 19));
    txtProxyPort = new ui::TextBox(frame1, QRect(xChamps, 56, 73, 19));
    CheckP_Click(); // the fields follow the unticked box
    CmdFerme = new ui::CommandButton(FrmProxy, QRect(304, 120, 97, 17), u"OK"_s);
    connect(CheckP, &ui::CheckBox::Click, this, &FrmDownload::CheckP_Click);
    connect(CmdFerme, &ui::CommandButton::Click, this, &FrmDownload::CmdFerme_Click);

    // Below the visible area: what was sent and received, for whoever looks.
    const QColor bleu(0, 0, 192);
    QFont tahoma(u"Tahoma"_s, 9, QFont::Bold, true);
    int x = 8;
    for (const QString& t : {u"Commande Envoyée"_s, u"Entête Reçue"_s, u"Données Reçus"_s}) {
        auto* h = etiquette(this, t, x, 330, 140, 17, bleu);
        h->setFont(tahoma);
        h->setAlignment(Qt::AlignCenter);
        x += 144;
    }
    TextCmd = etiquette(this, u"Connexion au serveur non établie..."_s, 8, 350, 140, 120, QColor(64, 64, 64));
    TextCmd->setBackColor(Qt::white);
    TextCmd->setWordWrap(true);
    txtTete = new ui::TextBox(this, QRect(152, 350, 140, 120), true);
    TextData = new ui::TextBox(this, QRect(296, 350, 140, 120), true);

    Timer_Percent = new ui::Timer(this, 10, false);
    connect(Timer_Percent, &ui::Timer::Tick, this, &FrmDownload::Timer_Percent_Timer);

    test = new DownloadTest(this);
    connect(test, &DownloadTest::requeteEnvoyee, this, &FrmDownload::test_requeteEnvoyee);
    connect(test, &DownloadTest::enteteLue, this, &FrmDownload::test_enteteLue);
    connect(test, &DownloadTest::blocRecu, this, &FrmDownload::test_blocRecu);
    connect(test, &DownloadTest::seconde, this, &FrmDownload::test_seconde);
    connect(test, &DownloadTest::termine, this, &FrmDownload::test_termine);
}

bool FrmDownload::eventFilter(QObject* watched, QEvent* event)
{
    // A unit label sized to its new text.
    if (event->type() == QEvent::Resize && (watched == lblunitinst || watched == lblunitmoy))
        placerUnite(static_cast<ui::Label*>(watched));
    return ui::Form::eventFilter(watched, event);
}

void FrmDownload::placerUnite(ui::Label* unite)
{
    ui::Label* nombre = unite == lblunitinst ? lblVitesse : lblVitesseM;
    const int fin = TailleFenetre.width() - MargeDroite;
    unite->move(fin - unite->width(), nombre->y());
    nombre->resize(unite->x() - nombre->x(), nombre->height());
}

void FrmDownload::Form_Load()
{
    if (!platform::claimSingleInstance(u"kestrim"_s)) {
        unload(); // a second copy ends without a word
        return;
    }
    VerifieInstallation();
    test->DelaiMax = 60;
    IniFichier(ProgramIniPath());
    TxtConnect->setText(IniLit(settings::Download::Connexion));
    applyLoadTransparency(this);
    setTopmost(true);
    if (settingIsOne(IniLit(settings::Download::Help))) {
        m_aideOuverte = true;
        FrmHelp::Ties liens;
        liens.behind = this;
        ui::adoptForm(new FrmHelp(std::move(liens)))->show(); // topmost, as every notice
        hide();
    }
}

void FrmDownload::Form_Unload(int& cancel)
{
    Q_UNUSED(cancel);
    // Closing during a test drops the connection with the window; nothing is recorded.
    Timer_Percent->setEnabled(false);
    test->abandonner();
}

QString FrmDownload::Extract_URL(const QString& adresse)
{
    return extraireUrl(adresse, test->CheminURL);
}

void FrmDownload::CmdTelecharger_Click()
{
    const QString type = TxtConnect->text();
    IniEcrit(settings::Download::Connexion, type);

    lblTaille->clear();
    lblRecu->clear();
    lblVitesseM->clear();

    const QString chemin = cheminFichierTest(type);
    TextUrl->setText(chemin.isEmpty() ? QString() : platform::downloadHost() + chemin);
    if (TextUrl->text().trimmed().isEmpty()) {
        ui::msgBox(u"Vous n'avez pas sélectionné votre vitesse de connexion..."_s, ui::mb::Critical);
        return;
    }
    std::optional<qint32> port;
    if (CheckP->isChecked()) {
        // A port that is no port would leave the test to go through some earlier proxy.
        port = settingToInt(txtProxyPort->text());
        if (!port || *port < 1 || *port > PortMax) {
            ui::msgBox(u"Le port du proxy n'est pas valide : indiquez un nombre entre 1 et 65535..."_s,
                       ui::mb::Exclamation);
            return;
        }
    }
    test->ServeurURL = Extract_URL(TextUrl->text());
    test->FichierSortie = platform::joinPath(
        platform::programFolder(), u"\\test\\dl\\"_s + extraireFichier(TextUrl->text()) + u".html"_s);
    test->AvecProxy = false;
    if (port) {
        test->ProxyServeur = txtProxyServer->text().trimmed();
        test->ProxyPort = *port; // proxies listen on ports above 32767 too
        test->AvecProxy = true;
    }
    if (test->lancer()) {
        boutonsEnTest(true);
        Timer_Percent->setEnabled(true);
    }
    Picture1->setPicture(QImage());
    Picture1->refresh();
    DernierPourcent = -1; // the cleared bar shows nothing, so the next percentage is drawn
}

void FrmDownload::test_requeteEnvoyee(const QByteArray& requete)
{
    TextCmd->setText(platform::fromWin1252(requete));
}

void FrmDownload::test_enteteLue(const QByteArray& entete)
{
    txtTete->setText(platform::fromWin1252(entete));
    if (test->EnteteRecue)
        lblTaille->setText(Format_Taille(test->TailleTotale));
}

void FrmDownload::test_blocRecu(const QByteArray& bloc)
{
    // The data box lies outside the visible area; filling it for every block would cost
    // more than the download itself.
    if (!TextData->visibleRegion().isEmpty())
        TextData->setText(platform::fromWin1252(bloc));
}

void FrmDownload::test_seconde(const Tic& t)
{
    QString unite;
    if (t.moyenne) {
        lblVitesseM->setText(Format_Vitesse(*t.moyenne, unite));
        lblunitmoy->setText(unite);
    }
    if (t.complet) {
        lblRecu->setText(Format_Taille(test->PositionEcriture));
        return;
    }
    lblTpasse->setText(formatHeures(test->Heures, test->Minutes, test->Secondes));
    if (t.resteSecondes)
        lblTRestant->setText(Format_Temps(*t.resteSecondes));
    if (t.instantanee) {
        lblVitesse->setText(Format_Vitesse(*t.instantanee, unite));
        lblunitinst->setText(unite);
        lblVitesse->repaint();
    }
}

void FrmDownload::Timer_Percent_Timer()
{
    if (!test->EnteteRecue || test->PositionEcriture <= 0 || test->TailleTotale <= 0)
        return;
    // Every 10 ms: a forced repaint only when the text changed.
    const QString recu = Format_Taille(test->PositionEcriture);
    if (recu != lblRecu->text()) {
        lblRecu->setText(recu);
        lblRecu->repaint();
    }
    const int p = pourcentage(test->PositionEcriture, test->TailleTotale);
    if (p == DernierPourcent)
        return;
    DernierPourcent = qint16(p);
    Affiche_Progression(Picture1, p);
}

void FrmDownload::Affiche_Progression(ui::PictureBox* picture, int pourcent)
{
    QImage image(picture->scaleWidth(), picture->scaleHeight(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Plain pixels, so the not-XOR gives exactly white under the bar.
    QFont police = picture->font();
    police.setStyleStrategy(QFont::NoAntialias);
    p.setFont(police);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const QString texte = texteProgression(pourcent);
    p.setPen(Barre);
    p.drawText(image.rect(), Qt::AlignCenter, texte);
    // Not-XOR: the bar shows its colour on white and turns the text under it white.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    const int largeur = int(std::lround(image.width() * pourcent / 100.0));
    p.fillRect(QRect(0, 0, largeur, image.height()), Barre);
    p.end();
    picture->setPicture(image);
    picture->repaint();
}

void FrmDownload::Ferme_Connect()
{
    test->Ferme_Connect();
}

void FrmDownload::boutonsEnTest(bool enTest)
{
    CmdTelecharger->setEnabled(!enTest);
    CmdQuit->setEnabled(!enTest);
    CmdStop->setEnabled(enTest);
}

void FrmDownload::test_termine(const DownloadTest::Verdict& verdict)
{
    Timer_Percent->setEnabled(false);
    boutonsEnTest(false);
    if (verdict.coupe) {
        // What a failed test showed is no measure.
        lblVitesseM->clear();
        lblunitmoy->clear();
    }
    if (verdict.moyenne)
        enregistrerMoyenne(*verdict.moyenne);
    montrerVerdict(verdict.moyenne.has_value());
    TextCmd->setText(u"Connexion au serveur fermé..."_s);
}

void FrmDownload::montrerVerdict(bool mesure)
{
    if (!mesure) {
        ui::form<Frmbug>()->show(); // topmost, as every notice
        return;
    }
    // A result window still open from an earlier test shows the new figures.
    ui::unloadForm<FrmResult>();
    auto* resultat = ui::form<FrmResult>();
    resultat->setTopmost(true);
    resultat->show();
}

void FrmDownload::CmdStop_Click()
{
    Ferme_Connect();
}

void FrmDownload::CmdQuit_Click()
{
    IniFichier(ProgramIniPath());
    IniEcrit(settings::Download::Connexion, TxtConnect->text());
    unload();
}

void FrmDownload::proxy_Click()
{
    FrmProxy->move(PlaceProxyVisible);
    FrmProxy->raise();
}

void FrmDownload::CmdFerme_Click()
{
    FrmProxy->move(XProxyCache, FrmProxy->y());
}

void FrmDownload::CheckP_Click()
{
    const bool on = CheckP->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Lblp1), static_cast<QWidget*>(Lblp2),
                       static_cast<QWidget*>(txtProxyServer), static_cast<QWidget*>(txtProxyPort)})
        w->setEnabled(on);
}
