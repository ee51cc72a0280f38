#include "ui/ProgramStart.h"

#include "platform/Process.h"
#include "ui/Events.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QtGlobal>
#include <utility>

namespace ui
{

namespace
{

QtMessageHandler g_next = nullptr;
bool g_installed = false;
bool g_quiet = false;
QString g_programName;
// Until the application object stands, the toolkit's notices are held: when it cannot open
// a display they are its account of why, and the user gets our one line instead.
std::atomic<bool> g_starting{false};
struct HeldNotice {
    QtMsgType type;
    QByteArray category;
    QString message;
};
QList<HeldNotice> g_held;
std::mutex g_heldLock; // the toolkit may log from its own threads while it starts

void sayNoSession()
{
    const QString line =
        g_programName + QStringLiteral(" a besoin d'une session graphique (DISPLAY ou WAYLAND_DISPLAY).\n");
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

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

void pass(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_quiet && isRoutineNotice(type, context, message))
        return;
    if (g_next) {
        g_next(type, context, message);
        return;
    }
    const QString line = qFormatLogMessage(type, context, message) + u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

void startHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_starting && type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        // No platform could open a window (a stale display, a chosen platform without its
        // server): the toolkit would abort here.
        sayNoSession();
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (g_starting && type != QtFatalMsg) {
        const std::lock_guard lock(g_heldLock);
        g_held.append({type, QByteArray(context.category ? context.category : ""), message});
        return;
    }
    pass(type, context, message);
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
    g_programName = programName;
    if (!hasGraphicalSession()) {
        sayNoSession();
        return false;
    }
    // A Wayland session alone: the toolkit would look for an X display first.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "wayland");
    // Users who set their own rules see everything they asked for.
    g_quiet = qEnvironmentVariableIsEmpty("QT_LOGGING_RULES");
    g_starting = true;
    if (!g_installed) {
        g_installed = true;
        g_next = qInstallMessageHandler(startHandler);
    }
    return true;
}

void endWithTheApplication(QCoreApplication& app)
{
    // The display is open: what the toolkit said on the way is shown as it would have been.
    QList<HeldNotice> held;
    {
        const std::lock_guard lock(g_heldLock);
        g_starting = false;
        held = std::exchange(g_held, {});
    }
    for (const HeldNotice& n : held) {
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         n.category.isEmpty() ? nullptr : n.category.constData());
        pass(n.type, context, n.message);
    }
    // Connected before anything else can be: the toolkit's own clean-ups tied to the same
    // signal (the host-lookup pool waits for its threads there) come after this one.
    QObject::connect(&app, &QObject::destroyed, [] { platform::endProcessNow(exitCode()); });
}

} // namespace ui
