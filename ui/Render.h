#pragma once
#include <QImage>
#include <QString>

class QWidget;

namespace ui
{

// The window as it is drawn (client area, children included), for tests and pictures.
QImage renderWindow(QWidget* window);
// Writes it as a PNG; creates the folder. Returns false when it could not be written.
bool saveWindowPng(QWidget* window, const QString& path);

} // namespace ui
