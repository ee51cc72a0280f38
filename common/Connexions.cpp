/*
 * Builds the connection-type table once, on first use, and serves it whole, as its names in the
 * same order, or as the entry for one exact name.
 */
#include "common/Connexions.h"

const QList<TypeConnexion>& typesConnexionDetail()
{
    static const QList<TypeConnexion> types{
        {QStringLiteral("ADSL 512 K"), QStringLiteral("/512.rnd"), 64},
        {QStringLiteral("ADSL 1024 K"), QStringLiteral("/1024.rnd"), 128},
        {QStringLiteral("ADSL 2048 K"), QStringLiteral("/2048.rnd"), 256},
        {QStringLiteral("ADSL 4096 K"), QStringLiteral("/4096.rnd"), 512},
        {QStringLiteral("ADSL 8192 K"), QStringLiteral("/8192.rnd"), 1024},
        {QStringLiteral("Débit supérieur"), QStringLiteral("/image.iso"), 0},
    };
    return types;
}

const QStringList& typesConnexion()
{
    // Built once from the table, so the names keep its order.
    static const QStringList noms = [] {
        QStringList l;
        for (const TypeConnexion& t : typesConnexionDetail())
            l << t.nom;
        return l;
    }();
    return noms;
}

const TypeConnexion* typeConnexion(const QString& nom)
{
    // The pointer leads into the static table, so it stays valid for the whole process.
    for (const TypeConnexion& t : typesConnexionDetail()) {
        if (t.nom == nom)
            return &t;
    }
    return nullptr;
}
