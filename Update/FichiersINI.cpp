/*
 * Reads one value through the platform's profile-string call and keeps only the characters the
 * call reports as copied.
 */
#include "Update/FichiersINI.h"

#include "platform/ProfileString.h"

QString LitValeurINI(const QString& fichier, const QString& section, const QString& cle)
{
    QString valeur;
    const int copie = platform::getPrivateProfileString(section, cle, QString(), valeur, 1024, fichier);
    return valeur.left(copie);
}
