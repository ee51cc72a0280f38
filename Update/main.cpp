#include "ui/Events.h"
#include "ui/MessageBox.h"
#include "ui/ProgramStart.h"
#include "Update/Fenetre.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (!ui::prepareProgram(QStringLiteral("Update")))
        return 1;
    QApplication app(argc, argv);
    ui::endWithTheApplication(app);
    ui::setProgramTitle(Fenêtre::titreBoites());
    // The first check runs before the window shows; it may close the window at once.
    auto* fenetre = ui::form<Fenêtre>();
    if (ui::isLoaded<Fenêtre>())
        fenetre->show();
    return ui::exec();
}
