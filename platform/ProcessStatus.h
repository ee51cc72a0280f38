#pragma once
#include <QString>
#include <QtGlobal>

namespace platform
{

// Query of one running process for the name of its program file, in three steps that can
// each fail: open the process, find its first module (the program file), read that
// module's base name. Closed when the object goes.
class ProcessQuery
{
public:
    // Opens the process for queries. Fails for id 0, for an id no process has, and for a
    // process whose program file we may not see (another user's, when not root).
    explicit ProcessQuery(quint32 processId);
    ~ProcessQuery();
    ProcessQuery(const ProcessQuery&) = delete;
    ProcessQuery& operator=(const ProcessQuery&) = delete;

    bool isOpen() const { return m_dir >= 0; }

    // False when the process has no program file to list (a kernel thread, a process
    // that has ended).
    bool firstModule();

    // The program file's base name ("pallox.exe"), cut to bufferSize - 1 bytes; empty when
    // the query fails (the process ended since firstModule()).
    QString moduleBaseName(int bufferSize = 1024) const;

private:
    int m_dir = -1;
    bool m_hasModule = false;
};

} // namespace platform
