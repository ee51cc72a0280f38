/*
 * Turns the Windows paths written in scripts into native ones, and gives the program's base name,
 * with the shipped updater name as fallback.
 */
#include "Update/Chemins.h"

#include "common/ProgramFiles.h"

#include "platform/Files.h"

#include <QCoreApplication>
#include <QFileInfo>

QString cheminNatif(const QString& chemin)
{
    // Only an ASCII letter followed by a colon counts as a drive, so "C:\x" gives "" and "é:" does
    // not.
    if (chemin.size() >= 2 && chemin.at(1) == u':' && chemin.at(0).isLetter() && chemin.at(0).unicode() < 128)
        return {};
    QString natif = chemin;
    natif.replace(u'\\', u'/');
    const QString dossier = platform::programFolder();
    const QString prefixe = dossier.endsWith(u'/') ? dossier : dossier + u'/';
    // A path outside the program folder only has its separators swapped.
    if (!natif.startsWith(prefixe))
        return natif;
    const bool finDossier = natif.endsWith(u'/');
    QString trouve = platform::joinPath(dossier, natif.mid(prefixe.size()));
    // Keeps a final "/" the script wrote, so the result still names a folder.
    if (finDossier && !trouve.endsWith(u'/'))
        trouve += u'/';
    return trouve;
}

QString NomProgramme()
{
    // Run from a test or from a build without the ".exe" name, it keeps the name it ships with.
    const QFileInfo programme(QCoreApplication::applicationFilePath());
    if (programme.suffix().compare(u"exe", Qt::CaseInsensitive) == 0)
        return programme.completeBaseName();
    // The fallback is the base name of the updater file the program ships as.
    return QFileInfo(programFiles::Updater.toString()).completeBaseName();
}
