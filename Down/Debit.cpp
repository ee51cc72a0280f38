/*
 * Formats sizes, rates and times for the download test and reads those texts back, builds the HTTP
 * request, parses the response header and rates a measured speed. `plage` picks the Bytes, Ko or
 * Mo range and `nombre` rounds to hundredths with `arrondiHaut`; `debitAffiche` repeats that
 * rounding so stored records compare against the shown value. `lireNombreEcrit` turns a written
 * rate back into a number without the reader's regional settings, feeding `octetsParSeconde`,
 * `moyenneEnKo` and `comparerRecords`. `calculerTic` combines `debutAvantMinuit`,
 * `vitesseInstantanee`, `vitesseMoyenne` and `arrondiPair32` for each tick. No state is kept
 * between calls apart from the current locale that the formatters read.
 */
#include "Down/Debit.h"

#include "common/Connexions.h"
#include "common/SettingValue.h"

#include "platform/Win1252.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QLocale>

namespace
{

constexpr qint64 OctetsParKo = 1024;
// A Mo here is 1000 Ko of 1024 bytes, not 1024 Ko; every conversion, reading and rating below uses
// this value.
constexpr qint64 OctetsParMo = 1024000;

// The regional settings the texts are written under: the system's, unless the program
// chose others.
QString separateurDecimal()
{
    return QLocale().decimalPoint();
}

// The grouping separator must survive "config.ini" (Windows-1252): French uses a narrow
// no-break space there, which becomes a plain no-break space.
QString separateurGroupe()
{
    const QString g = QLocale().groupSeparator();
    if (g.isEmpty() || !platform::fitsWin1252(g))
        return QString(QChar(0x00A0));
    return g;
}

QString deuxChiffres(qint64 v)
{
    // Pads to at least two digits and keeps any wider value whole: 7 gives "07", 123 gives "123".
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A count of hundredths as "0.00", or "###,###,##0.00" when grouped.
QString centiemes(qint64 c, bool groupes)
{
    const bool negatif = c < 0;
    if (negatif)
        c = -c;
    QString entier = QString::number(c / 100);
    if (groupes) {
        const QString sep = separateurGroupe();
        // Inserting from the right keeps the lower indices valid: "1234567" gets a separator at 4,
        // then at 1, giving "1 234 567".
        for (qsizetype i = entier.size() - 3; i > 0; i -= 3)
            entier.insert(i, sep);
    }
    // For 117188 hundredths, grouped with a blank and a comma decimal point: "1 171" + "," + "88".
    QString texte = entier + separateurDecimal() + deuxChiffres(c % 100);
    return negatif ? QLatin1Char('-') + texte : texte;
}

// Display patterns round halves away from zero, in exact integer arithmetic.
qint64 arrondiHaut(qint64 numerateur, qint64 denominateur)
{
    // Equals floor(n/d + 1/2) for a nonnegative numerator: arrondiHaut(5, 10) is 20/20 = 1, and
    // arrondiHaut(15, 10) is 40/20 = 2. The range callers only pass positive counts;
    // `vitesseInstantanee` mirrors negatives itself.
    return (2 * numerateur + denominateur) / (2 * denominateur);
}

enum class Plage { Octets, Ko, Mo };

Plage plage(qint64 n)
{
    // Negative counts also fall here and print as plain integers.
    if (n < OctetsParKo) // exactly 1024 reads "1,00 Ko"
        return Plage::Octets;
    if (n <= OctetsParMo) // exactly 1,024,000 reads "1000,00 Ko"
        return Plage::Ko;
    return Plage::Mo;
}

QString nombre(qint64 n, Plage p)
{
    switch (p) {
    case Plage::Octets:
        return QString::number(n);
    case Plage::Ko:
        // 60,000 bytes: (12,000,000 + 1024) / 2048 = 5859 hundredths, shown as "58,59" Ko.
        return centiemes(arrondiHaut(n * 100, OctetsParKo), false);
    case Plage::Mo:
        return centiemes(arrondiHaut(n * 100, OctetsParMo), true);
    }
    return {};
}

} // namespace

QString cheminFichierTest(const QString& type)
{
    const TypeConnexion* t = typeConnexion(type); // exact: case and spaces count
    return t ? t->fichierTest : QString();
}

QString Format_Taille(qint64 n)
{
    // Indexed by the enumerator's value, so these arrays must keep the order of `Plage`.
    static const QString unites[] = {QStringLiteral(" Bytes"), QStringLiteral(" Ko"), QStringLiteral(" Mo")};
    const Plage p = plage(n);
    return nombre(n, p) + unites[int(p)];
}

QString Format_Vitesse(qint32 n, QString& unite)
{
    static const QString unites[] = {QStringLiteral(" Bytes/s"), QStringLiteral(" Ko/s"),
                                     QStringLiteral(" Mo/s")};
    const Plage p = plage(n);
    unite = unites[int(p)];
    return nombre(n, p);
}

QString formatHeures(qint32 heures, qint32 minutes, qint32 secondes)
{
    return deuxChiffres(heures) + QLatin1Char(':') + deuxChiffres(minutes) + QLatin1Char(':') +
           deuxChiffres(secondes);
}

QString Format_Temps(qint32 s)
{
    if (s < 0)
        s = 0;
    const qint32 h = s / 3600;
    const qint32 m = s / 60 - 60 * h;
    // 3725 s: h = 1, m = 62 - 60 = 2, s = 3725 - 3720 = 5, giving "01:02:05".
    return formatHeures(h, m, s - 60 * (s / 60));
}

namespace
{
// Apostrophes group digits in some regions; blanks (plain, no-break, narrow) in many.
bool separateurPossible(QChar c)
{
    return c == u'.' || c == u',' || c == u'\'' || c == QChar(0x2019) || c.isSpace();
}
} // namespace

std::optional<double> lireNombreEcrit(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negatif = t.startsWith(u'-');
    if (negatif || t.startsWith(u'+'))
        i = 1;
    // Runs of digits and the one character between each two of them.
    QStringList chiffres{QString()};
    QString separateurs;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            chiffres.last() += c;
        } else if (separateurPossible(c) && !chiffres.last().isEmpty()) {
            separateurs += c;
            chiffres << QString();
        } else {
            return std::nullopt; // no exponents, no "inf", no words
        }
    }
    // Refuses an empty text, a lone sign and a trailing separator such as "12,".
    if (chiffres.last().isEmpty())
        return std::nullopt;
    // The decimal separator is the last one, unless it is a blank or groups as the ones
    // before it do: the regional settings of the reader never decide, so that a text
    // written under one region reads the same under any other.
    QString entier = chiffres.join(QString());
    QString decimales;
    if (!separateurs.isEmpty()) {
        const QChar dernier = separateurs.back();
        // "1 171,88": runs "1", "171", "88"; the last separator is a comma used once, so it is
        // decimal and gives 1171.88. "1,234,567": the comma repeats, so all are grouping and give
        // 1234567. "1,000" has one comma, so it reads 1.0.
        const bool groupe = dernier.isSpace() || separateurs.count(dernier) > 1;
        const qsizetype nbGroupes = groupe ? chiffres.size() : chiffres.size() - 1;
        for (qsizetype g = 1; g < nbGroupes; ++g) {
            // Every group after the first must have exactly three digits and the same separator as
            // the first.
            if (chiffres[g].size() != 3 || separateurs[g - 1] != separateurs[0])
                return std::nullopt;
        }
        // With grouping, the leading run may hold at most three digits: "1234 567" is refused.
        if (nbGroupes > 1 && chiffres.first().size() > 3)
            return std::nullopt;
        if (!groupe) {
            decimales = chiffres.last();
            entier = chiffres.mid(0, chiffres.size() - 1).join(QString());
        }
    }
    bool ok = false;
    const double v = (entier + u'.' + (decimales.isEmpty() ? QStringLiteral("0") : decimales)).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return negatif ? -v : v;
}

namespace
{
std::optional<double> facteurUnite(const QString& unite)
{
    const QString u = unite.trimmed();
    // Trimmed and compared without case, so " ko/s" reads as Ko/s.
    if (u.compare(QLatin1String("Bytes/s"), Qt::CaseInsensitive) == 0)
        return 1.0;
    if (u.compare(QLatin1String("Ko/s"), Qt::CaseInsensitive) == 0)
        return double(OctetsParKo);
    if (u.compare(QLatin1String("Mo/s"), Qt::CaseInsensitive) == 0)
        return double(OctetsParMo);
    return std::nullopt;
}
} // namespace

std::optional<double> octetsParSeconde(const QString& nombreTexte, const QString& unite)
{
    const auto v = lireNombreEcrit(nombreTexte);
    if (!v)
        return std::nullopt;
    // A unit the formatter never writes: the number is taken as it stands, in Ko/s.
    return *v * facteurUnite(unite).value_or(double(OctetsParKo));
}

std::optional<double> moyenneEnKo(const QString& nombreTexte, const QString& unite)
{
    const auto v = octetsParSeconde(nombreTexte, unite);
    if (!v)
        return std::nullopt;
    // 1 Mo/s is 1000 Ko/s; 1024 Bytes/s is 1 Ko/s.
    return *v / double(OctetsParKo);
}

std::optional<qint32> arrondiPair32(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = std::nearbyint(v); // the default rounding mode: halves to even
    // The range is checked on the double before converting, since an out-of-range conversion to an
    // integer is undefined.
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(r);
}

qint32 debutAvantMinuit(qint32 heureDebut, double maintenant)
{
    // A start of 23:59:59 read at 00:00:05 moves back one day, so the elapsed time is six seconds
    // rather than negative.
    if (maintenant < heureDebut - RetardMinuit)
        return heureDebut - platform::SecondsPerDay;
    return heureDebut;
}

Tic calculerTic(qint32 heureDebut, double maintenant, qint32 octetsSeconde, qint64 positionEcriture,
                qint32 tailleTotale)
{
    Tic t;
    t.heureDebut = debutAvantMinuit(heureDebut, maintenant);
    const float i = vitesseInstantanee(octetsSeconde);
    const double ecoule = maintenant - t.heureDebut;
    const float a = vitesseMoyenne(positionEcriture, ecoule);
    t.mesure = positionEcriture > 0 && tailleTotale > 0;
    if (!t.mesure)
        return t;
    // A tick that reads no time since the start has no average to record: the next one
    // ends the test.
    t.complet = qint64(positionEcriture) + 1 >= tailleTotale && ecoule > 0;
    if (t.complet || a != 0)
        t.moyenne = arrondiPair32(a * 1000.0f); // "0" Bytes/s when a slow file completes
    if (t.complet)
        return t;
    if (a != 0) {
        // Bytes left in Ko over the average: 511,999 bytes left at 100 gives 499.999 / 100,
        // truncated to 4 seconds. The clamp keeps negatives and huge quotients within 32 bits.
        const double reste =
            std::trunc(double(tailleTotale - positionEcriture) / double(OctetsParKo) / double(a));
        t.resteSecondes = qint32(std::clamp(reste, 0.0, double(std::numeric_limits<qint32>::max())));
    }
    if (i != 0)
        t.instantanee = arrondiPair32(i * 1000.0f);
    return t;
}

void avancerSeconde(qint16& heures, qint16& minutes, qint16& secondes)
{
    // Hours have no upper carry; only seconds and minutes wrap at 60.
    if (++secondes == 60) {
        secondes = 0;
        if (++minutes == 60) {
            minutes = 0;
            ++heures;
        }
    }
}

double debitAffiche(qint32 n)
{
    switch (plage(n)) {
    case Plage::Octets:
        return double(n);
    case Plage::Ko:
        // Reproduces the shown value: 60,000 becomes 5859 hundredths, so 58.59 × 1024 = 59,996.16
        // bytes per second, not 60,000.
        return double(arrondiHaut(qint64(n) * 100, OctetsParKo)) / 100.0 * double(OctetsParKo);
    case Plage::Mo:
        return double(arrondiHaut(qint64(n) * 100, OctetsParMo)) / 100.0 * double(OctetsParMo);
    }
    return double(n);
}

MiseAJourRecords comparerRecords(const Records& lus, qint32 moyenne)
{
    MiseAJourRecords r;
    const auto startup = settingToInt(lus.startup);
    // Records count only once Startup reads as a nonzero 16-bit integer; otherwise neither stored
    // value is read.
    const bool enregistre = startup && *startup != 0 && *startup >= std::numeric_limits<qint16>::min() &&
                            *startup <= std::numeric_limits<qint16>::max();
    const double m = debitAffiche(moyenne);
    std::optional<double> max, min;
    if (enregistre) {
        max = octetsParSeconde(lus.dlmax, lus.unit2);
        min = octetsParSeconde(lus.dlmin, lus.unit3);
    }
    // If either stored value fails to read back, this average becomes both records. An average
    // equal to a record changes neither.
    if (max && min) {
        r.meilleur = m > *max;
        r.pire = m < *min;
    } else {
        r.premier = true;
    }
    return r;
}

float vitesseInstantanee(qint32 octetsSeconde)
{
    // "####.00" of bytes / 1000, read back: the last second to the nearest 10 bytes.
    const qint64 c =
        octetsSeconde >= 0 ? arrondiHaut(octetsSeconde, 10) : -arrondiHaut(-qint64(octetsSeconde), 10);
    return float(double(c) / 100.0);
}

float vitesseMoyenne(qint64 positionEcriture, double ecoule)
{
    if (!(ecoule > 0))
        return 0.0f; // no time has passed yet: no average on this tick
    // 5,000,000 bytes over 8 seconds: 625,000 / 1000 = 625.
    return float(std::floor(double(positionEcriture) / ecoule / 1000.0));
}

int pourcentage(qint64 positionEcriture, qint32 tailleTotale)
{
    if (tailleTotale <= 0)
        return 0;
    // The position counts one past the bytes written: never show more than the whole.
    const qint64 p = arrondiHaut(qint64(positionEcriture) * 100, tailleTotale);
    return int(std::clamp<qint64>(p, 0, 100));
}

QString texteProgression(int pourcent)
{
    // Zero and any negative value both show "%" alone.
    return (pourcent > 0 ? QString::number(pourcent) : QString()) + QLatin1Char('%');
}

QString extraireUrl(const QString& adresse, QString& chemin)
{
    QString reste = adresse;
    const qsizetype schema = reste.indexOf(QLatin1String("://"));
    if (schema >= 0)
        reste = reste.mid(schema + 3);
    const qsizetype barre = reste.indexOf(QLatin1Char('/'));
    if (barre >= 0) {
        chemin = reste.mid(barre);
        return reste.left(barre);
    }
    if (!reste.isEmpty()) {
        chemin = QStringLiteral("/");
        return reste;
    }
    chemin.clear();
    return {};
}

QString extraireFichier(const QString& adresse)
{
    const qsizetype barre = adresse.lastIndexOf(QLatin1Char('/'));
    // Without a "/" the whole address is the name.
    return barre < 0 ? adresse : adresse.mid(barre + 1);
}

QByteArray requeteHttp(const QString& serveur, const QString& chemin, bool avecProxy)
{
    const QString crlf = QStringLiteral("\r\n");
    QString r;
    if (avecProxy)
        r = QLatin1String("GET http://") + serveur + chemin + QLatin1String(" HTTP/1.1") + crlf;
    else
        r = QLatin1String("GET ") + chemin + QLatin1String(" HTTP/1.1") + crlf;
    r += QLatin1String("Accept-Language: fr") + crlf;
    r += QLatin1String("User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)") + crlf;
    // The body is asked for as a range from byte 0, so a 206 reply passes the 2xx test in
    // `lireEntete`.
    r += QLatin1String("Range: bytes=0-") + crlf;
    r += QLatin1String("Host: ") + serveur + crlf;
    r += QLatin1String("Connection: Keep-Alive") + crlf;
    r += crlf;
    // The header text is encoded as Windows-1252 bytes before sending.
    return platform::toWin1252(r);
}

namespace
{
// "HTTP/1.1 206 Partial Content" gives 206; anything else 0.
int codeStatut(const QByteArray& ligne)
{
    if (!ligne.startsWith("HTTP/"))
        return 0;
    const qsizetype blanc = ligne.indexOf(' ');
    if (blanc < 0)
        return 0;
    const QByteArray code = ligne.mid(blanc + 1, 3);
    // The three characters after the first blank must be followed by a blank or by the end of the
    // line.
    if (code.size() != 3 || (ligne.size() > blanc + 4 && ligne[blanc + 4] != ' '))
        return 0;
    for (char c : code) {
        if (c < '0' || c > '9')
            return 0;
    }
    return code.toInt();
}
} // namespace

EnteteHttp lireEntete(const QByteArray& donnees)
{
    EnteteHttp e;
    const qsizetype fin = donnees.indexOf("\r\n\r\n");
    if (fin < 0) {
        // Without a blank line yet, more than the maximum header size already gathered means too
        // long; otherwise the caller waits for more.
        e.etat = donnees.size() > TailleMaxEntete ? EnteteHttp::TropLong : EnteteHttp::Incomplet;
        return e;
    }
    if (fin > TailleMaxEntete) {
        e.etat = EnteteHttp::TropLong;
        return e;
    }
    e.finEntete = fin;
    // Searched in the header alone, so body bytes can never stand in for it.
    const QByteArray haut = donnees.left(fin + 2).toUpper();
    if (!haut.contains("CONTENT-TYPE")) {
        e.etat = EnteteHttp::SansType;
        return e;
    }
    const qsizetype nom = haut.indexOf("CONTENT-LENGTH");
    if (nom < 0) {
        e.etat = EnteteHttp::SansLongueur;
        return e;
    }
    // Set first, so that every early return below reports an invalid length.
    e.etat = EnteteHttp::LongueurInvalide;
    const qsizetype deuxPoints = haut.indexOf(':', nom);
    if (deuxPoints < 0)
        return e;
    const qsizetype finLigne = haut.indexOf("\r\n", deuxPoints);
    const QByteArray valeur = haut.mid(deuxPoints + 1, finLigne - deuxPoints - 1).trimmed();
    // Ten digits still allow "4294967296", which the 32-bit check below refuses.
    if (valeur.isEmpty() || valeur.size() > 10)
        return e;
    for (char c : valeur) {
        if (c < '0' || c > '9')
            return e;
    }
    const qint64 n = valeur.toLongLong();
    if (n > std::numeric_limits<qint32>::max())
        return e;
    e.longueur = qint32(n);
    // The status is read only after a valid length, so a non-2xx reply with a good length reports
    // StatutEchec.
    e.statut = codeStatut(donnees.left(donnees.indexOf("\r\n")));
    e.etat = e.statut >= 200 && e.statut <= 299 ? EnteteHttp::Complet : EnteteHttp::StatutEchec;
    return e;
}

QString hoteSansPort(const QString& hote, int portParDefaut, int& port)
{
    port = portParDefaut;
    const qsizetype i = hote.lastIndexOf(QLatin1Char(':'));
    // Only a single colon, neither first nor last, names a port: ":80", "hote:" and texts with
    // several colons keep the default.
    if (i <= 0 || hote.indexOf(QLatin1Char(':')) != i || i + 1 >= hote.size())
        return hote;
    bool ok = false;
    const int p = hote.mid(i + 1).toInt(&ok);
    if (!ok || p <= 0 || p > PortMax)
        return hote;
    port = p;
    return hote.left(i);
}

qint16 debitTheorique(const QString& type)
{
    const TypeConnexion* t = typeConnexion(type);
    return t ? t->debitTheorique : qint16(0);
}

Note noterDebit(double x, qint16 t)
{
    if (x > t)
        return {QStringLiteral("IMPOSSIBLE"), QStringLiteral("canicule")};
    // Each limit is T less k percent of T: for T = 1024 the limits are 921.6, 819.2 and 768 for k
    // = 10, 20 and 25.
    const auto limite = [t](qint16 k) { return double(t) - double(qint16(t * k)) / 100.0; };
    if (x > limite(10))
        return {QStringLiteral("TRES BON"), QStringLiteral("Soleil")};
    if (x > limite(20))
        return {QStringLiteral("BON"), QStringLiteral("nuageux")};
    if (x > limite(25))
        return {QStringLiteral("MOYEN"), QStringLiteral("nuage")};
    return {QStringLiteral("MEDIOCRE"), QStringLiteral("pluie")};
}
