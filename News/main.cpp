#include "News/Programme.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ombrelPrepare();
    QApplication app(argc, argv);
    return ombrelMain();
}
