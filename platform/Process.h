#pragma once
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace platform
{

// Starts a program by its path, with the arguments given (no shell), without waiting.
// Returns the new process id, or 0 when it could not be started.
qint64 startProgram(const QString& path, const QStringList& arguments = {},
                    const QString& workingDirectory = {});

// A program started to be waited for. hasEnded() turns true when its process has ended,
// learnt through the event loop (no polling): wait on it with the caller's event wait.
class WaitedProgram
{
public:
    WaitedProgram();
    ~WaitedProgram();
    WaitedProgram(const WaitedProgram&) = delete;
    WaitedProgram& operator=(const WaitedProgram&) = delete;

    // No shell: the path is the program and each argument reaches it as given.
    bool start(const QString& path, const QStringList& arguments = {});
    bool hasEnded() const;

private:
    std::unique_ptr<QProcess> m_process;
};

// One running copy per user and per name: true for the first caller; the claim lasts as
// long as the process. A second process asking the same name gets false.
bool claimSingleInstance(const QString& name);

// Ends this process at once with `code`, its output flushed, without waiting for what the
// process would otherwise run on its way out (static destructors, threads' clean-ups).
// Sanitizer builds run their leak check first, as a normal exit would.
[[noreturn]] void endProcessNow(int code);

} // namespace platform
