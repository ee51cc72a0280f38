/*
 * Sets the message-box title, opens the list window and runs the event loop.
 */
#include "pallox/Programme.h"

#include "pallox/frmPallox.h"
#include "ui/Events.h"
#include "ui/MessageBox.h"

void palloxInit()
{
    ui::setProgramTitle(QStringLiteral("pallox"));
}

int palloxMain()
{
    palloxInit();
    ui::form<frmPallox>();
    return ui::exec();
}
