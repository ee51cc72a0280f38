#pragma once
#include <optional>
#include <QtGlobal>

class QWidget;

namespace ui
{

// Translucent windows. A window must be made layered before its alpha shows; the alpha
// asked for is kept on the window either way, so tests can read it where the desktop
// (or the offscreen platform) draws every window opaque.
void setLayered(QWidget* window);
bool isLayered(const QWidget* window);
void setLayeredAlpha(QWidget* window, quint8 alpha);
std::optional<quint8> layeredAlpha(const QWidget* window);

} // namespace ui
