/*
 * Starts the news viewer: ombrelPrepare runs before the QApplication is built, then ombrelMain
 * runs the window.
 */
#include "News/Programme.h"
#include "ui/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (!ui::prepareProgram(QStringLiteral("ombrel")))
        return 1;
    ombrelPrepare();
    QApplication app(argc, argv);
    ui::endWithTheApplication(app);
    return ombrelMain();
}
