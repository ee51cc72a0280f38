#include "platform/Process.h"
#include "platform/Files.h"

#include <QFile>
#include <QHash>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace platform
{

qint64 startProgram(const QString& path, const QStringList& arguments, const QString& workingDirectory)
{
    if (path.isEmpty())
        return 0;
    // No shell: the path is the program and each argument reaches it as given.
    qint64 pid = 0;
    if (!QProcess::startDetached(path, arguments, workingDirectory, &pid))
        return 0;
    return pid;
}

WaitedProgram::WaitedProgram() = default;

WaitedProgram::~WaitedProgram() = default;

bool WaitedProgram::start(const QString& path, const QStringList& arguments)
{
    if (path.isEmpty())
        return false;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    m_process->start(path, arguments);
    if (m_process->waitForStarted(-1))
        return true;
    m_process.reset();
    return false;
}

bool WaitedProgram::hasEnded() const
{
    return !m_process || m_process->state() == QProcess::NotRunning;
}

namespace
{

QString safeName(const QString& name)
{
    QString out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return out;
}

} // namespace

bool claimSingleInstance(const QString& name)
{
    // Held for the life of the process; the same process asking again still owns it.
    static QHash<QString, int> held;
    if (held.contains(name))
        return true;

    const QString folder = tempFolder();
    if (folder.isEmpty())
        return true; // no place to claim: never keep the user from working
    const QString path = folder + QStringLiteral("norvane-%1-%2.lock").arg(::getuid()).arg(safeName(name));
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st = {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::getuid())) {
        // Someone else's file under our name proves nothing about our own copies.
        ::close(fd);
        return true;
    }
    if (fd < 0)
        return true; // no place to claim: never keep the user from working
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool other = errno == EWOULDBLOCK;
        ::close(fd);
        return !other;
    }
    held.insert(name, fd);
    return true;
}

void endProcessNow(int code)
{
    std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
    __lsan_do_leak_check();
#endif
    ::_exit(code);
}

} // namespace platform
