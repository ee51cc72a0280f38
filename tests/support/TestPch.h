#pragma once
// The Qt headers the tests use, parsed once per folder and set of Qt modules rather than once
// per test.
#include <QtCore>
#include <QtNetwork>
#ifdef QT_GUI_LIB
#include <QtGui>
#endif
#ifdef QT_WIDGETS_LIB
#include <QtWidgets>
#endif
#include <QtTest>
