#pragma once
// Shared fixture of the dialogs tests: a temporary program folder, a closed site host, the
// message-box seam, and helpers to drive timers and read settings back.
#include "platform/ProfileString.h"
#include "support/EnvSetting.h"
#include "support/FreePort.h"
#include "support/QuitState.h"
#include "support/TempProgramFolder.h"
#include "ui/Form.h"
#include "ui/MessageBox.h"
#include "ui/Render.h"
#include "ui/Timer.h"

#include <memory>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace dialogstest
{

inline const QStringList kCompanions = {QStringLiteral("kestrim.exe"), QStringLiteral("pallox.exe"),
                                        QStringLiteral("Update.exe"),  QStringLiteral("update.cfg"),
                                        QStringLiteral("update.lng"),  QStringLiteral("ombrel.exe")};

using EnvSetting = testsupport::EnvSetting;

// A runtime folder of the test's own, where the running-copy claims are kept: they neither
// meet a monitor the user runs nor stay behind in the shared temporary folder.
class RuntimeFolder
{
public:
    RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path())); }
    ~RuntimeFolder() { qunsetenv("XDG_RUNTIME_DIR"); }

private:
    QTemporaryDir m_dir;
};

// Unloads every window still loaded and releases them, so each test starts clean.
inline void unloadAll()
{
    const auto forms = ui::loadedForms();
    for (ui::Form* f : forms)
        f->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testsupport::clearQuitState();
}

struct Fixture {
    testsupport::TempProgramFolder folder;
    // The public-address query meets a closed port at once.
    EnvSetting site{"NORVANE_SITE_HOST", testsupport::closedLoopbackHost()};
    ui::MessageBoxSeam boxes;

    Fixture()
    {
        // A settings file of our own: the shipped one may change.
        writeIni(
            "[General]\r\nStartup=1\r\nOS=\r\nTransparence=0\r\nIPfix=1\r\n[Ping]\r\nAdresse=\r\n"
            "[Download]\r\nConnexion=ADSL 512 K\r\nHelp=1\r\n[Palloxs]\r\nHelp=1\r\n[News]\r\nStartup=0\r\n"
            "[Update]\r\nHelp=1\r\n");
    }
    ~Fixture() { unloadAll(); }

    QString path(const QString& name) const { return folder.filePath(name); }
    void writeIni(const QByteArray& bytes) const { folder.writeFile(QStringLiteral("config.ini"), bytes); }
    QByteArray iniBytes() const { return folder.readFile(QStringLiteral("config.ini")); }
    QString ini(const QString& section, const QString& key) const
    {
        QString out;
        platform::getPrivateProfileString(section, key, QStringLiteral("<absent>"), out, 400,
                                          path(QStringLiteral("config.ini")));
        return out;
    }
    void writeCompanions() const
    {
        for (const QString& f : kCompanions)
            folder.writeFile(f, "x");
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto& r : boxes.records())
            texts << r.text;
        return texts;
    }
};

// A picture of the window in the build's test output, for a look.
inline void savePicture(QWidget* window, const QString& name)
{
    const QString out = qEnvironmentVariable("NORVANE_TEST_OUTPUT");
    if (!out.isEmpty())
        ui::saveWindowPng(window, out + QStringLiteral("/monitor/") + name + QStringLiteral(".png"));
}

// A tick of a timer that must be on, as the window's event loop would deliver it.
inline bool tick(ui::Timer& timer)
{
    if (!timer.isEnabled())
        return false;
    emit timer.Tick();
    return true;
}

// Runs `action` inside the program's message loop and tells whether the program was ended
// from it (the loop left with code 0 rather than by the guard's 99).
template <class F> bool endsTheProgram(F action)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(200);
    QTimer::singleShot(0, qApp, action);
    return QCoreApplication::exec() == 0;
}

} // namespace dialogstest
