#pragma once
#include <QString>

// Erases the folder tree at `dossier` (a native path), read-only and hidden entries too, and
// then the folder itself. Links inside the tree are removed, never followed. The root of
// the file system is refused. False at the first entry that cannot go; what went before
// stays deleted.
bool EffaceRépertoire(const QString& dossier);
