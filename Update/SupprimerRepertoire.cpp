#include "Update/SupprimerRepertoire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

constexpr QFile::Permissions Normal = QFile::ReadOwner | QFile::WriteOwner;

bool efface(const QString& dossier)
{
    // A read-only folder's entries still go, as they would where the scripts come from.
    QFile::setPermissions(dossier, QFile::permissions(dossier) | Normal | QFile::ExeOwner);
    const QDir d(dossier);
    const QDir::Filters tout = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (QStringList entrees = d.entryList(tout, QDir::Name); !entrees.isEmpty();
         entrees = d.entryList(tout, QDir::Name)) {
        for (const QString& nom : entrees) {
            const QString chemin = d.filePath(nom);
            const QFileInfo info(chemin);
            if (info.isDir() && !info.isSymLink()) {
                if (!efface(chemin))
                    return false;
                continue;
            }
            // A file, or a link of any kind: the entry itself goes, never what it points at.
            if (!info.isSymLink())
                QFile::setPermissions(chemin, QFile::permissions(chemin) | Normal);
            if (!QFile::remove(chemin))
                return false;
        }
    }
    return QDir().rmdir(dossier);
}

} // namespace

bool EffaceRépertoire(const QString& dossier)
{
    QString chemin = QDir::cleanPath(dossier);
    if (chemin.isEmpty() || chemin == u"/")
        return false;
    const QFileInfo info(chemin);
    if (info.isSymLink())
        return QFile::remove(chemin);
    if (!info.isDir() || info.canonicalFilePath() == u"/")
        return false;
    return efface(chemin);
}
