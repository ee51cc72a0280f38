/*
 * Prepares the program under the name Norvane and starts its first window. Exits with 1 before any
 * application object exists if preparation fails.
 */
#include "Norvane/Demarrage.h"
#include "ui/Events.h"
#include "ui/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (!ui::prepareProgram(QStringLiteral("Norvane")))
        return 1;
    QApplication app(argc, argv);
    ui::endWithTheApplication(app);
    demarrerNorvane();
    return ui::exec();
}
