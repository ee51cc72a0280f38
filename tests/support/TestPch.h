#pragma once
// Qt's module headers, parsed once for every test built against the same Qt modules rather than
// once per test.
#include <QtCore>
#include <QtNetwork>
#ifdef QT_GUI_LIB
#include <QtGui>
#endif
#ifdef QT_WIDGETS_LIB
#include <QtWidgets>
#endif
