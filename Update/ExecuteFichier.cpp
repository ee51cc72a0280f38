/*
 * Splits a script's command line into a native program path and argument list, then starts it,
 * optionally running window events until it ends. découpeLigneCommande handles the path, either
 * quoted or found by probing runs of words against existing files. découpeArguments applies the
 * quote and backslash rules to the rest of the line. LanceProgramme returns false when the path is
 * empty or the start fails.
 */
#include "Update/ExecuteFichier.h"

#include "platform/Files.h"
#include "platform/Process.h"
#include "ui/Events.h"
#include "Update/Chemins.h"

namespace
{

bool blanc(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The arguments after the program path: blanks separate; 2n backslashes and a quote give n
// backslashes and open or close a quoted part; 2n+1 and a quote give n and a quote itself;
// "" inside a quoted part is one quote.
QStringList découpeArguments(const QString& texte)
{
    QStringList resultat;
    QString courant;
    bool dansArgument = false, citation = false;
    for (int i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        // Blanks inside a quoted part are kept as part of the argument.
        if (blanc(c) && !citation) {
            if (dansArgument)
                resultat << courant;
            courant.clear();
            dansArgument = false;
            continue;
        }
        // Set even for a bare "", so that a pair of quotes alone yields one empty argument.
        dansArgument = true;
        if (c == u'\\') {
            int n = 0;
            while (i < texte.size() && texte.at(i) == u'\\') {
                ++n;
                ++i;
            }
            if (i < texte.size() && texte.at(i) == u'"') {
                // For example, with two backslashes before a quote, one backslash is kept and the
                // quote is read again so that it toggles the quoted part. With three backslashes,
                // one backslash and a literal quote are kept.
                courant += QString(n / 2, u'\\');
                if (n % 2 == 1)
                    courant += u'"';
                else
                    --i; // the quote is read again as a quote
            } else {
                courant += QString(n, u'\\');
                // The inner loop has already moved past the last backslash, so stepping back lets
                // the for loop's ++i land on the next character.
                --i;
            }
            continue;
        }
        if (c == u'"') {
            if (citation && i + 1 < texte.size() && texte.at(i + 1) == u'"') {
                courant += u'"';
                ++i;
            } else {
                citation = !citation;
            }
            continue;
        }
        courant += c;
    }
    if (dansArgument)
        resultat << courant;
    return resultat;
}

bool fichierPresent(const QString& chemin)
{
    return !chemin.isEmpty() &&
           platform::fileExists(chemin, platform::AttrNormal | platform::AttrReadOnly | platform::AttrHidden);
}

} // namespace

LigneCommande découpeLigneCommande(const QString& ligne)
{
    LigneCommande resultat;
    int debut = 0;
    while (debut < ligne.size() && blanc(ligne.at(debut)))
        ++debut;
    if (debut < ligne.size() && ligne.at(debut) == u'"') {
        const int fin = ligne.indexOf(u'"', debut + 1);
        // With no closing quote, the whole rest of the line is the path and there are no
        // arguments.
        const int finChemin = fin < 0 ? ligne.size() : fin;
        resultat.programme = cheminNatif(ligne.mid(debut + 1, finChemin - debut - 1));
        resultat.arguments = découpeArguments(fin < 0 ? QString() : ligne.mid(fin + 1));
        return resultat;
    }
    // Unquoted: the first word, or a longer run of words when that names an existing file.
    QList<int> finsDeMot;
    for (int i = debut; i <= ligne.size(); ++i) {
        // These are the positions just after each word, for example 1, 3 and 5 in "a b c".
        if ((i == ligne.size() || blanc(ligne.at(i))) && i > debut && !blanc(ligne.at(i - 1)))
            finsDeMot << i;
    }
    if (finsDeMot.isEmpty())
        return resultat;
    int fin = finsDeMot.first();
    // The runs are tried from shortest to longest, and the first that names an existing file wins.
    // When none does, the first word is used.
    for (const int candidat : finsDeMot) {
        if (fichierPresent(cheminNatif(ligne.mid(debut, candidat - debut)))) {
            fin = candidat;
            break;
        }
    }
    resultat.programme = cheminNatif(ligne.mid(debut, fin - debut));
    resultat.arguments = découpeArguments(ligne.mid(fin));
    return resultat;
}

bool LanceProgramme(const QString& ligne, bool attente, int style)
{
    Q_UNUSED(style);
    const LigneCommande commande = découpeLigneCommande(ligne);
    // A blank line, or a path with a drive letter (which cheminNatif empties), gives false.
    if (commande.programme.isEmpty())
        return false;
    if (!attente)
        return platform::startProgram(commande.programme, commande.arguments) != 0;
    platform::WaitedProgram programme;
    if (!programme.start(commande.programme, commande.arguments))
        return false;
    // The window's events keep running during the wait, so the interface stays responsive.
    ui::waitUntil([&programme] { return programme.hasEnded(); });
    return true;
}
