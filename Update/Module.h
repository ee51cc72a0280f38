#pragma once
#include <QString>

// Appends the whole file at `chemin` (a native path) to `tampon`, read as Windows-1252 text
// 1024 characters at a time. A file that cannot be read throws EchecSysteme.
void ChargeFichier(const QString& chemin, QString& tampon);
