#pragma once
#include <QString>
#include <QStringList>

// A command line taken apart as the system the scripts come from does it: the program path
// (in double quotes when it holds blanks; unquoted, the longest run of words that names an
// existing file), then the arguments by the usual quote and backslash rules.
struct LigneCommande {
    QString programme; // native path
    QStringList arguments;
};
LigneCommande découpeLigneCommande(const QString& ligne);

// Starts the command line (never through a shell). With `attente`, window events run until
// the process has ended. False when the program cannot be started. The window style is the
// system's own: every program here opens its windows normally.
bool LanceProgramme(const QString& ligne, bool attente, int style);
