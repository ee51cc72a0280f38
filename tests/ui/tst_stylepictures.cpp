#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Form.h"
#include "ui/Render.h"

#include <memory>
#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>

// Every control of every window is drawn with one palette per set of colours, so that a
// window opened again finds the style's pictures of the last one. What the person sees must
// stay what the control's own colours and state say.
class TstStylePictures : public QObject
{
    Q_OBJECT

private slots:
    void controlsKeepTheirOwnLook_data();
    void controlsKeepTheirOwnLook();
};

void TstStylePictures::controlsKeepTheirOwnLook_data()
{
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("enabled");
    // In this order: each window is drawn after others of other colours.
    QTest::newRow("light window") << QColor(236, 236, 236) << QColor(Qt::black) << true;
    QTest::newRow("blue window, red captions") << QColor(0, 78, 153) << QColor(Qt::red) << true;
    QTest::newRow("disabled controls") << QColor(0, 78, 153) << QColor(Qt::red) << false;
    QTest::newRow("light window again") << QColor(236, 236, 236) << QColor(Qt::black) << true;
    QTest::newRow("light window, disabled") << QColor(236, 236, 236) << QColor(Qt::black) << false;
}

void TstStylePictures::controlsKeepTheirOwnLook()
{
    QFETCH(QColor, back);
    QFETCH(QColor, text);
    QFETCH(bool, enabled);

    // The window's own style, as the programs would have it without the shared palettes.
    const auto* installed = qobject_cast<const QProxyStyle*>(QApplication::style());
    const QString baseName =
        installed && installed->baseStyle() ? installed->baseStyle()->name() : QApplication::style()->name();
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(baseName));
    QVERIFY(plain);

    for (int round = 0; round < 2; ++round) {
        ui::Form form;
        form.setClientSize(220, 110);
        form.setBackColor(back);
        auto* button = new ui::CommandButton(&form, QRect(8, 8, 100, 26), QStringLiteral("Valider"));
        auto* check = new ui::CheckBox(&form, QRect(8, 40, 160, 21), QStringLiteral("Transparence"));
        check->setBackColor(back.lighter(110));
        check->setForeColor(text);
        auto* combo = new ui::ComboBox(&form, QRect(8, 70, 140, 21), {QStringLiteral("ADSL")});
        for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(combo)}) {
            QPalette palette = control->palette();
            palette.setColor(QPalette::ButtonText, text);
            palette.setColor(QPalette::Text, text);
            control->setPalette(palette);
        }
        for (QWidget* control : form.findChildren<QWidget*>())
            control->setEnabled(enabled);
        const QImage shown = ui::renderWindow(&form);

        form.setStyle(plain.get());
        for (QWidget* control : form.findChildren<QWidget*>())
            control->setStyle(plain.get());
        const QImage reference = ui::renderWindow(&form);
        QVERIFY(!shown.isNull());
        QVERIFY2(shown == reference, qPrintable(QStringLiteral("round %1 looks otherwise").arg(round)));
    }
}

QTEST_MAIN(TstStylePictures)
#include "tst_stylepictures.moc"
