#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport
{

// A temporary folder laid out like the program folder: the shipped files of dist/, the folder
// "test/dl", and on request the built programs. Sets NORVANE_PROGRAM_DIR to it while it lives.
//
// Linked programs (symlinks) see the program folder through NORVANE_PROGRAM_DIR, which their
// child processes inherit; copied programs find it by their own location.
class TempProgramFolder
{
public:
    explicit TempProgramFolder(bool setEnvironment = true);
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const; // name may hold '/' for sub-folders

    // A built program ("kestrim.exe") from the built program folder (NORVANE_PROGRAM_DIR as it
    // was at construction, else this build's); a program missing there is named on the log.
    bool linkProgram(const QString& fileName);
    bool copyProgram(const QString& fileName);

    bool writeFile(const QString& name, const QByteArray& bytes) const;
    // Companion programs that start and end at once, and the updater's two files, so that the
    // monitor's start-up check passes and whatever it starts shows no message.
    bool writeStandInCompanions() const;
    QByteArray readFile(const QString& name) const;
    bool removeFile(const QString& name) const;

private:
    QString builtProgram(const QString& fileName) const;

    QTemporaryDir m_dir;
    QString m_builtFolder;
    QByteArray m_previousEnv;
    bool m_hadEnv = false;
    bool m_setEnv = false;
    bool m_valid = false;
};

} // namespace testsupport
