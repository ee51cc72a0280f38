#include "News/Programme.h"

#include "News/FrmMain.h"
#include "platform/EffectiveUser.h"
#include "ui/Events.h"

#include <QCoreApplication>
#include <QPointer>

void ombrelPrepare()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine refuses to start its sandbox for root; anyone else keeps it.
    if (platform::runsAsRoot())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine logs its graphics and compositor hiccups on the terminal at every start;
    // only its fatal errors are for the user. Flags of the user's own are left as they are.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3");
}

int ombrelMain()
{
    const QPointer<FrmMain> window = ui::form<FrmMain>();
    window->show();
    const int code = ui::exec();
    // The page must go before the engine's profile, which ends with the application object;
    // the loop that would have released the closed window has stopped.
    delete window.data();
    return code;
}
