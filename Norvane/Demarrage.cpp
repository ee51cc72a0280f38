#include "Norvane/Demarrage.h"

#include "Norvane/FrmSplash.h"
#include "ui/MessageBox.h"

#include <QApplication>

void demarrerNorvane()
{
    QApplication::setApplicationName(QStringLiteral("Norvane"));
    // The monitor ends with its last window or on its own command, never because the
    // start-up window closed between two windows.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::setProgramTitle(QStringLiteral("Norvane"));
    ui::form<FrmSplash>()->show();
}
