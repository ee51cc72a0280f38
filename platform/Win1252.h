#pragma once
#include <QByteArray>
#include <QString>

namespace platform
{

// Text shared with the world is Windows-1252 on disk. Characters it cannot hold become '?'.
QByteArray toWin1252(const QString& text);
QString fromWin1252(const QByteArray& bytes);
bool fitsWin1252(const QString& text);

} // namespace platform
