/*
 * Grabs a window, after polishing it, into an image, and saves that image as a PNG at a path whose
 * folder is created first.
 */
#include "ui/Render.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace ui
{

QImage renderWindow(QWidget* window)
{
    if (!window)
        return {};
    window->ensurePolished();
    return window->grab().toImage();
}

bool saveWindowPng(QWidget* window, const QString& path)
{
    const QImage image = renderWindow(window);
    if (image.isNull())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

} // namespace ui
