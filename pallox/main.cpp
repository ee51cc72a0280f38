/*
 * Starts pallox, exiting with status 1 when preparation fails, before any application object
 * exists.
 */
#include "pallox/Programme.h"
#include "ui/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (!ui::prepareProgram(QStringLiteral("pallox")))
        return 1;
    QApplication app(argc, argv);
    ui::endWithTheApplication(app);
    return palloxMain();
}
