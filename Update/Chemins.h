#pragma once
#include <QString>

// Paths written in scripts are Windows paths. This gives the native path they name: "\"
// separators become "/", names inside the program folder match without regard to case,
// and a path with a drive letter names nothing here (the empty text).
QString cheminNatif(const QString& chemin);

// The program's own name without its extension ("Update" for "Update.exe"); the language
// file and the configuration script are named after it.
QString NomProgramme();
