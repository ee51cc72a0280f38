/*
 * Starts the download test. It prepares the program under "kestrim" before the application object
 * exists, then shows the download window unless another copy already runs or aideOuverte() returns
 * true.
 */
#include "Down/FrmDownload.h"
#include "ui/Events.h"
#include "ui/MessageBox.h"
#include "ui/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (!ui::prepareProgram(QStringLiteral("kestrim")))
        return 1;
    QApplication app(argc, argv);
    ui::endWithTheApplication(app);
    ui::setProgramTitle(QStringLiteral("Norvane - Test Download"));
    auto* fenetre = ui::form<FrmDownload>();
    if (!ui::isLoaded<FrmDownload>())
        return 0; // another copy runs
    if (!fenetre->aideOuverte())
        fenetre->show();
    return ui::exec();
}
