// Activations on a platform that delivers them while another window is being shown (Qt's
// framebuffer screens flush pending window events inside setVisible). A handler that waits,
// as the monitor's ping cycle does, must not hold that other window half shown.
//
// The framebuffer screen is Qt's VNC one, whose server listens on every interface: the test
// runs in a network namespace of its own, with no interface up, where nothing can reach it.
#include "ui/Events.h"
#include "ui/Form.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <QApplication>
#include <QStringList>
#include <QtTest>
#include <sched.h>

namespace
{

class Waiter : public ui::Form
{
public:
    QStringList* log = nullptr;
    bool armed = false;

protected:
    void Form_Activate() override
    {
        if (!armed)
            return;
        armed = false;
        log->append(QStringLiteral("activate"));
        ui::waitFor(300);
        log->append(QStringLiteral("activate done"));
    }
};

} // namespace

class TestActivationScreen : public QObject
{
    Q_OBJECT
private slots:
    void waitingActivateDoesNotHoldAWindowBeingShown();
};

void TestActivationScreen::waitingActivateDoesNotHoldAWindowBeingShown()
{
    QStringList log;
    Waiter main;
    main.log = &log;
    main.resize(200, 120);
    ui::Form dialog;
    dialog.resize(120, 80);
    ui::Form notice;
    notice.resize(120, 80);

    main.show();
    QTRY_VERIFY(main.isActiveWindow());
    dialog.show();
    QTRY_VERIFY(dialog.isActiveWindow());

    // The dialog closes and opens a notice: the main window becomes active on the way.
    main.armed = true;
    dialog.unload();
    notice.show();
    log.append(QStringLiteral("notice shown"));
    QTRY_VERIFY(log.contains(QStringLiteral("activate done")));
    QCOMPARE(log, QStringList({QStringLiteral("notice shown"), QStringLiteral("activate"),
                               QStringLiteral("activate done")}));
    QVERIFY(notice.isVisible());
}

int main(int argc, char** argv)
{
    // Still one thread here, as a new user namespace requires; root needs none.
    const bool alone = ::unshare(CLONE_NEWNET) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
    if (!alone) {
        std::printf("SKIP: no network namespace of its own here (%s): the screen's server would be "
                    "reachable from the network\n",
                    std::strerror(errno));
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "vnc:size=640x480");
    QApplication app(argc, argv);
    TestActivationScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_activation_screen.moc"
