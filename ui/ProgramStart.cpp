#include "ui/ProgramStart.h"

#include "platform/Process.h"
#include "ui/Events.h"

#include <cstdio>
#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

namespace ui
{

namespace
{

QtMessageHandler g_next = nullptr;
bool g_quiet = false;

// Notices the toolkit prints on every start that tell the user nothing they can act on.
bool isRoutineNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtWarningMsg && type != QtInfoMsg && type != QtDebugMsg)
        return false;
    // Without a runtime folder the toolkit picks one of its own and says so each time; the
    // programs do not rely on it.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return true;
    // The news viewer turns the browser engine's sandbox off itself where it must (run by
    // the super-user); the engine need not say so at every start.
    if (message == QLatin1String("Sandboxing disabled by user."))
        return true;
    // The browser engine's account of its graphics set-up; its warnings stay.
    return type != QtWarningMsg && context.category && qstrcmp(context.category, "qt.webenginecontext") == 0;
}

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isRoutineNotice(type, context, message))
        return;
    if (g_next) {
        g_next(type, context, message);
        return;
    }
    const QString line = qFormatLogMessage(type, context, message) + u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

// A display (X11 or Wayland) or a platform the user chose.
bool hasGraphicalSession()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

} // namespace

bool prepareProgram(const QString& programName)
{
    if (!hasGraphicalSession()) {
        const QString line =
            programName + QStringLiteral(" a besoin d'une session graphique (DISPLAY ou WAYLAND_DISPLAY).\n");
        std::fputs(line.toLocal8Bit().constData(), stderr);
        return false;
    }
    // Users who set their own rules see everything they asked for.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES") && !g_quiet) {
        g_quiet = true;
        g_next = qInstallMessageHandler(quietHandler);
    }
    return true;
}

void endWithTheApplication(QCoreApplication& app)
{
    // Connected before anything else can be: the toolkit's own clean-ups tied to the same
    // signal (the host-lookup pool waits for its threads there) come after this one.
    QObject::connect(&app, &QObject::destroyed, [] { platform::endProcessNow(exitCode()); });
}

} // namespace ui
