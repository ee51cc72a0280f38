#pragma once
#include <QString>

// Opens a web page in a new window of the program the desktop associates with ".html".
bool LaunchBrowser(const QString& url);
QString FindBrowserPath(qint32& code);
QString TempFolderPath();
QString CutAtNull(const QString& text);
