// The options dialog: load, the minimum and maximum arrows, confirm and cancel.
#include "common/Ini.h"
#include "DialogsTestKit.h"
#include "Norvane/Frminfodefaut.h"
#include "Norvane/Frminfostats.h"
#include "Norvane/frmMain.h"
#include "Norvane/frmParams.h"
#include "support/PaintedInk.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/Opacity.h"
#include "ui/Render.h"

#include <QApplication>
#include <QtEndian>

using namespace dialogstest;
using namespace Qt::StringLiterals;

// Tests for the options dialog. Each slot gets a fresh fixture folder and the main window's form.
// The private helpers open the dialog on prepared settings and read back the binary parameters
// file.
class TestParams : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsAtTheirPlaces();
    void centredOnTheMainWindow();
    void captionsKeepTheWindowsFont();
    void spinButtonsAsCreated();
    void loadShowsTheParameters();
    void systemDecidesTransparency_data();
    void systemDecidesTransparency();
    void flagsLoad_data();
    void flagsLoad();
    void minimumAndMaximumArrows_data();
    void minimumAndMaximumArrows();
    void limitsHoldTheValue();
    void confirmWritesEverythingInOrder();
    void confirmWithoutChangeStillRewrites();
    void cancelWritesNothing();
    void buttonsThatOpenAConfirmation_data();
    void buttonsThatOpenAConfirmation();

private:
    // Prepares settings and config values, then opens the dialog. The defaults 0, 240, 200 and 100
    // are the same values confirmWithoutChangeStillRewrites passes explicitly and then expects
    // back in pc.dat.
    frmParams* openWith(const QByteArray& ini, qint32 tMin = 0, qint32 tMax = 240, qint32 nbPing = 200,
                        qint32 delay = 100);
    // Returns the leading integers of pc.dat in file order: tMin, tMax, NbPing, Delay, as
    // confirmWritesEverythingInOrder checks.
    QList<qint32> pcDat() const;
    // Owned per slot: created in init and dropped in cleanup, so no slot sees another's files.
    std::unique_ptr<Fixture> m_fx;
    // Not owned here; it is taken from ui::form in init, after the settings path points into the
    // new fixture.
    frmMain* m_main = nullptr;
};

void TestParams::init()
{
    m_fx = std::make_unique<Fixture>();
    // The settings path must point at the fixture's config.ini before the main form is obtained,
    // so every read and write lands in the test folder.
    IniFichier(m_fx->path(QStringLiteral("config.ini")));
    m_main = ui::form<frmMain>();
    // openWith writes through cConfig, so a missing config object must stop the slot here rather
    // than crash later.
    QVERIFY(m_main->cConfig);
}

void TestParams::cleanup()
{
    m_fx.reset();
}

frmParams* TestParams::openWith(const QByteArray& ini, qint32 tMin, qint32 tMax, qint32 nbPing, qint32 delay)
{
    // The file is written before the dialog opens because the dialog reads its flags and
    // connection text when it loads, as flagsLoad and loadShowsTheParameters show.
    m_fx->writeIni(ini);
    // The four numeric fields go into cConfig rather than the ini, because the dialog shows them
    // from there at load.
    m_main->cConfig->tMin = tMin;
    m_main->cConfig->tMax = tMax;
    m_main->cConfig->NbPing = nbPing;
    m_main->cConfig->Delay = delay;
    frmParams* p = m_main->optionsDialog(); // tied to the main window, as when it opens it
    p->show();                              // modeless here, so the test keeps the hand
    return p;
}

QList<qint32> TestParams::pcDat() const
{
    const QByteArray bytes = m_fx->folder.readFile(QStringLiteral("pc.dat"));
    QList<qint32> values;
    // Reads at most the first 16 bytes as four little-endian qint32 values. A shorter file gives
    // fewer values instead of reading past its end; for example, 10 bytes give two values. Bytes
    // after the 16th are ignored.
    for (int i = 0; i + 4 <= 16 && i + 4 <= bytes.size(); i += 4)
        values << qFromLittleEndian<qint32>(bytes.constData() + i);
    return values;
}

void TestParams::controlsAtTheirPlaces()
{
    frmParams* p = openWith("[General]\r\nOS=Windows XP\r\n");
    // The dialog's outer size, caption, absence from the taskbar and lack of a border are fixed by
    // its design.
    QCOMPARE(p->size(), QSize(349, 380));
    QCOMPARE(p->caption(), QStringLiteral("Paramètres"));
    QVERIFY(!p->showInTaskbar());
    QCOMPARE(p->borderStyle(), ui::BorderStyle::None);
    const QList<std::pair<QWidget*, QRect>> places = {
        {p->Check2, {16, 40, 308, 21}},       {p->Check1, {16, 68, 308, 21}},
        {p->Check3, {16, 96, 308, 21}},       {p->Check4, {16, 120, 321, 21}},
        {p->cmdDefaut, {8, 166, 129, 33}},    {p->CmdStat, {200, 166, 137, 33}},
        {p->txtNbPing, {88, 237, 33, 19}},    {p->sbNbPing, {120, 237, 17, 17}},
        {p->txtTMin, {264, 237, 33, 19}},     {p->sbTMin, {296, 237, 17, 17}},
        {p->TxtDelay, {88, 272, 33, 19}},     {p->sbDelay, {120, 272, 17, 17}},
        {p->txtTMax, {264, 272, 33, 19}},     {p->sbTMax, {296, 272, 17, 17}},
        {p->TxtConnect, {160, 305, 169, 21}}, {p->cmdOK, {16, 340, 65, 25}},
        {p->cmdCancel, {272, 340, 65, 25}},
    };
    // Checks each widget's exact rectangle. The point at its centre must also hit something whose
    // window is the dialog, so the control is reachable there.
    for (const auto& [widget, place] : places) {
        QCOMPARE(widget->geometry(), place);
        QCOMPARE(p->childAt(place.center())->window(), p);
    }
    QCOMPARE(p->Check2->caption(), QStringLiteral("News @Norvane au démarrage"));
    QCOMPARE(p->Check1->caption(), QStringLiteral("Transparence (Win 2000 et XP)"));
    QCOMPARE(p->Check3->caption(), QStringLiteral("Afficher les aides et informations"));
    QCOMPARE(p->Check4->caption(), QStringLiteral("Je dispose d'une IP fixe"));
    QCOMPARE(p->cmdDefaut->caption(), QStringLiteral("Paramètres par défaut"));
    QCOMPARE(p->CmdStat->caption(), QStringLiteral("Rénitialiser les stats"));
    // The four captions at 16 and 192, 65 wide, unless the font needs more room: then
    // they start further left, never past the group's frame, and end before their box.
    const QList<std::tuple<ui::Label*, QRect, QWidget*>> captions = {
        {p->Label1, {16, 237, 65, 17}, p->txtNbPing},
        {p->Label3, {192, 237, 65, 17}, p->txtTMin},
        {p->Label4, {16, 272, 65, 17}, p->TxtDelay},
        {p->Label2, {192, 272, 65, 17}, p->txtTMax},
    };
    // Each caption is either exactly at its designed place, or shifted left but not past x 12, at
    // the same top and height, and ending before its value box. For example, Label1 at 16 and 65
    // wide ends at x 80, with txtNbPing starting at 88.
    for (const auto& [caption, place, box] : captions) {
        const QRect g = caption->geometry();
        QVERIFY(g == place || (g.left() >= 12 && g.left() < place.left() && g.top() == place.top() &&
                               g.height() == place.height() && g.right() < box->x()));
    }
    QCOMPARE(p->Label1->caption(), QStringLiteral("Nb de ping ="));
    QCOMPARE(p->Label3->caption(), QStringLiteral("t Min (ms) ="));
    QCOMPARE(p->Label4->caption(), QStringLiteral("Délai (ms) ="));
    QCOMPARE(p->Label2->caption(), QStringLiteral("t Max (ms) ="));
    QCOMPARE(p->sbNbPing->toolTip(), QStringLiteral("Nombre de pings affichés sur la largeur de la fenêtre"));
    QCOMPARE(p->txtTMin->toolTip(), QStringLiteral("Valeur minimal du ping (ms)"));
    QCOMPARE(p->TxtDelay->toolTip(), QStringLiteral("Délai entre chaque ping"));
    QCOMPARE(p->sbTMax->toolTip(), QStringLiteral("Valeur maximale du ping"));
    QVERIFY(p->txtTMin->isReadOnly());
    // The connection list holds six entries, so the last one is at index 5.
    QCOMPARE(p->TxtConnect->listCount(), 6);
    QCOMPARE(p->TxtConnect->itemText(5), QStringLiteral("Débit supérieur"));
    QCOMPARE(p->cmdOK->caption(), QStringLiteral("Valider"));
    QCOMPARE(p->cmdCancel->caption(), QStringLiteral("Annuler"));
    // A bitmap shape means the OK button uses a custom cursor, not a standard one.
    QCOMPARE(p->cmdOK->cursor().shape(), Qt::BitmapCursor);
    savePicture(p, QStringLiteral("frmParams"));
}

// What the four captions of the ping test paint: each whole, in the window's 8.25 points,
// level with the others of its row and clear of its value box.
void TestParams::captionsKeepTheWindowsFont()
{
    frmParams* p = openWith("[General]\r\nOS=Windows XP\r\n");
    const QFont font = ui::defaultFont();
    const QList<std::pair<ui::Label*, QWidget*>> rows = {{p->Label1, p->txtNbPing},
                                                         {p->Label3, p->txtTMin},
                                                         {p->Label4, p->TxtDelay},
                                                         {p->Label2, p->txtTMax}};
    QList<QRect> inks;
    for (const auto& [caption, box] : rows) {
        // ink.rect is the area the caption actually painted. The checks below compare it with the
        // font's own measurements.
        const testsupport::PaintedInk ink = testsupport::paintedInk(caption);
        const QString name = caption->caption();
        // The whole caption, at full size: as wide as its text in the window's font.
        QVERIFY2(testsupport::showsWholeText(ink, font, name),
                 qPrintable(name + u": "_s + QString::number(ink.rect.width())));
        // The painted height may differ by at most one pixel from the tight bounding height of the
        // same text in the default font.
        QVERIFY2(qAbs(ink.rect.height() - QFontMetrics(font).tightBoundingRect(name).height()) <= 1,
                 qPrintable(name));
        QVERIFY2(ink.rect.right() < box->x(), qPrintable(name));
        inks << ink.rect;
    }
    // "Nb de ping =" and "t Min (ms) =" share a row, "Délai (ms) =" and "t Max (ms) =" the other.
    QCOMPARE(inks[0].bottom(), inks[1].bottom());
    QCOMPARE(inks[2].bottom(), inks[3].bottom());
    // The first column's two captions start at the same x, so the rows line up on the left as well
    // as along their bottoms.
    QCOMPARE(inks[0].left(), inks[2].left());
    // The image is saved under the folder given by NORVANE_TEST_OUTPUT.
    QVERIFY(ui::saveWindowPng(p, qEnvironmentVariable("NORVANE_TEST_OUTPUT") +
                                     u"/monitor/frmParams-captions.png"_s));
}

void TestParams::centredOnTheMainWindow()
{
    // The main window is shown and moved first, so the dialog has a known frame to centre on.
    m_main->show();
    m_main->move(40, 30);
    frmParams* p = openWith(QByteArray());
    // A Manhattan distance of at most 2 between the two centres allows for a pixel of rounding on
    // each axis.
    QVERIFY((p->geometry().center() - m_main->frameGeometry().center()).manhattanLength() <= 2);
}

void TestParams::spinButtonsAsCreated()
{
    // Built directly on the stack rather than through openWith, so no load runs. The values seen
    // are the ones set at creation. Table columns are min, max, step and start value.
    frmParams fresh; // created, not loaded
    const QList<std::tuple<ui::SpinButton*, int, int, int, int>> table = {
        {fresh.sbNbPing, 10, 500, 10, 10},
        {fresh.sbTMin, 0, 1000, 10, 0},
        {fresh.sbDelay, 10, 2000, 10, 100},
        {fresh.sbTMax, 0, 1000, 10, 0},
    };
    for (const auto& [spin, min, max, step, start] : table) {
        QCOMPARE(spin->min(), min);
        QCOMPARE(spin->max(), max);
        QCOMPARE(spin->smallChange(), step);
        QCOMPARE(spin->value(), start);
    }
}

void TestParams::loadShowsTheParameters()
{
    // Values outside a spin button's range are shown as stored.
    frmParams* p = openWith("[Download]\r\nConnexion=Fibre 1 G\r\n", 30, 170, 5000, 250);
    QCOMPARE(p->txtTMin->text(), QStringLiteral("30"));
    QCOMPARE(p->txtTMax->text(), QStringLiteral("170"));
    QCOMPARE(p->txtNbPing->text(), QStringLiteral("5000"));
    QCOMPARE(p->TxtDelay->text(), QStringLiteral("250"));
    QCOMPARE(p->sbTMin->value(), 30);
    QCOMPARE(p->sbTMax->value(), 170);
    QCOMPARE(p->sbNbPing->value(), 5000);
    QCOMPARE(p->sbDelay->value(), 250);
    QCOMPARE(p->TxtConnect->text(), QStringLiteral("Fibre 1 G"));
    // (8, 3) lies near the top of the 17-pixel-high button, so it hits the upper arrow. One step
    // of 10 takes Delay from 250 to 260.
    QTest::mouseClick(p->sbDelay, Qt::LeftButton, {}, QPoint(8, 3)); // upper arrow
    QCOMPARE(p->TxtDelay->text(), QStringLiteral("260"));
}

// Columns: the General lines, whether Check1 is enabled, its value, whether the window is layered,
// and the alpha read back. The rows show that only the exact spellings "Windows 2000" and "Windows
// XP" enable the box. "windows xp" and a missing OS disable it. Non-numeric values fall back to an
// unticked box and alpha 229.
void TestParams::systemDecidesTransparency_data()
{
    QTest::addColumn<QByteArray>("general");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("ticked");
    QTest::addColumn<bool>("layered");
    QTest::addColumn<int>("alpha");
    QTest::newRow("Windows 98") << QByteArray("OS=Windows 98\r\nTransparence=1\r\n") << false << 0 << false
                                << 229;
    QTest::newRow("xp in lower case")
        << QByteArray("OS=windows xp\r\nTransparence=1\r\n") << false << 0 << false << 229;
    QTest::newRow("Windows 2000, translucent")
        << QByteArray("OS=Windows 2000\r\nTransparence=1\r\nVisibilité=50\r\n") << true << 1 << true << 127;
    QTest::newRow("Windows XP, opaque")
        << QByteArray("OS=Windows XP\r\nTransparence=0\r\n") << true << 0 << false << 229;
    QTest::newRow("not a number") << QByteArray(
                                         "OS=Windows XP\r\nTransparence=oui\r\nVisibilité=beaucoup\r\n")
                                  << true << 0 << false << 229;
    QTest::newRow("no system stored")
        << QByteArray("Transparence=1\r\nVisibilité=10\r\n") << false << 0 << false << 64;
}

void TestParams::systemDecidesTransparency()
{
    QFETCH(QByteArray, general);
    QFETCH(bool, enabled);
    QFETCH(int, ticked);
    QFETCH(bool, layered);
    QFETCH(int, alpha);
    // The UTF-8 é of the source literal is replaced by the single byte 0xE9, so the key Visibilité
    // appears in the file as an 8-bit byte.
    frmParams* p = openWith("[General]\r\n" + general.replace("é", "\xE9"));
    QCOMPARE(p->Check1->isEnabled(), enabled);
    QCOMPARE(p->Check1->value(), ticked);
    QCOMPARE(ui::isLayered(p), layered);
    // Alpha is read even when the window is not layered; value_or turns "no value" into 0.
    QCOMPARE(int(ui::layeredAlpha(p).value_or(0)), alpha);
    p->cmdOK->click();
    // After OK, Transparence is written back as the box's value, whatever text the file held
    // before.
    QCOMPARE(m_fx->ini(QStringLiteral("General"), QStringLiteral("Transparence")), QString::number(ticked));
}

// Check3 is ticked only when all three Help keys are 1. "help 1, 1, 0" and a lone Update help both
// give 0. Flags count only when exactly 1, so Startup=2 or text gives 0.
void TestParams::flagsLoad_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("news");
    QTest::addColumn<int>("help");
    QTest::addColumn<int>("ipfix");
    QTest::newRow("all set") << QByteArray(
                                    "[News]\r\nStartup=1\r\n[Download]\r\nHelp=1\r\n[Palloxs]\r\nHelp=1\r\n"
                                    "[Update]\r\nHelp=1\r\n[General]\r\nIPfix=1\r\n")
                             << 1 << 1 << 1;
    QTest::newRow("help 1, 1, 0")
        << QByteArray("[Download]\r\nHelp=1\r\n[Palloxs]\r\nHelp=1\r\n[Update]\r\nHelp=0\r\n") << 0 << 0 << 0;
    QTest::newRow("only the updater's help") << QByteArray("[Update]\r\nHelp=1\r\n") << 0 << 0 << 0;
    QTest::newRow("not numbers") << QByteArray("[News]\r\nStartup=oui\r\n[General]\r\nIPfix=x\r\n") << 0 << 0
                                 << 0;
    QTest::newRow("other numbers") << QByteArray("[News]\r\nStartup=2\r\n[General]\r\nIPfix=0\r\n") << 0 << 0
                                   << 0;
}

void TestParams::flagsLoad()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, news);
    QFETCH(int, help);
    QFETCH(int, ipfix);
    frmParams* p = openWith(ini);
    QCOMPARE(p->Check2->value(), news);
    QCOMPARE(p->Check3->value(), help);
    QCOMPARE(p->Check4->value(), ipfix);
    // On OK, the single Check3 value is written to all three Help keys, so mixed values on load
    // become equal on save.
    p->cmdOK->click();
    const QString h = QString::number(help);
    QCOMPARE(m_fx->ini(QStringLiteral("Download"), QStringLiteral("Help")), h);
    QCOMPARE(m_fx->ini(QStringLiteral("Palloxs"), QStringLiteral("Help")), h);
    QCOMPARE(m_fx->ini(QStringLiteral("Update"), QStringLiteral("Help")), h);
}

// Min and max may never meet or cross. At 100/110, min up would reach 110 and max down would reach
// 100, so both presses are undone. At 0/10, max down would reach 0 and is undone. At 0/100, max
// down gives 90. When loaded in the wrong order, neither arrow changes anything.
void TestParams::minimumAndMaximumArrows_data()
{
    QTest::addColumn<int>("tMin");
    QTest::addColumn<int>("tMax");
    QTest::addColumn<QString>("press"); // which spin button, which arrow
    QTest::addColumn<int>("minAfter");
    QTest::addColumn<int>("maxAfter");
    QTest::newRow("100/110, max down is taken back") << 100 << 110 << "max down" << 100 << 110;
    QTest::newRow("100/110, min up is taken back") << 100 << 110 << "min up" << 100 << 110;
    QTest::newRow("100/110, max up") << 100 << 110 << "max up" << 100 << 120;
    QTest::newRow("100/110, min down") << 100 << 110 << "min down" << 90 << 110;
    QTest::newRow("0/10, max cannot go below 10") << 0 << 10 << "max down" << 0 << 10;
    QTest::newRow("0/100, max down") << 0 << 100 << "max down" << 0 << 90;
    QTest::newRow("wrong order, min up has no effect") << 200 << 100 << "min up" << 200 << 100;
    QTest::newRow("wrong order, max down has no effect") << 200 << 100 << "max down" << 200 << 100;
}

void TestParams::minimumAndMaximumArrows()
{
    QFETCH(int, tMin);
    QFETCH(int, tMax);
    QFETCH(QString, press);
    QFETCH(int, minAfter);
    QFETCH(int, maxAfter);
    frmParams* p = openWith(QByteArray(), tMin, tMax);
    // The row's press text picks the spin button by its prefix and the arrow by its suffix.
    ui::SpinButton* spin = press.startsWith(QStringLiteral("min")) ? p->sbTMin : p->sbTMax;
    // A real press on the upper or lower arrow.
    const QPoint arrow(spin->width() / 2, press.endsWith(QStringLiteral("up")) ? 3 : spin->height() - 3);
    QTest::mouseClick(spin, Qt::LeftButton, {}, arrow);
    QCOMPARE(p->sbTMin->value(), minAfter);
    QCOMPARE(p->sbTMax->value(), maxAfter);
    // The read-only text boxes follow the spin values after each press.
    QCOMPARE(p->txtTMin->text(), QString::number(minAfter));
    QCOMPARE(p->txtTMax->text(), QString::number(maxAfter));
}

void TestParams::limitsHoldTheValue()
{
    // Each value starts at its limit: NbPing 500, Delay 2000 and tMax 1000 at their maximum, tMin
    // 0 at its minimum. One more step outward leaves every text unchanged.
    frmParams* p = openWith(QByteArray(), 0, 1000, 500, 2000);
    p->sbNbPing->spinUp();
    p->sbDelay->spinUp();
    p->sbTMax->spinUp();
    p->sbTMin->spinDown();
    QCOMPARE(p->txtNbPing->text(), QStringLiteral("500"));
    QCOMPARE(p->TxtDelay->text(), QStringLiteral("2000"));
    QCOMPARE(p->txtTMax->text(), QStringLiteral("1000"));
    QCOMPARE(p->txtTMin->text(), QStringLiteral("0"));
    frmParams* q = p;
    // NbPing is set to its minimum of 10, so one step down must keep it at 10.
    q->sbNbPing->setValue(10);
    q->sbNbPing->spinDown();
    QCOMPARE(q->txtNbPing->text(), QStringLiteral("10"));
}

void TestParams::confirmWritesEverythingInOrder()
{
    frmParams* p = openWith(QByteArray(), 20, 300, 100, 50);
    // Expected values after one step each: tMin 20+10=30, tMax 300−10=290, NbPing 100+10=110,
    // Delay 50−10=40.
    p->sbTMin->spinUp();
    p->sbTMax->spinDown();
    p->sbNbPing->spinUp();
    p->sbDelay->spinDown();
    p->TxtConnect->setText(QStringLiteral("Câble 30 M")); // not one of the list: kept as it stands
    p->Check2->setValue(1);
    p->Check3->setValue(1);
    p->Check4->setValue(1);
    // The file is emptied after the dialog has loaded, so the bytes compared below hold only what
    // the confirm itself writes.
    m_fx->writeIni(QByteArray()); // keys written into an empty file show their order
    m_main->graph.PointCount = 17;
    QTest::mouseClick(p->cmdOK, Qt::LeftButton);

    // pc.dat holds the four values in the order tMin, tMax, NbPing, Delay, and cConfig is updated
    // to match.
    QCOMPARE(pcDat(), (QList<qint32>{30, 290, 110, 40}));
    QCOMPARE(m_main->cConfig->tMin, 30);
    QCOMPARE(m_main->cConfig->Delay, 40);
    // Blank lines between sections are collapsed before an exact byte comparison, which checks
    // both section and key order. The connection text goes out in 8-bit form, with â as the single
    // byte 0xE2.
    QCOMPARE(
        m_fx->iniBytes().replace("\r\n\r\n", "\r\n"),
        QByteArray("[Download]\r\nConnexion=C\xE2"
                   "ble 30 M\r\nHelp=1\r\n[General]\r\nTransparence=0\r\nIPfix=1\r\n[News]\r\nStartup=1\r\n"
                   "[Palloxs]\r\nHelp=1\r\n[Update]\r\nHelp=1\r\n"));
    // Any point count set beforehand must be cleared by the confirm.
    QCOMPARE(m_main->graph.PointCount, 0); // the graph restarted
    // Confirming unloads the dialog.
    QVERIFY(!ui::isLoaded<frmParams>());
}

void TestParams::confirmWithoutChangeStillRewrites()
{
    const QByteArray ini(
        "[General]\r\nOS=Windows XP\r\nTransparence=1\r\nIPfix=0\r\n[Download]\r\nConnexion=ADSL 512 K\r\n"
        "Help=1\r\n[Palloxs]\r\nHelp=1\r\n[Update]\r\nHelp=1\r\n[News]\r\nStartup=0\r\n");
    frmParams* p = openWith(ini, 0, 240, 200, 100);
    // pc.dat is removed first, so the values found afterwards prove the confirm wrote the file
    // again.
    QFile::remove(m_fx->path(QStringLiteral("pc.dat")));
    m_main->graph.PointCount = 5;
    p->cmdOK->click();
    QCOMPARE(pcDat(), (QList<qint32>{0, 240, 200, 100}));
    // Rewriting every key with its loaded value gives back the original bytes exactly.
    QCOMPARE(m_fx->iniBytes(), ini);
    // The graph restarts even when nothing changed.
    QCOMPARE(m_main->graph.PointCount, 0);
}

void TestParams::cancelWritesNothing()
{
    const QByteArray ini("[General]\r\nOS=Windows XP\r\n[Download]\r\nConnexion=ADSL 512 K\r\n");
    frmParams* p = openWith(ini, 10, 200, 100, 100);
    // Saves the parameters once, so a pc.dat exists to compare against after Cancel.
    m_main->cConfig->SaveParams();
    const QByteArray pc = m_fx->folder.readFile(QStringLiteral("pc.dat"));
    p->sbTMin->spinUp();
    p->sbDelay->spinUp();
    p->Check1->setValue(1);
    p->Check4->setValue(1);
    p->TxtConnect->setText(QStringLiteral("ADSL 8192 K"));
    m_main->graph.PointCount = 9;
    // Cancel must leave untouched the ini bytes, pc.dat, cConfig's tMin and the point count,
    // despite the changes made on screen.
    QTest::mouseClick(p->cmdCancel, Qt::LeftButton);
    QVERIFY(!ui::isLoaded<frmParams>());
    QCOMPARE(m_fx->iniBytes(), ini);
    QCOMPARE(m_fx->folder.readFile(QStringLiteral("pc.dat")), pc);
    QCOMPARE(m_main->cConfig->tMin, 10);
    QCOMPARE(m_main->graph.PointCount, 9);
    // The next opening shows the values as they are, not what was left on screen.
    QCOMPARE(openWith(ini, 10, 200, 100, 100)->txtTMin->text(), QStringLiteral("10"));
}

// The row decides which of the two buttons is pressed.
void TestParams::buttonsThatOpenAConfirmation_data()
{
    QTest::addColumn<bool>("defaults");
    QTest::newRow("Paramètres par défaut") << true;
    QTest::newRow("Rénitialiser les stats") << false;
}

void TestParams::buttonsThatOpenAConfirmation()
{
    QFETCH(bool, defaults);
    const QByteArray ini("[General]\r\nOS=Windows XP\r\n");
    frmParams* p = openWith(ini);
    // A box is ticked before the click. The unchanged ini afterwards shows that leaving through
    // these buttons saves nothing.
    p->Check2->setValue(1);
    QTest::mouseClick(defaults ? p->cmdDefaut : p->CmdStat, Qt::LeftButton);
    QVERIFY(!ui::isLoaded<frmParams>());
    // Only the matching confirmation form is loaded and shown; the other stays unloaded.
    QCOMPARE(ui::isLoaded<Frminfodefaut>(), defaults);
    QCOMPARE(ui::isLoaded<Frminfostats>(), !defaults);
    if (defaults)
        QVERIFY(ui::form<Frminfodefaut>()->isVisible());
    else
        QVERIFY(ui::form<Frminfostats>()->isVisible());
    QCOMPARE(m_fx->iniBytes(), ini);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program title is set before any form is created.
    ui::setProgramTitle(QStringLiteral("Norvane"));
    TestParams test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_params.moc"
