/*
 * Maps each socket inode to the process holding it, by walking the numeric folders under the proc
 * root and reading every symbolic link in each process's fd folder. scan fills the map in one
 * pass, and processOf only looks it up afterwards, so owners that appear later are missed until
 * the next scan. Folders that cannot be opened or read are skipped without error, leaving their
 * sockets unseen.
 */
#include "platform/SocketOwners.h"
#include "platform/OwnerTables.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{

namespace
{

bool parsePid(const char* name, quint32& pid)
{
    // An empty name, and any name with a non-digit such as "self", is not a process.
    if (!*name)
        return false;
    quint64 v = 0;
    for (const char* p = name; *p; ++p) {
        // Checking v before multiplying keeps v * 10 + 9 within 64 bits, and it stops names with
        // too many digits.
        if (*p < '0' || *p > '9' || v > 0xFFFFFFFFull / 10)
            return false;
        v = v * 10 + quint64(*p - '0');
    }
    // 0 and the largest 32-bit value are both rejected.
    if (v == 0 || v > 0xFFFFFFFEull)
        return false;
    pid = quint32(v);
    return true;
}

// "socket:[12345]" → 12345.
bool parseSocketLink(const char* link, size_t length, quint64& inode)
{
    static constexpr char prefix[] = "socket:[";
    constexpr size_t prefixLength = sizeof(prefix) - 1;
    // At least one digit and the closing ']' must follow the prefix: "socket:[]" is 9 bytes, below
    // the minimum of 10.
    if (length < prefixLength + 2 || std::memcmp(link, prefix, prefixLength) != 0 || link[length - 1] != ']')
        return false;
    quint64 v = 0;
    // Only the characters between the prefix and the final ']' are read; the link text has no NUL,
    // so the length bounds the loop.
    for (size_t i = prefixLength; i + 1 < length; ++i) {
        const char c = link[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + quint64(c - '0');
    }
    inode = v;
    // Inode 0 counts as a failed parse.
    return v != 0;
}

} // namespace

SocketOwners SocketOwners::scan(const QByteArray& procRoot)
{
    SocketOwners owners;
    // The folder descriptor is kept for openat, so each process path stays relative to the root.
    const int root = ::open(procRoot.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return owners;
    DIR* processes = ::fdopendir(root);
    // When fdopendir fails the descriptor is still ours to close; when it succeeds, closedir
    // closes it.
    if (!processes) {
        ::close(root);
        return owners;
    }
    // Room for a process folder name, "/fd" and the NUL.
    char path[sizeof(dirent::d_name) + 4];
    char link[64];
    while (const dirent* entry = ::readdir(processes)) {
        quint32 pid = 0;
        if (!parsePid(entry->d_name, pid))
            continue;
        std::snprintf(path, sizeof(path), "%s/fd", entry->d_name);
        // Another user's process refuses this unless we are root: its sockets stay unseen.
        const int fdDir = ::openat(root, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDir < 0)
            continue;
        DIR* files = ::fdopendir(fdDir);
        if (!files) {
            ::close(fdDir);
            continue;
        }
        while (const dirent* file = ::readdir(files)) {
            // Skips "." and ".."; DT_UNKNOWN entries are still tried because some file systems
            // leave the type unfilled.
            if (file->d_name[0] == '.' || (file->d_type != DT_LNK && file->d_type != DT_UNKNOWN))
                continue;
            const ssize_t n = ::readlinkat(fdDir, file->d_name, link, sizeof(link));
            quint64 inode = 0;
            // A length equal to the buffer size may be truncated, so that link is skipped.
            if (n <= 0 || size_t(n) >= sizeof(link) || !parseSocketLink(link, size_t(n), inode))
                continue;
            // When a socket is shared, the lowest pid wins whatever the order: pids 300 and 120
            // both holding inode 9 leave 120.
            auto [it, inserted] = owners.m_owner.try_emplace(inode, pid);
            if (!inserted && pid < it->second)
                it->second = pid;
        }
        ::closedir(files);
    }
    ::closedir(processes);
    return owners;
}

quint32 SocketOwners::processOf(quint64 inode) const
{
    if (inode == 0)
        return 0;
    const auto it = m_owner.find(inode);
    return it == m_owner.end() ? UnseenProcessId : it->second;
}

} // namespace platform
