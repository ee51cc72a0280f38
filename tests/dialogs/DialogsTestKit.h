#pragma once
// Shared fixture of the dialogs tests: a temporary program folder, a closed site host, the
// message-box seam, and helpers to drive timers and read settings back.
#include "support/EnvSetting.h"
#include "support/WindowFixture.h"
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

using testsupport::RuntimeFolder;

inline void unloadAll()
{
    testsupport::unloadAllForms();
}

// The public-address query meets a closed port at once.
struct Fixture : testsupport::WindowFixture {
    ui::MessageBoxSeam boxes;

    Fixture()
    {
        // A settings file of our own: the shipped one may change.
        writeIni(
            "[General]\r\nStartup=1\r\nOS=\r\nTransparence=0\r\nIPfix=1\r\n[Ping]\r\nAdresse=\r\n"
            "[Download]\r\nConnexion=ADSL 512 K\r\nHelp=1\r\n[Palloxs]\r\nHelp=1\r\n[News]\r\nStartup=0\r\n"
            "[Update]\r\nHelp=1\r\n");
    }
    // While the message-box seam still answers.
    ~Fixture() { unloadAll(); }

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
