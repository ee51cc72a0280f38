#pragma once
// Helpers the monitor's window tests share.
#include "Norvane/frmMain.h"
#include "Norvane/mPing.h"
#include "support/EnvSetting.h"
#include "support/WindowFixture.h"

#include <functional>
#include <QStringList>

namespace monitortest
{

using EnvSetting = testsupport::EnvSetting;

// What each window test runs in; the test's own main window must be gone before it ends.
using Surroundings = testsupport::WindowFixture;

// Gives the cycle fixed echo results in turn and stops it after the last one.
// `beforeEach` sees the window as the previous pass left it.
struct ScriptedEchoes {
    QStringList results;
    int calls = 0;
    std::function<void(int call)> beforeEach;

    void attach(frmMain& f)
    {
        f.pingHost = [this, &f](qint32 size, qint32 ttl) {
            Q_ASSERT(size == mPing::kCycleEchoSize && ttl == mPing::kCycleEchoTtl);
            if (beforeEach)
                beforeEach(calls);
            const QString r = results.value(calls, QStringLiteral("Timeout"));
            if (++calls >= results.size())
                f.bStop = true;
            return r;
        };
    }
};

} // namespace monitortest
