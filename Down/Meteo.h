#pragma once
#include <QPixmap>
#include <QString>

// The five rating pictures, 49 x 49, painted by code: "canicule", "Soleil", "nuageux",
// "nuage" and "pluie". Any other name gives an empty picture.
QPixmap imageMeteo(const QString& nom);
