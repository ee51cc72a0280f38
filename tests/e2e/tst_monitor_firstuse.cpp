// First use of the monitor, end to end: the same start as the program's main (the offscreen
// platform takes no input from outside the process), the wizard walked with real clicks and
// keys, then the main window pinging the address entered, and the files it leaves behind.
#include "dialogs/DialogsTestKit.h"
#include "Norvane/Demarrage.h"
#include "Norvane/Frmintro1.h"
#include "Norvane/Frmintro2.h"
#include "Norvane/Frmintro3.h"
#include "Norvane/Frmintro4.h"
#include "Norvane/Frmintro5.h"
#include "Norvane/Frmintro6.h"
#include "Norvane/frmMain.h"
#include "Norvane/FrmSplash.h"
#include "support/BuildFolders.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/TextBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QtEndian>

using namespace dialogstest;

class TestMonitorFirstUse : public QObject
{
    Q_OBJECT
private slots:
    void wizardThenMainWindow();

private:
    template <class T> T* current()
    {
        if (!ui::isLoaded<T>())
            return nullptr;
        T* f = ui::form<T>();
        return f->isVisible() ? f : nullptr;
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    static void picture(QWidget* w, const QString& name) { savePicture(w, name); }
};

void TestMonitorFirstUse::wizardThenMainWindow()
{
    Fixture fx;
    // The settings file as it ships: first use.
    QFile::remove(fx.path(QStringLiteral("config.ini")));
    QVERIFY(QFile::copy(testsupport::sourceFolder() + QStringLiteral("/dist/config.ini"),
                        fx.path(QStringLiteral("config.ini"))));
    QFile::setPermissions(fx.path(QStringLiteral("config.ini")), QFile::ReadOwner | QFile::WriteOwner);
    fx.writeCompanions();
    FrmSplash::setInstanceName(QStringLiteral("norvane-e2e-%1").arg(QCoreApplication::applicationPid()));

    demarrerNorvane();
    FrmSplash* splash = current<FrmSplash>();
    QVERIFY(splash);
    picture(splash, QStringLiteral("FrmSplash"));
    QVERIFY(tick(splash->Timer1));

    auto* p1 = current<Frmintro1>();
    QVERIFY(p1);
    picture(p1, QStringLiteral("Frmintro1"));
    click(p1->suite);

    auto* p2 = current<Frmintro2>();
    QVERIFY(p2);
    QTest::keyClicks(p2->Combo1->lineEdit(), QStringLiteral("Windows XP"));
    picture(p2, QStringLiteral("Frmintro2"));
    click(p2->suite);

    auto* p3 = current<Frmintro3>();
    QVERIFY(p3);
    QTRY_VERIFY(p3->lbladr->editor()->hasFocus());
    QTest::keyClick(p3->lbladr->editor(), Qt::Key_Return); // empty: refused
    QCOMPARE(fx.boxes.count(), 1);
    QTest::keyClicks(p3->lbladr->editor(), QStringLiteral("127.0.0.1"));
    picture(p3, QStringLiteral("Frmintro3"));
    QTest::keyClick(p3->lbladr->editor(), Qt::Key_Return);

    auto* p4 = current<Frmintro4>();
    QVERIFY(p4);
    QTest::keyClicks(p4->Combo1->lineEdit(), QStringLiteral("ADSL 2048 K"));
    picture(p4, QStringLiteral("Frmintro4"));
    QTest::keyClick(p4->Combo1->lineEdit(), Qt::Key_Return);

    auto* p5 = current<Frmintro5>();
    QVERIFY(p5);
    QTest::mouseClick(p5->Check2, Qt::LeftButton, {}, QPoint(8, p5->Check2->height() / 2));
    picture(p5, QStringLiteral("Frmintro5"));
    click(p5->Image2);

    auto* p6 = current<Frmintro6>();
    QVERIFY(p6);
    picture(p6, QStringLiteral("Frmintro6"));
    click(p6->terminer);
    QCOMPARE(ui::loadedForms().size(), 1);

    // The start-up window again, now past the wizard: checks, then the main window.
    FrmSplash* again = current<FrmSplash>();
    QVERIFY(again);
    QVERIFY(again != splash);
    QVERIFY(tick(again->Timer1));
    QVERIFY(tick(again->Timer2));
    QVERIFY(tick(again->Timer3));
    QCOMPARE(fx.boxes.count(), 1); // only the refused empty address
    frmMain* main = current<frmMain>();
    QVERIFY(main);
    QVERIFY(!ui::isLoaded<FrmSplash>());

    // Its activation pings the address entered, for real, until we have seen a few echoes.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, main, [main] {
        if (main->graph.PointCount >= 3)
            main->bStop = true;
    });
    watch.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(main->graph.PointCount >= 3, 10000);
    QTRY_VERIFY(!main->bRunning);
    picture(main, QStringLiteral("frmMain"));
    main->quitMonitor();

    QCOMPARE(fx.ini(QStringLiteral("General"), QStringLiteral("Startup")), QStringLiteral("1"));
    QCOMPARE(fx.ini(QStringLiteral("General"), QStringLiteral("OS")), QStringLiteral("Windows XP"));
    QCOMPARE(fx.ini(QStringLiteral("General"), QStringLiteral("IPfix")), QStringLiteral("0"));
    QCOMPARE(fx.ini(QStringLiteral("Ping"), QStringLiteral("Adresse")), QStringLiteral("127.0.0.1"));
    QCOMPARE(fx.ini(QStringLiteral("Download"), QStringLiteral("Connexion")), QStringLiteral("ADSL 2048 K"));
    QCOMPARE(fx.ini(QStringLiteral("General"), QStringLiteral("Visibilité")), QStringLiteral("90"));
    QVERIFY(fx.iniBytes().contains("Visibilit\xE9=90\r\n")); // still Windows-1252 with CR LF
    const QByteArray pc = fx.folder.readFile(QStringLiteral("pc.dat"));
    QVERIFY(pc.size() >= 74);
    QCOMPARE(qFromLittleEndian<qint32>(pc.constData() + 4), 240); // the defaults, saved at quit
}

int main(int argc, char** argv)
{
    RuntimeFolder runtime;
    QApplication app(argc, argv);
    TestMonitorFirstUse test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monitor_firstuse.moc"
