#pragma once
#include <QString>

// One value of an INI file (native path): at most 1023 characters, the empty text when the
// file, the section or the key is missing.
QString LitValeurINI(const QString& fichier, const QString& section, const QString& cle);
