#pragma once
#include "ui/InfoWindow.h"

// The error window of a test that ended without an average. Its close image (`Ferme`)
// only closes it.
class Frmbug : public ui::InfoWindow
{
    Q_OBJECT
public:
    Frmbug();
};
