#pragma once
// What a window test runs in: a program folder of its own, a site host where nothing
// listens, the settings file read and written as it stands on disk, and every window still
// loaded unloaded and released at the end. Header only: it needs the window layer, which
// the programs' tests link and this library does not.
#include "platform/ProfileString.h"
#include "support/EnvSetting.h"
#include "support/FreePort.h"
#include "support/QuitState.h"
#include "support/TempProgramFolder.h"
#include "ui/Form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport
{

// Unloads every window still loaded and releases them, so the next test starts clean.
inline void unloadAllForms()
{
    const auto forms = ui::loadedForms();
    for (ui::Form* f : forms)
        f->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clearQuitState();
}

// A runtime folder of the test's own, where the running-copy claims and locks are kept: they
// neither meet a program the user runs nor stay behind in the shared temporary folder.
class RuntimeFolder
{
public:
    RuntimeFolder() : m_env("XDG_RUNTIME_DIR", m_dir.path()) {}

private:
    QTemporaryDir m_dir;
    EnvSetting m_env;
};

class WindowFixture
{
public:
    TempProgramFolder folder;
    EnvSetting site{"NORVANE_SITE_HOST", closedLoopbackHost()};

    WindowFixture() = default;
    // Windows the test owns itself must be gone before this runs.
    ~WindowFixture() { unloadAllForms(); }
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    bool isValid() const { return folder.isValid(); }
    QString path(const QString& name) const { return folder.filePath(name); }

    QString iniPath() const { return folder.filePath(QStringLiteral("config.ini")); }
    void writeIni(const QByteArray& bytes) const { folder.writeFile(QStringLiteral("config.ini"), bytes); }
    QByteArray iniBytes() const { return folder.readFile(QStringLiteral("config.ini")); }
    QString ini(const QString& section, const QString& key,
                const QString& missing = QStringLiteral("<absent>")) const
    {
        QString out;
        platform::getPrivateProfileString(section, key, missing, out, 400, iniPath());
        return out;
    }
    bool setIni(const QString& section, const QString& key, const QString& value) const
    {
        return platform::writePrivateProfileString(section, key, value, iniPath());
    }
};

} // namespace testsupport
