/*
 * Lists the connection types as fixed strings, from 512 K ADSL up to a higher rate.
 */
#include "Norvane/Connexions.h"

QStringList typesConnexion()
{
    return {QStringLiteral("ADSL 512 K"),  QStringLiteral("ADSL 1024 K"), QStringLiteral("ADSL 2048 K"),
            QStringLiteral("ADSL 4096 K"), QStringLiteral("ADSL 8192 K"), QStringLiteral("Débit supérieur")};
}
