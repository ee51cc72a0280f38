/*
 * Checks that each of seven frmMain controls lies within the rectangle the skin layout gives for
 * its field. Each row pairs a lambda that picks the control with an index into mainSkin().fields.
 * The graph and its buffer share field 0. The window's size must first equal the skin's size,
 * since the field rectangles are compared with the controls' geometry as frmMain lays them out.
 */
#include "Norvane/frmMain.h"
#include "Norvane/MainSkin.h"
#include "support/WindowFixture.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"
#include "ui/Skin.h"
#include "ui/TextBox.h"

#include <functional>
#include <memory>
#include <QtTest>

// The main window's painted skin and the controls laid over it: each value sits inside the
// white field painted for it, so nothing of it falls on the grey around.
class TstMainSkin : public QObject
{
    Q_OBJECT

private slots:
    void controlsInsideTheirFields_data();
    void controlsInsideTheirFields();
};

using ControlOf = std::function<QWidget*(frmMain&)>;
// Registers the std::function type so QTest can hold it in a data column and QFETCH can return it.
Q_DECLARE_METATYPE(ControlOf)

void TstMainSkin::controlsInsideTheirFields_data()
{
    QTest::addColumn<ControlOf>("control");
    QTest::addColumn<int>("field");
    QTest::newRow("graph") << ControlOf([](frmMain& f) -> QWidget* { return f.pctGraph; }) << 0;
    QTest::newRow("graph's buffer") << ControlOf([](frmMain& f) -> QWidget* { return f.pctTmp; }) << 0;
    QTest::newRow("current ping") << ControlOf([](frmMain& f) -> QWidget* { return f.vping2; }) << 1;
    QTest::newRow("minimum") << ControlOf([](frmMain& f) -> QWidget* { return f.vpingmin; }) << 2;
    QTest::newRow("maximum") << ControlOf([](frmMain& f) -> QWidget* { return f.vpingmax; }) << 3;
    QTest::newRow("address box") << ControlOf([](frmMain& f) -> QWidget* { return f.txtIP; }) << 4;
    QTest::newRow("public address") << ControlOf([](frmMain& f) -> QWidget* { return f.IP; }) << 5;
}

void TstMainSkin::controlsInsideTheirFields()
{
    QFETCH(ControlOf, control);
    QFETCH(int, field);
    testsupport::WindowFixture env;
    QVERIFY(env.isValid());
    const ui::SkinLayout& skin = mainSkin();
    // The rows index fields 0 to 5, so the count is checked before any index is used.
    QCOMPARE(int(skin.fields.size()), 6);
    {
        frmMain window;
        QCOMPARE(window.size(), skin.size);
        const QWidget* w = control(window);
        QVERIFY(w);
        // geometry() is the control's rectangle in its parent's coordinates. The whole of it must
        // fit in the field, not just its corner.
        QVERIFY2(skin.fields[field].rect.contains(w->geometry()),
                 qPrintable(QStringLiteral("%1 outside its field").arg(w->objectName())));
    }
}

QTEST_MAIN(TstMainSkin)
#include "tst_mainskin.moc"
