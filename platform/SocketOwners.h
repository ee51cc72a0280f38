#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <unordered_map>

namespace platform
{

// Which process holds each socket, from one pass over every process's open files.
class SocketOwners
{
public:
    // `procRoot` is the process file system's mount point (another folder in tests).
    static SocketOwners scan(const QByteArray& procRoot = QByteArrayLiteral("/proc"));

    // The owner of the socket with this inode: 0 for inode 0 (no process holds it),
    // UnseenProcessId when no process we can see holds it. Shared sockets go to the
    // lowest process id.
    quint32 processOf(quint64 inode) const;

    size_t size() const { return m_owner.size(); }

private:
    std::unordered_map<quint64, quint32> m_owner;
};

} // namespace platform
