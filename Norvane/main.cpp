#include "Norvane/Demarrage.h"
#include "ui/Events.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    demarrerNorvane();
    return ui::exec();
}
