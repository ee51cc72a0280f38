// Activations on a platform that delivers them while another window is being shown (Qt's
// framebuffer screens flush pending window events inside setVisible). A handler that waits,
// as the monitor's ping cycle does, must not hold that other window half shown.
#include "support/FreePort.h"
#include "ui/Events.h"
#include "ui/Form.h"

#include <QApplication>
#include <QStringList>
#include <QtTest>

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
    // A framebuffer screen of our own, on loopback only in practice: nothing connects to it.
    const QByteArray platform =
        "vnc:size=640x480:port=" + QByteArray::number(testsupport::freeLoopbackPort());
    qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    TestActivationScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_activation_screen.moc"
