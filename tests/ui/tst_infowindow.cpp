/*
 * Renders and checks the notice windows that ui::InfoWindow builds from an InfoWindowLayout, a
 * hand-built skinned form, and the caching behind skinPicture and buttonPictures. init writes a
 * fresh config.ini into a temporary folder before every slot and passes its path to IniFichier, so
 * the HelpNotice tests can read back with IniLit what closing the notice wrote. The layout tests
 * start from helpLook(), replace its rectangles and check caption with those of a data row, give
 * each row its own key, and inspect pixels of the image ui::renderWindow returns. Several slots
 * also save PNG files under the folder outputPath chooses.
 */
#include "common/HelpNotice.h"
#include "common/Ini.h"
#include "Down/FrmHelp.h"
#include "pallox/Frmhelp.h"
#include "support/PaintedInk.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Fonts.h"
#include "ui/Form.h"
#include "ui/Hover.h"
#include "ui/Image.h"
#include "ui/InfoWindow.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"
#include "ui/Render.h"
#include "ui/TextBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{

// Uses the folder named by the environment variable if set, else the system temporary folder, with
// a ui subfolder added; saveWindowPng writes the image files there.
QString outputPath(const QString& name)
{
    const QString folder = qEnvironmentVariable("NORVANE_TEST_OUTPUT", QDir::tempPath());
    return folder + u"/ui/"_s + name;
}

// The download test's notice as the program lays it out.
ui::InfoWindowLayout helpLook()
{
    return FrmHelp::layout();
}

// A skinned window in the style of the download test: painted fields and buttons, labels
// and controls over them, and hover pictures.
class SkinnedWindow : public ui::Form
{
public:
    // Describes the painted background: fields, a caption text, and buttons whose rectangles match
    // the ImageButtons created below.
    ui::SkinLayout look;
    ui::ImageButton* start = nullptr;
    ui::ImageButton* stop = nullptr;
    ui::ImageButton* quit = nullptr;
    ui::ImageButton* proxy = nullptr;
    ui::Image* Interface = nullptr;
    // Kept so the test can compare the highlighted button's pixmap and pixels with this array.
    ui::PictureArray startPictures;
    ui::Label* rate = nullptr;

    SkinnedWindow()
    {
        setCaption(u"Norvane - Test Download"_s);
        setMinButton(false);
        setClientSize(434, 316);
        look.key = u"test/FrmDownload"_s;
        look.size = QSize(434, 316);
        look.band = 20;
        look.title = u"TEST DE DEBIT DESCENDANT"_s;
        look.outline = false;
        // The three fields lie under the address box, the progress bar and the block of figure
        // labels created below.
        look.fields = {{QRect(168, 32, 233, 17), QColor(240, 245, 250), QString()},
                       {QRect(16, 156, 401, 17), Qt::white, u"Progression"_s},
                       {QRect(16, 180, 401, 56), QColor(250, 251, 253), QString()}};
        look.texts = {{QRect(120, 58, 190, 17), u"Type de connexion :"_s, ui::skin::Caption,
                       Qt::AlignRight | Qt::AlignVCenter, 8.25, true}};
        look.buttons = {{u"proxy"_s, QRect(25, 65, 87, 56), u"Proxy"_s, ui::Glyph::Proxy},
                        {u"CmdTelecharger"_s, QRect(24, 246, 85, 54), u"Lancer"_s, ui::Glyph::Download},
                        {u"CmdStop"_s, QRect(109, 246, 85, 54), u"Arrêter"_s, ui::Glyph::Stop},
                        {u"CmdQuit"_s, QRect(326, 246, 84, 52), u"Fermer"_s, ui::Glyph::Quit}};
        // Created first, so the text box, combo box, bar, labels and buttons created later lie
        // above it.
        Interface = new ui::Image(this, QRect(0, 0, 434, 316), ui::skinPicture(look));
        auto* url = new ui::TextBox(this, QRect(168, 32, 233, 17));
        url->setBorder(false);
        url->setAlignment(Qt::AlignCenter);
        url->setBackColor(QColor(240, 245, 250));
        url->setText(u"Sélectionnez votre vitesse de connexion..."_s);
        // Shown disabled, as a read-only prompt over its painted field.
        url->setEnabled(false);
        auto* connect = new ui::ComboBox(this, QRect(320, 56, 105, 21),
                                         {u"ADSL 512 K"_s, u"ADSL 1024 K"_s, u"Débit supérieur"_s});
        connect->setText(u"ADSL 1024 K"_s);
        auto* bar = new ui::PictureBox(this, QRect(16, 156, 401, 17));
        bar->setBackColor(Qt::white);
        // Fills the first 160 of the bar's 401 columns with the bar colour, painting a partly done
        // progress bar.
        for (int x = 0; x < 160; ++x)
            for (int y = 0; y < 17; ++y)
                bar->setPixel(x, y, QColor(181, 194, 217));
        const QList<std::pair<QRect, QString>> texts = {
            {{24, 186, 70, 17}, u"Taille Totale :"_s}, {{96, 186, 57, 17}, u"2 000 Ko"_s},
            {{160, 186, 70, 17}, u"Taille reçue :"_s}, {{232, 186, 65, 17}, u"812 Ko"_s},
            {{24, 212, 90, 17}, u"Temps restant :"_s}, {{114, 212, 40, 17}, u"4 s"_s},
            {{160, 212, 80, 17}, u"Temps passé :"_s},  {{240, 212, 40, 17}, u"3 s"_s},
            {{296, 212, 60, 17}, u"Vitesse M :"_s}};
        for (const auto& [r, t] : texts)
            new ui::Label(this, r, t);
        rate = new ui::Label(this, QRect(352, 212, 41, 17), u"270,6"_s);
        rate->setForeColor(QColor(255, 0, 0));
        rate->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* unit = new ui::Label(this, QRect(394, 212, 33, 17), u" Ko/s"_s);
        unit->setForeColor(QColor(255, 0, 0));
        proxy = new ui::ImageButton(this, QRect(25, 65, 87, 56), u"Régler les paramètres de votre proxy"_s);
        start = new ui::ImageButton(this, QRect(24, 246, 85, 54), u"Lancer le test de Débit"_s);
        stop = new ui::ImageButton(this, QRect(109, 246, 85, 54), u"Arrêter le test de débit"_s);
        quit = new ui::ImageButton(this, QRect(326, 246, 84, 52), u"Fermer le test de débit"_s);
        // Starts disabled; skinnedWindowRenders checks this.
        stop->setEnabled(false);
        startPictures = ui::buttonPictures(look, u"CmdTelecharger"_s);
        const ui::PictureArray quitPictures = ui::buttonPictures(look, u"CmdQuit"_s);
        // Entering start or quit lights that button alone, and entering the background restores
        // both; proxy and stop get no hover pictures.
        ui::wireHoverPictures({{start, {{start, startPictures, 1}}},
                               {quit, {{quit, quitPictures, 1}}},
                               {Interface, {{start, startPictures, 0}, {quit, quitPictures, 0}}}});
    }
};

// findChildren searches recursively, so labels anywhere under the window are collected.
QStringList labelTexts(QWidget* w)
{
    QStringList texts;
    for (ui::Label* l : w->findChildren<ui::Label*>())
        texts << l->caption();
    return texts;
}

} // namespace

class TstInfoWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs before every slot. Truncate brings the file back to the same two keys, so an earlier
    // slot's write to Help does not carry over.
    void init()
    {
        QFile f(m_dir.filePath(u"config.ini"_s));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Download]\r\nHelp=1\r\nConnexion=ADSL 1024 K\r\n");
        f.close();
        IniFichier(m_dir.filePath(u"config.ini"_s));
    }

    void informationWindowRenders()
    {
        ui::InfoWindow w(helpLook());
        // The size comes from the layout; the window has no border, is topmost and stays off the
        // taskbar.
        QCOMPARE(w.size(), QSize(367, 145));
        QVERIFY(w.isTopmost());
        QVERIFY(!w.showInTaskbar());
        QCOMPARE(w.borderStyle(), ui::BorderStyle::None);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.titleLabel()->caption(), u"Informations"_s);
        QCOMPARE(w.titleLabel()->foreColor(), QColor(Qt::white));
        QVERIFY(w.textLabel()->caption().startsWith(u"Afin de garantir"_s));
        QVERIFY(w.checkBox());
        QVERIFY(
            w.checkBox()->caption().startsWith(u"Ne plus afficher cette fenêtre au prochain démarrage"_s));
        QCOMPARE(w.closeButton()->geometry(), helpLook().closeRect);
        QCOMPARE(w.closeButton()->toolTip(), u"Fermer la page d'informations"_s);
        QVERIFY(w.closeButton()->cursor().pixmap().size() == QSize(32, 32));
        QCOMPARE(w.closeButton()->cursor().hotSpot(), QPoint(12, 1));

        // Renders the window into an image of its own size, whose pixels the checks below read.
        const QImage shot = ui::renderWindow(&w);
        QCOMPARE(shot.size(), QSize(367, 145));
        // A band behind the white title, the light grey body below it.
        const QColor band = shot.pixelColor(4, 9);
        // Pixel (4, 9) lies in the title band and must be mostly blue. On failure its colour name
        // is printed.
        QVERIFY2(band.blue() > 120 && band.red() < 60, qPrintable(band.name()));
        const QColor body = shot.pixelColor(3, 100);
        // A body pixel near the bottom-left must be a neutral grey (red equal to green) close to
        // 236.
        QVERIFY2(qAbs(body.red() - 236) < 14 && body.red() == body.green(), qPrintable(body.name()));
        QVERIFY(ui::saveWindowPng(&w, outputPath(u"information-window.png"_s)));
    }

    // The title as painted: the window's plain font, centred over 369 pixels.
    void titleIsPlainAndCentred()
    {
        ui::InfoWindow w(helpLook());
        w.show();
        // The title label runs from x 0 to 368, so its centre is at (0 + 368) / 2 = 184, which the
        // painted ink must match within a pixel.
        QCOMPARE(w.titleLabel()->geometry(), QRect(0, 1, 369, 17));
        const testsupport::PaintedInk ink = testsupport::paintedInk(w.titleLabel());
        // showsWholeText compares the painted ink with the text's width in the default font, so a
        // clipped or bold title fails.
        QVERIFY2(testsupport::showsWholeText(ink, ui::defaultFont(), u"Informations"_s),
                 qPrintable(u"painted %1 wide"_s.arg(ink.rect.width())));
        QVERIFY2(qAbs(ink.rect.center().x() - 184) <= 1, qPrintable(QString::number(ink.rect.center().x())));
        QCOMPARE(ink.core, QColor(Qt::white));
    }

    // The painted frame round the text stops above the buttons below it, and the field
    // behind the check box keeps its border inside the window.
    void framesClearOfButtonsAndEdges_data()
    {
        QTest::addColumn<QRect>("text");
        QTest::addColumn<QRect>("close");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QRect>("checkPlace");
        // One row for each notice layout, plus an error notice with no check caption, for which
        // the check-box part is skipped.
        for (const auto& [name, look] :
             {std::pair{"download notice", FrmHelp::layout()}, std::pair{"list notice", Frmhelp::layout()}})
            QTest::newRow(name) << look.textRect << look.closeRect << look.checkCaption << look.checkRect;
        QTest::newRow("error notice")
            << QRect(8, 24, 353, 73) << QRect(144, 104, 85, 26) << QString() << QRect();
    }

    void framesClearOfButtonsAndEdges()
    {
        QFETCH(QRect, text);
        QFETCH(QRect, close);
        QFETCH(QString, check);
        QFETCH(QRect, checkPlace);
        ui::InfoWindowLayout look = helpLook();
        // Each row gets a key of its own, so rows with different rectangles do not share one
        // painted picture.
        look.key = u"test/frames/"_s + QString::fromLatin1(QTest::currentDataTag());
        look.textRect = text;
        look.closeRect = close;
        look.checkCaption = check;
        look.checkRect = checkPlace;
        ui::InfoWindow w(look);
        w.show();
        const QImage shot = ui::renderWindow(&w);
        // A pixel counts as border when each channel is within 24 of skin::FieldBorder.
        const auto isBorder = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return qAbs(c.red() - ui::skin::FieldBorder.red()) < 24 &&
                   qAbs(c.green() - ui::skin::FieldBorder.green()) < 24 &&
                   qAbs(c.blue() - ui::skin::FieldBorder.blue()) < 24;
        };
        // Down the frame's margin left of the text: its bottom border comes before the
        // button's top.
        int bottom = -1;
        // Starts two pixels below the text's top, past the frame's top edge, and stops at the
        // first border pixel in the column two pixels left of the text.
        for (int y = text.top() + 2; y < shot.height() && bottom < 0; ++y) {
            if (isBorder(text.left() - 2, y))
                bottom = y;
        }
        QVERIFY(bottom > text.top());
        // The frame must end more than one pixel above the close button; the message gives both
        // rows.
        QVERIFY2(bottom < close.top() - 1,
                 qPrintable(u"frame ends at %1, button starts at %2"_s.arg(bottom).arg(close.top())));
        if (check.isEmpty())
            return;
        // Across the check box's middle, between the box and the window's outline: the
        // field's own right border.
        const QRect box = w.checkBox()->geometry();
        bool edge = false;
        // Scans right of the box up to two pixels short of the right edge, so the window's own
        // outline does not count as the field border.
        for (int x = box.right() + 1; x <= shot.width() - 2; ++x)
            edge = edge || isBorder(x, box.center().y());
        QVERIFY(edge);
        // The check box must lie wholly inside the window and must not overlap the close button.
        QVERIFY(QRect(QPoint(0, 0), look.size).contains(w.checkBox()->geometry()));
        QVERIFY(!w.checkBox()->geometry().intersects(close));
    }

    // The check box caption keeps the notice's font and size; a caption too long for the
    // box goes on a second line inside the window.
    void checkCaptionInTheWindowsFont_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QRect>("place");
        for (const auto& [name, look] :
             {std::pair{"download notice", FrmHelp::layout()}, std::pair{"list notice", Frmhelp::layout()}})
            QTest::newRow(name) << look.checkCaption << look.checkRect;
        // A caption longer than this row's width, which is expected to wrap onto a second line.
        QTest::newRow("update notice")
            << u"Ne plus afficher cette fenêtre au prochain démarrage du test de débit."_s
            << QRect(4, 128, 359, 15);
        QTest::newRow("short caption") << u"Ne plus afficher"_s << QRect(8, 120, 351, 13);
    }

    void checkCaptionInTheWindowsFont()
    {
        QFETCH(QString, check);
        QFETCH(QRect, place);
        ui::InfoWindowLayout look = helpLook();
        look.key = u"test/check/"_s + QString::fromLatin1(QTest::currentDataTag());
        // The text and close rectangles are fixed, so only the caption and its place change from
        // row to row.
        look.textRect = QRect(8, 24, 345, 45);
        look.closeRect = QRect(141, 78, 85, 26);
        look.checkCaption = check;
        look.checkRect = place;
        ui::InfoWindow w(look);
        w.show();
        const QFont shown = w.checkBox()->font();
        const QFont text = w.textLabel()->font();
        QCOMPARE(shown.family(), text.family());
        QCOMPARE(shown.pointSizeF(), text.pointSizeF());
        // Family, point size and stretch must all match the text label's, so the caption is in the
        // notice's own font.
        QCOMPARE(shown.stretch(), text.stretch());
        const testsupport::PaintedInk ink = testsupport::paintedInk(w.checkBox());
        const QFontMetrics fm(text);
        // One line is expected when the caption offset plus the caption's width fits in the row's
        // width.
        const bool oneLine =
            ui::CheckBox::captionOffset(w.checkBox()) + fm.horizontalAdvance(check) <= place.width();
        // Two lines are taller than one line's spacing; one line is no taller than it.
        const QRect caption =
            ink.rect & w.checkBox()->geometry().adjusted(ui::CheckBox::captionOffset(w.checkBox()), 0, 0, 0);
        // For example, a one-line caption has an ink height no greater than lineSpacing, while a
        // wrapped caption is taller.
        QVERIFY2(oneLine == (caption.height() <= fm.lineSpacing()),
                 qPrintable(QString::number(caption.height())));
        // The caption's ink must stay one pixel inside each window edge, clear of the outline.
        QVERIFY(QRect(QPoint(1, 1), look.size - QSize(2, 2)).contains(ink.rect));
        QVERIFY(ui::saveWindowPng(
            &w, outputPath(u"check-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') +
                           u".png"_s)));
    }

    void closeWithTheBoxTickedWritesHelpZero_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("help");
        QTest::newRow("ticked") << true << u"0"_s;
        QTest::newRow("unticked") << false << u"1"_s;
    }

    // Ticking the box and closing writes Help=0; unticked, Help reads back as the 1 that init
    // wrote.
    void closeWithTheBoxTickedWritesHelpZero()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, help);
        HelpNotice w(helpLook(), settings::Download::Help);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.checkBox()->setValue(ticked ? 1 : 0);
        // Clicks the close button through the window handle, at the button's centre, as a user
        // would.
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w.closeButton()->geometry().center());
        QVERIFY(!w.isVisible());
        QVERIFY(!w.isFormLoaded());
        QCOMPARE(IniLit(u"Download"_s, u"Help"_s, u"?"_s), help);
        // Connexion keeps its value from init, so closing changes no other key.
        QCOMPARE(IniLit(u"Download"_s, u"Connexion"_s, QString()), u"ADSL 1024 K"_s);
    }

    void windowWithoutCheckBoxWritesNothing()
    {
        ui::InfoWindowLayout look = helpLook();
        look.checkCaption.clear();
        look.topmost = false;
        // Without a check caption the notice builds no check box, and with topmost false it is not
        // topmost.
        HelpNotice w(look, settings::Download::Help);
        QVERIFY(!w.checkBox());
        QVERIFY(!w.isTopmost());
        // Loads and closes through Close_Click directly, without showing the window; Help stays at
        // 1 from init.
        w.load();
        w.Close_Click();
        QCOMPARE(IniLit(u"Download"_s, u"Help"_s, u"?"_s), u"1"_s);
    }

    void skinnedWindowRenders()
    {
        SkinnedWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(434, 316));
        QVERIFY(labelTexts(&w).contains(u"Taille reçue :"_s));
        QCOMPARE(w.start->toolTip(), u"Lancer le test de Débit"_s);
        QVERIFY(!w.stop->isEnabled());
        QVERIFY(ui::saveWindowPng(&w, outputPath(u"skinned-window.png"_s)));

        // The highlighted picture differs clearly from the normal one.
        QTest::mouseMove(w.windowHandle(), w.start->geometry().center());
        // Moving onto start sets its pixmap to the very one stored at index 1 of its array.
        QCOMPARE(w.start->picture().cacheKey(), w.startPictures[1].cacheKey());
        const QImage lit = ui::renderWindow(&w);
        const QColor normal = w.startPictures[0].toImage().pixelColor(42, 8);
        // Reads the lit picture at (42, 8) inside the button, offset by the button's origin (24,
        // 246) in the window, and compares it with the normal picture at the same spot.
        const QColor high = lit.pixelColor(24 + 42, 246 + 8);
        QVERIFY2(qAbs(normal.blue() - high.blue()) > 40, qPrintable(normal.name() + u' ' + high.name()));
        QVERIFY(ui::saveWindowPng(&w, outputPath(u"skinned-window-highlighted.png"_s)));
    }

    void skinPicturesAreCached()
    {
        ui::SkinLayout look;
        look.key = u"test/cache"_s;
        look.size = QSize(120, 80);
        look.buttons = {{u"b"_s, QRect(10, 30, 60, 26), u"OK"_s, ui::Glyph::Ok}};
        // Equal cache keys mean the same pixmap object was returned for the same layout, not a
        // second rendering of it.
        QCOMPARE(ui::skinPicture(look).cacheKey(), ui::skinPicture(look).cacheKey());
        // The button can be named "b" or given as index 0; both lookups return the same cached
        // pictures.
        QCOMPARE(ui::buttonPictures(look, u"b"_s)[1].cacheKey(), ui::buttonPictures(look, 0)[1].cacheKey());
        // Each button picture is the size of its rectangle: 60 by 26.
        QCOMPARE(ui::buttonPictures(look, 0)[0].size(), QSize(60, 26));
        // An unknown button name gives null pictures instead of failing.
        QVERIFY(ui::buttonPictures(look, u"missing"_s)[0].isNull());
    }
};

QTEST_MAIN(TstInfoWindow)
#include "tst_infowindow.moc"
