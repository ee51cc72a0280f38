#pragma once
#include "platform/Clock.h"

#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

// Arithmetic and texts of the download test: sizes, rates and times under the user's
// regional settings, the test files, the request, the response header and the rating.
// 1 Ko is 1024 bytes and 1 Mo is 1,024,000 bytes; rates are in bytes per second.

// Path of the test file for a connection type (exact match), or an empty text.
QString cheminFichierTest(const QString& typeConnexion);

// "1023 Bytes", "1,00 Ko", "1,00 Mo" ("1 000,00 Mo" with grouping above 1,024,000).
QString Format_Taille(qint64 n);

// The number of a rate; `unite` gets " Bytes/s", " Ko/s" or " Mo/s".
QString Format_Vitesse(qint32 n, QString& unite);

// "HH:MM:SS"; hours beyond 99 take as many digits as they need.
QString Format_Temps(qint32 secondes);
QString formatHeures(qint32 heures, qint32 minutes, qint32 secondes);

// A size or rate as the formatters write it under any regional settings ("12,50",
// "12.50", "1\u00A0171,88", "1,171.88", "1000"), read the same whatever the reader's
// settings: the separators are told apart by their places. A lone separator is the decimal
// one ("1,000" is one), which the formatters never write otherwise.
std::optional<double> lireNombreEcrit(const QString& text);

// Bytes per second of a rate text and its unit; nothing when either is not understood.
std::optional<double> octetsParSeconde(const QString& nombre, const QString& unite);

// The instantaneous rate I of one second: bytes / 1000 to two decimals, as a single.
float vitesseInstantanee(qint32 octetsSeconde);

// The average A in whole thousands of bytes per second; 0 when no time has passed.
float vitesseMoyenne(qint64 positionEcriture, double ecoule);

// Rounds to the nearest integer, halves to even; nothing when outside 32 bits.
std::optional<qint32> arrondiPair32(double v);

// The start is rounded to the second, so a tick just after it may read a clock a little
// behind it: only a clock more than half a day behind means midnight has passed.
constexpr double RetardMinuit = platform::SecondsPerDay / 2;

// The start of a test (seconds since midnight) as a tick at `maintenant` must see it:
// a day earlier once midnight has passed.
qint32 debutAvantMinuit(qint32 heureDebut, double maintenant);

// What one one-second tick of a test shows, from the state of the test.
struct Tic {
    qint32 heureDebut = 0;               // the start, after the midnight rule
    bool mesure = false;                 // a body of known length is arriving
    bool complet = false;                // no more than two bytes missing: record and end
    std::optional<qint32> moyenne;       // bytes per second of the average to show
    std::optional<qint32> resteSecondes; // the time left to show
    std::optional<qint32> instantanee;   // bytes per second of the last second to show
};
Tic calculerTic(qint32 heureDebut, double maintenant, qint32 octetsSeconde, qint64 positionEcriture,
                qint32 tailleTotale);

// One more second on the elapsed-time counters, carries included.
void avancerSeconde(qint16& heures, qint16& minutes, qint16& secondes);

// The best and worst averages as "config.ini" holds them, and what a new average changes.
struct Records {
    QString startup, dlmax, unit2, dlmin, unit3;
};
struct MiseAJourRecords {
    bool premier = false;  // none recorded yet, or none that reads back: this one is both
    bool meilleur = false; // strictly above the best
    bool pire = false;     // strictly below the worst
};
// The average (bytes per second) as it is shown, to its two decimals, against the stored
// texts, each with its own unit; all compared in bytes per second.
MiseAJourRecords comparerRecords(const Records& lus, qint32 moyenne);

// Bytes per second of a rate as `Format_Vitesse` shows it: "58,59" Ko/s for 60,000.
double debitAffiche(qint32 n);

// The progress percentage, 0..100.
int pourcentage(qint64 positionEcriture, qint32 tailleTotale);

// The text on the progress bar: "%" alone at 0, "100%" at the end.
QString texteProgression(int pourcent);

// Host part of an address; `chemin` gets the path with its leading "/".
QString extraireUrl(const QString& adresse, QString& chemin);

// Name part of a test file's address: the text after its last "/".
QString extraireFichier(const QString& adresse);

// The request, byte for byte. Through a proxy the first line names the whole address.
QByteArray requeteHttp(const QString& serveur, const QString& chemin, bool avecProxy);

// The end of a response header (index of its CR LF CR LF) and what it says.
// A complete header whose status is not 2xx (an error page, a redirection) is no test file,
// whatever its length says.
struct EnteteHttp {
    enum Etat { Incomplet, SansType, SansLongueur, LongueurInvalide, TropLong, StatutEchec, Complet };
    Etat etat = Incomplet;
    qsizetype finEntete = -1; // index of CR LF CR LF in the data
    qint32 longueur = 0;
    int statut = 0; // the status code of the first line; 0 when it is no HTTP status line
};
constexpr qsizetype TailleMaxEntete = 64 * 1024;
EnteteHttp lireEntete(const QByteArray& donnees);

constexpr int PortHttp = 80;
constexpr int PortMax = 65535;

// Host text "name:port" names its own port (a test server); otherwise `portParDefaut`.
QString hoteSansPort(const QString& hote, int portParDefaut, int& port);

// Rating of an average x in Ko/s against a theoretical rate T in Ko/s.
struct Note {
    QString statut;
    QString image; // canicule, Soleil, nuageux, nuage, pluie
};
Note noterDebit(double x, qint16 t);

// Theoretical rate in Ko/s of an ADSL type, 0 for any other text.
qint16 debitTheorique(const QString& typeConnexion);

// Average of a result in Ko/s, whatever its unit.
std::optional<double> moyenneEnKo(const QString& nombre, const QString& unite);
