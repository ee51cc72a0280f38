/*
 * Looks up a process's program file through /proc. The constructor opens /proc/<id> as a path-only
 * directory handle and keeps it only when the exe link may be read. firstModule checks that the
 * link is there, and moduleBaseName reads it in full and returns its last path component.
 */
#include "platform/ProcessStatus.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{

namespace
{

// The process's program file, or -1 with errno set.
ssize_t readProgramLink(int dir, char* buffer, size_t size)
{
    // readlinkat adds no terminating zero, and it cuts the link to `size` bytes while still
    // returning a positive count.
    return ::readlinkat(dir, "exe", buffer, size);
}

} // namespace

ProcessQuery::ProcessQuery(quint32 processId)
{
    if (processId == 0)
        return;
    // 32 bytes hold "/proc/" plus the ten digits of the largest 32-bit id.
    char path[32];
    std::snprintf(path, sizeof(path), "/proc/%u", processId);
    const int dir = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    char link[8];
    // The 8-byte read only probes access. Only EACCES or EPERM reject the process; other errors,
    // such as a link that is not there, still leave it open.
    if (readProgramLink(dir, link, sizeof(link)) < 0 && (errno == EACCES || errno == EPERM)) {
        ::close(dir);
        return;
    }
    m_dir = dir;
}

ProcessQuery::~ProcessQuery()
{
    if (m_dir >= 0)
        ::close(m_dir);
}

bool ProcessQuery::firstModule()
{
    char link[8];
    // A positive count means the link exists; its cut-off contents are discarded.
    m_hasModule = isOpen() && readProgramLink(m_dir, link, sizeof(link)) > 0;
    return m_hasModule;
}

QString ProcessQuery::moduleBaseName(int bufferSize) const
{
    if (!m_hasModule || bufferSize <= 1)
        return {};
    char link[4096];
    const ssize_t n = readProgramLink(m_dir, link, sizeof(link));
    // A count that fills the buffer may mean the link was cut off, so it is refused.
    if (n <= 0 || size_t(n) >= sizeof(link))
        return {};
    QByteArray path(link, n);
    // A program file replaced or removed while running still names the file it ran.
    static constexpr char deleted[] = " (deleted)";
    // For example, "/usr/bin/app (deleted)" becomes "/usr/bin/app".
    if (path.endsWith(deleted))
        path.chop(qsizetype(sizeof(deleted) - 1));
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole path.
    QByteArray base = path.mid(path.lastIndexOf('/') + 1);
    // The cut counts encoded bytes: the default 1024 keeps at most 1023.
    if (base.size() > bufferSize - 1)
        base.truncate(bufferSize - 1);
    return QFile::decodeName(base);
}

} // namespace platform
