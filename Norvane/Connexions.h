#pragma once
#include <QStringList>

// The six connection types offered by the wizard and the options dialog, in their order.
QStringList typesConnexion();
