/*
 * Builds a throwaway program folder. The constructor copies the files of the source tree's dist
 * folder, creates test/dl, and can point NORVANE_PROGRAM_DIR at the new folder until the
 * destructor restores the earlier state. Built programs are then linked or copied in by name. The
 * other helpers read, write and remove files by paths inside the folder.
 */
#include "support/TempProgramFolder.h"

#include "support/BuildFolders.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport
{

TempProgramFolder::TempProgramFolder(bool setEnvironment) : m_builtFolder(builtProgramFolder())
{
    if (!m_dir.isValid())
        return;
    // m_valid starts from this mkpath and any failed copy clears it. Every copy is still
    // attempted, but one bad file marks the whole folder invalid.
    m_valid = QDir(m_dir.path()).mkpath(QStringLiteral("test/dl"));

    const QString source = sourceFolder();
    if (!source.isEmpty()) {
        const QDir dist(source + QStringLiteral("/dist"));
        const QStringList files = dist.entryList(QDir::Files | QDir::Hidden);
        for (const QString& f : files) {
            // A template ("update.cfg.in") ships as the file the build filled in.
            const bool modele = f.endsWith(QStringLiteral(".in"));
            // Example: "update.cfg.in" is written as "update.cfg", copied from the built program
            // folder rather than from dist.
            const QString nom = modele ? f.chopped(3) : f;
            const QString origine = modele ? m_builtFolder + u'/' + nom : dist.filePath(f);
            m_valid = QFile::copy(origine, filePath(nom)) && m_valid;
            // Copies of read-only sources would stay read-only: programs write these files.
            QFile::setPermissions(filePath(nom), QFile::permissions(filePath(nom)) | QFile::WriteOwner);
        }
    }

    if (setEnvironment) {
        m_setEnv = true;
        // Both whether the variable was set and its old value are kept, so the destructor can tell
        // an empty value from an unset one.
        m_hadEnv = qEnvironmentVariableIsSet("NORVANE_PROGRAM_DIR");
        m_previousEnv = qgetenv("NORVANE_PROGRAM_DIR");
        qputenv("NORVANE_PROGRAM_DIR", QFile::encodeName(m_dir.path()));
    }
}

TempProgramFolder::~TempProgramFolder()
{
    if (!m_setEnv)
        return;
    if (m_hadEnv)
        qputenv("NORVANE_PROGRAM_DIR", m_previousEnv);
    else
        qunsetenv("NORVANE_PROGRAM_DIR");
}

QString TempProgramFolder::filePath(const QString& name) const
{
    return m_dir.filePath(name);
}

QString TempProgramFolder::builtProgram(const QString& fileName) const
{
    const QString built = m_builtFolder + u'/' + fileName;
    if (!QFileInfo::exists(built))
        qWarning("%s is not in %s: build it first (cmake --build with its target, or the whole build)",
                 qPrintable(fileName), qPrintable(m_builtFolder));
    return built;
}

bool TempProgramFolder::linkProgram(const QString& fileName)
{
    const QString built = builtProgram(fileName);
    // Existence is checked again here because builtProgram() only warns, so a missing program
    // returns false and no link is made.
    return QFileInfo::exists(built) && QFile::link(built, filePath(fileName));
}

bool TempProgramFolder::copyProgram(const QString& fileName)
{
    const QString built = builtProgram(fileName);
    return QFileInfo::exists(built) && QFile::copy(built, filePath(fileName));
}

bool TempProgramFolder::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = filePath(name);
    // Sub-folders named in the path are created first, since writeBytes() only opens the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeBytes(path, bytes);
}

bool TempProgramFolder::writeStandInCompanions() const
{
    // Each is a shell script that exits 0, made readable, writable and executable by the owner;
    // the first failure returns false.
    for (const char* name : {"kestrim.exe", "pallox.exe", "Update.exe", "ombrel.exe"}) {
        const QString n = QString::fromLatin1(name);
        if (!writeFile(n, "#!/bin/sh\nexit 0\n") ||
            !QFile::setPermissions(filePath(n), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
    }
    // The updater's two files just have to exist; each holds a single byte.
    return writeFile(QStringLiteral("update.cfg"), "x") && writeFile(QStringLiteral("update.lng"), "x");
}

QByteArray TempProgramFolder::readFile(const QString& name) const
{
    return readBytes(filePath(name));
}

bool TempProgramFolder::removeFile(const QString& name) const
{
    return QFile::remove(filePath(name));
}

} // namespace testsupport
