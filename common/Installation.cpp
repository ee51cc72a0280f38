/*
 * Looks for the monitor's executable in the program folder and shows a critical message when it is
 * absent; either way the caller goes on.
 */
#include "common/Installation.h"

#include "common/ProgramFiles.h"

#include "platform/Files.h"
#include "ui/MessageBox.h"

void VerifieInstallation()
{
    const QString monitor = platform::joinPath(platform::programFolder(), programFiles::Monitor.toString());
    if (!platform::fileExists(monitor, platform::AttrNormal | platform::AttrReadOnly | platform::AttrHidden |
                                           platform::AttrSystem))
        ui::msgBox(QStringLiteral(
                       "Norvane n'est pas correctement installer sur votre PC, veuillez le réinstaller..."),
                   ui::mb::Critical);
}
