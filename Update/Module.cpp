#include "Update/Module.h"

#include "platform/Win1252.h"
#include "Update/EchecSysteme.h"

#include <QFile>

void ChargeFichier(const QString& chemin, QString& tampon)
{
    QFile fichier(chemin);
    if (chemin.isEmpty() || !fichier.open(QIODevice::ReadOnly))
        throw EchecSysteme{QStringLiteral("Fichier introuvable : ") + chemin};
    char bloc[1024];
    for (;;) {
        const qint64 lu = fichier.read(bloc, sizeof bloc);
        if (lu < 0)
            throw EchecSysteme{QStringLiteral("Lecture impossible : ") + chemin};
        if (lu == 0)
            break;
        // One byte is one character of the code page: a block never splits a character.
        tampon += platform::fromWin1252(QByteArray::fromRawData(bloc, int(lu)));
    }
}
