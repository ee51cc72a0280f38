#pragma once
#include <QStringList>

// The six connection types, as the wizard, the options dialog and the download test list
// them and "config.ini" stores them, each with its test file on the test-file server and
// its theoretical rate.
struct TypeConnexion {
    QString nom;
    QString fichierTest;   // path on the test-file server
    qint16 debitTheorique; // Ko/s; 0 when there is no reference
};
const QList<TypeConnexion>& typesConnexionDetail();

// The six names, in the order of the lists.
const QStringList& typesConnexion();

// The entry whose name is exactly the text (case and spaces count), or null.
const TypeConnexion* typeConnexion(const QString& nom);
