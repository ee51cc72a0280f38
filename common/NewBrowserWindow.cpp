#include "common/NewBrowserWindow.h"

#include "platform/Browser.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace
{

const QString kDummy = QStringLiteral("Bidon.html");

} // namespace

QString CutAtNull(const QString& text)
{
    const qsizetype at = text.indexOf(QChar(u'\0'));
    return at < 0 ? text : text.left(at);
}

QString TempFolderPath()
{
    return CutAtNull(platform::tempFolder());
}

QString FindBrowserPath(qint32& code)
{
    code = 0;
    const QString folder = TempFolderPath();
    if (folder.isEmpty())
        return {};
    // Never through an entry someone planted: the folder may be shared.
    const QString dummy = folder + kDummy;
    if (!platform::createFreshEmptyFile(dummy))
        return {};
    QString path = platform::findExecutable(kDummy, folder, code);
    if (!platform::removeEntry(dummy)) {
        // A dummy we cannot remove counts as a failed lookup: nothing starts.
        code = 0;
        return {};
    }
    return CutAtNull(path);
}

bool LaunchBrowser(const QString& url)
{
    qint32 code = 0;
    const QString browser = FindBrowserPath(code);
    if (code <= 32 || browser.isEmpty())
        return false;
    // The URL is the one argument, unquoted and unchanged.
    return platform::startProgram(browser, {url}) != 0;
}
