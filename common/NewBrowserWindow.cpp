#include "common/NewBrowserWindow.h"

#include "platform/Browser.h"
#include "platform/Files.h"
#include "platform/Process.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kDummy = QStringLiteral("Bidon.html");

// Makes an empty dummy file of our own. An existing entry of that name (a file or a link
// someone planted) is removed first, never opened, so nothing outside it is ever emptied.
bool createDummy(const QByteArray& path)
{
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return false;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

} // namespace

QString CutAtNull(const QString& text)
{
    const qsizetype at = text.indexOf(QChar(u'\0'));
    return at < 0 ? text : text.left(at);
}

QString TempFolderPath() { return CutAtNull(platform::tempFolder()); }

QString FindBrowserPath(qint32& code)
{
    code = 0;
    const QString folder = TempFolderPath();
    if (folder.isEmpty())
        return {};
    const QByteArray dummy = QFile::encodeName(folder + kDummy);
    if (!createDummy(dummy))
        return {};
    QString path = platform::findExecutable(kDummy, folder, code);
    if (::unlink(dummy.constData()) != 0) {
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
