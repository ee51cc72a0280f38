#pragma once
#include <QString>

// A failure of the system under a script command (a folder that cannot be made, a file that
// cannot be read or deleted, a missing field). The interpreter catches it where it may.
struct EchecSysteme {
    QString description;
};
