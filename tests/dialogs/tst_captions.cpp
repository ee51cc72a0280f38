// Captions of the monitor's windows as the person sees them: in the window's font, size and
// weight, whole, and clear of the edges of the button or place that holds them.
#include "common/Ini.h"
#include "DialogsTestKit.h"
#include "Norvane/frmAbout.h"
#include "Norvane/Frminfo1.h"
#include "Norvane/Frminfodefaut.h"
#include "Norvane/Frminforaz.h"
#include "Norvane/Frminfostats.h"
#include "Norvane/Frmintro1.h"
#include "Norvane/Frmintro2.h"
#include "Norvane/Frmintro3.h"
#include "Norvane/Frmintro4.h"
#include "Norvane/Frmintro5.h"
#include "Norvane/Frmintro6.h"
#include "Norvane/FrmIP.h"
#include "Norvane/frmMain.h"
#include "Norvane/frmParams.h"
#include "Norvane/FrmUpload.h"
#include "support/PaintedInk.h"
#include "ui/CommandButton.h"
#include "ui/Fonts.h"
#include "ui/Image.h"
#include "ui/InfoWindow.h"
#include "ui/Label.h"

#include <functional>
#include <QApplication>
#include <QPainter>

using namespace dialogstest;

namespace
{

// The pixels of `image` inside `place` that differ from `bare` there, as a bounding box
// relative to `place`.
QRect inkBetween(const QImage& image, const QImage& bare, const QRect& place)
{
    // Each pixel inside place that differs between the two images grows the union. The result is
    // therefore empty when nothing differs, and a single differing pixel at (place.left+5,
    // place.top+2) gives QRect(5, 2, 1, 1).
    QRect ink;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            if (image.pixel(x, y) != bare.pixel(x, y))
                ink |= QRect(x - place.left(), y - place.top(), 1, 1);
    return ink;
}

QImage shot(QWidget* w)
{
    // Both shots pass through the same conversion, so pixel values compare like for like.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What a painted button shows besides its face: its glyph and caption. The face is a
// vertical gradient, so each row's face colour is read just inside its left border.
QRect paintedContent(const QImage& window, const QRect& button)
{
    // Scans rows 4 to height-5 and columns 3 to width-4 so the button's border is skipped. The
    // result is in button-local coordinates.
    QRect ink;
    for (int y = 4; y < button.height() - 4; ++y) {
        // The gradient runs vertically, so one sample at x = 3 serves as the face colour for the
        // whole row.
        const QRgb face = window.pixel(button.left() + 3, button.top() + y);
        for (int x = 3; x < button.width() - 3; ++x) {
            const QRgb p = window.pixel(button.left() + x, button.top() + y);
            const int d =
                qAbs(qRed(p) - qRed(face)) + qAbs(qGreen(p) - qGreen(face)) + qAbs(qBlue(p) - qBlue(face));
            // The summed channel difference must exceed 60. A pixel off by 30 in each channel
            // gives 90 and counts as content; one off by 20 in each gives exactly 60 and does not.
            if (d > 60)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Chooses the check: Label is a caption measured against the font, Text is a caption that may
// wrap, Command is a CommandButton whose caption is removed and put back, and Painted is an image
// button scanned against its face.
enum class Kind { Label, Text, Command, Painted };

// One data row; name is also the QTest row name and part of the saved picture's name.
struct Row {
    const char* name;
    Kind kind;
    std::function<QWidget*()> open;      // shows the window, returns the control
    std::function<QFont(QWidget*)> font; // the font the caption must keep (labels)
};

QFont windowFont(QWidget*)
{
    // Ignores the widget and returns the default font; every row in the table uses it.
    return ui::defaultFont();
}

// The ink of the label's caption drawn as a label draws it, in its place, in `font`.
QRect referenceInk(const ui::Label* label, const QFont& font)
{
    // Draws the caption off-screen at the label's size, in its contents rectangle with its
    // alignment and wrapping. The bounding box of the drawn pixels is in label-local coordinates.
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    // The widget's resolution, so that the font has the same size in pixels.
    image.setDotsPerMeterX(qRound(label->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(label->logicalDpiY() / 0.0254));
    // A new QImage holds uninitialised data, so it is cleared to transparent before the alpha
    // test.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(label->contentsRect(),
                   int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), label->caption());
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

template <class T> T* shown()
{
    T* w = ui::form<T>();
    w->show();
    return w;
}

template <class T> QWidget* paintedButton(const char* name)
{
    // findChild is a member template of a dependent type, hence the template keyword. It yields
    // null when no ImageButton has that name, which QVERIFY(control) then catches.
    return shown<T>()->template findChild<ui::ImageButton*>(QString::fromLatin1(name));
}

template <class T> QWidget* noticeTitle()
{
    // The form is assumed to derive from ui::InfoWindow.
    return static_cast<ui::InfoWindow*>(shown<T>())->titleLabel();
}

template <class T> QWidget* noticeText()
{
    return static_cast<ui::InfoWindow*>(shown<T>())->textLabel();
}

template <class T> QWidget* noticeClose()
{
    return static_cast<ui::InfoWindow*>(shown<T>())->closeButton();
}

template <class T> QWidget* confirmButton()
{
    // The confirm button is found by its name, "Valider".
    return static_cast<ui::InfoWindow*>(shown<T>())->button(QStringLiteral("Valider"));
}

frmParams* options()
{
    // The options dialog is reached through the main window, not through ui::form.
    frmParams* p = ui::form<frmMain>()->optionsDialog();
    p->show();
    return p;
}

const std::vector<Row>& rows()
{
    // Built once on the first call. The data function and the test both index this same vector, so
    // a row's number stays tied to its entry.
    static const std::vector<Row> table = {
        {"welcome page title", Kind::Label, [] { return shown<Frmintro1>()->lbltitle; }, windowFont},
        {"system page title", Kind::Label, [] { return shown<Frmintro2>()->lbltitle; }, windowFont},
        {"address page title", Kind::Label, [] { return shown<Frmintro3>()->lbltitle; }, windowFont},
        {"connection page title", Kind::Label, [] { return shown<Frmintro4>()->lbltitle; }, windowFont},
        {"fixed address page title", Kind::Label, [] { return shown<Frmintro5>()->lbltitle; }, windowFont},
        {"last page title", Kind::Label, [] { return shown<Frmintro6>()->lbltitle; }, windowFont},
        {"reset notice title", Kind::Label, noticeTitle<Frminforaz>, windowFont},
        {"reset notice text", Kind::Text, noticeText<Frminforaz>, windowFont},
        {"address notice text", Kind::Text, noticeText<FrmIP>, windowFont},
        {"fixed address page text", Kind::Text, [] { return shown<Frmintro5>()->lbltxt; }, windowFont},
        {"address notice title", Kind::Label, noticeTitle<FrmIP>, windowFont},
        {"upload notice title", Kind::Label, noticeTitle<FrmUpload>, windowFont},
        {"updater notice title", Kind::Label, noticeTitle<Frminfo1>, windowFont},
        {"statistics title", Kind::Label, noticeTitle<Frminfostats>, windowFont},
        {"defaults title", Kind::Label, noticeTitle<Frminfodefaut>, windowFont},
        {"graph's t Max", Kind::Label, [] { return shown<frmMain>()->lblMs[0]; }, windowFont},
        {"graph's t Min", Kind::Label, [] { return shown<frmMain>()->lblMs[1]; }, windowFont},
        {"Paramètres par défaut", Kind::Command, [] { return options()->cmdDefaut; }, windowFont},
        {"Rénitialiser les stats", Kind::Command, [] { return options()->CmdStat; }, windowFont},
        {"Valider", Kind::Command, [] { return options()->cmdOK; }, windowFont},
        {"Annuler", Kind::Command, [] { return options()->cmdCancel; }, windowFont},
        {"about box OK", Kind::Command, [] { return shown<frmAbout>()->cmdOK; }, windowFont},
        {"System Info", Kind::Command, [] { return shown<frmAbout>()->cmdSysInfo; }, windowFont},
        {"main window Options", Kind::Painted, [] { return paintedButton<frmMain>("Options"); }, windowFont},
        {"main window News", Kind::Painted, [] { return paintedButton<frmMain>("News"); }, windowFont},
        {"main window Download", Kind::Painted, [] { return paintedButton<frmMain>("Download"); },
         windowFont},
        {"main window Upload", Kind::Painted, [] { return paintedButton<frmMain>("Upload"); }, windowFont},
        {"main window Palloxs", Kind::Painted, [] { return paintedButton<frmMain>("Palloxs"); }, windowFont},
        {"main window Raz", Kind::Painted, [] { return paintedButton<frmMain>("Raz"); }, windowFont},
        {"main window Quit", Kind::Painted, [] { return paintedButton<frmMain>("Quit"); }, windowFont},
        {"main window Playping", Kind::Painted, [] { return paintedButton<frmMain>("Playping"); },
         windowFont},
        {"main window Stopping", Kind::Painted, [] { return paintedButton<frmMain>("Stopping"); },
         windowFont},
        {"main window Website", Kind::Painted, [] { return paintedButton<frmMain>("Website"); }, windowFont},
        {"main window Update", Kind::Painted, [] { return paintedButton<frmMain>("Update"); }, windowFont},
        {"welcome page Suite", Kind::Painted, [] { return paintedButton<Frmintro1>("suite"); }, windowFont},
        {"system page Suite", Kind::Painted, [] { return paintedButton<Frmintro2>("suite"); }, windowFont},
        {"address page Suite", Kind::Painted, [] { return paintedButton<Frmintro3>("suite"); }, windowFont},
        {"connection page Suite", Kind::Painted, [] { return paintedButton<Frmintro4>("suite"); },
         windowFont},
        {"fixed address page Suite", Kind::Painted, [] { return paintedButton<Frmintro5>("Image2"); },
         windowFont},
        {"Terminer", Kind::Painted, [] { return paintedButton<Frmintro6>("terminer"); }, windowFont},
        {"reset notice close", Kind::Painted, noticeClose<Frminforaz>, windowFont},
        {"address notice close", Kind::Painted, noticeClose<FrmIP>, windowFont},
        {"upload notice close", Kind::Painted, noticeClose<FrmUpload>, windowFont},
        {"updater notice close", Kind::Painted, noticeClose<Frminfo1>, windowFont},
        {"statistics close", Kind::Painted, noticeClose<Frminfostats>, windowFont},
        {"statistics Valider", Kind::Painted, confirmButton<Frminfostats>, windowFont},
        {"defaults close", Kind::Painted, noticeClose<Frminfodefaut>, windowFont},
        {"defaults Valider", Kind::Painted, confirmButton<Frminfodefaut>, windowFont},
    };
    // Callers index this table by position, so a row's number depends on the order of the entries.
    return table;
}

// Room a caption keeps from the edges of its button.
constexpr int kCommandMargin = 4;
// A painted button's face lies 1.5 pixels in; its content keeps clear of that border too.
constexpr int kPaintedMargin = 6;

} // namespace

class TestCaptions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captionsKeepTheFontAndFit_data();
    void captionsKeepTheFontAndFit();

private:
    std::unique_ptr<Fixture> m_fx;
};

void TestCaptions::init()
{
    m_fx = std::make_unique<Fixture>();
    // Called with the fixture's config.ini path before any window is opened in the test.
    IniFichier(m_fx->path(QStringLiteral("config.ini")));
}

void TestCaptions::cleanup()
{
    m_fx.reset();
}

void TestCaptions::captionsKeepTheFontAndFit_data()
{
    QTest::addColumn<int>("row");
    // Only the index goes into the data, and the test looks the Row up again by it.
    for (std::size_t i = 0; i < rows().size(); ++i)
        QTest::newRow(rows()[i].name) << int(i);
}

void TestCaptions::captionsKeepTheFontAndFit()
{
    QFETCH(int, row);
    const Row& r = rows()[std::size_t(row)];
    // open shows the window and returns the control; a null control fails at once.
    QWidget* control = r.open();
    QVERIFY(control);
    QWidget* window = control->window();
    // Pending events run so the shown window has been laid out and painted before its pixels or
    // geometry are read.
    QCoreApplication::processEvents();
    // The control's rectangle in window coordinates, because every shot below covers the whole
    // window.
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());

    switch (r.kind) {
    case Kind::Label: {
        auto* label = static_cast<ui::Label*>(control);
        const QFont font = r.font(control);
        const testsupport::PaintedInk ink = testsupport::paintedInk(label);
        // As tall as the text in the window's font, and as wide: neither larger, nor smaller,
        // nor bolder, nor cut.
        const QRect expected = referenceInk(label, font);
        // Within one pixel of the reference height; a larger or bolder font would show up here as
        // taller ink.
        QVERIFY2(qAbs(ink.rect.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("painted %1 high, the text is %2 high in the window's font")
                                .arg(ink.rect.height())
                                .arg(expected.height())));
        QVERIFY2(testsupport::showsWholeText(ink, font, label->caption()),
                 qPrintable(QStringLiteral("painted %1 wide, the text is %2 in %3 %4pt%5")
                                .arg(ink.rect.width())
                                .arg(testsupport::inkWidth(font, label->caption()))
                                .arg(font.family())
                                .arg(font.pointSizeF())
                                .arg(font.bold() ? QStringLiteral(" bold") : QString())));
        // ink.rect is compared with place, which is in window coordinates.
        QVERIFY2(place.contains(ink.rect), "the text leaves its place");
        break;
    }
    case Kind::Text: {
        // A text that may wrap: its ink takes the room the window's font gives it.
        auto* label = static_cast<ui::Label*>(control);
        const testsupport::PaintedInk ink = testsupport::paintedInk(label);
        // Width may differ by up to 2 pixels and height by up to 1.
        const QRect expected = referenceInk(label, r.font(control)).translated(place.topLeft());
        QVERIFY2(qAbs(ink.rect.width() - expected.width()) <= 2 &&
                     qAbs(ink.rect.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("painted %1x%2, the text takes %3x%4 in the window's font")
                                .arg(ink.rect.width())
                                .arg(ink.rect.height())
                                .arg(expected.width())
                                .arg(expected.height())));
        QVERIFY2(place.contains(ink.rect), "the text leaves its place");
        break;
    }
    case Kind::Command: {
        auto* button = static_cast<ui::CommandButton*>(control);
        const QString caption = button->caption();
        // A shot with the caption, one without it, and then the caption is restored, so the
        // difference holds only caption pixels. Restoring also keeps the caption in the picture
        // saved at the end.
        const QImage with = shot(window);
        button->setCaption(QString());
        const QImage bare = shot(window);
        button->setCaption(caption);
        const QRect ink = inkBetween(with, bare, place);
        QVERIFY(!ink.isEmpty());
        // In button-local coordinates, like inkBetween's result; an 85x23 button leaves room of
        // 77x15 starting at (4, 4).
        const QRect room = QRect(QPoint(0, 0), place.size())
                               .adjusted(kCommandMargin, kCommandMargin, -kCommandMargin, -kCommandMargin);
        QVERIFY2(room.contains(ink), qPrintable(QStringLiteral("caption ink %1,%2 %3x%4 in a %5x%6 button")
                                                    .arg(ink.x())
                                                    .arg(ink.y())
                                                    .arg(ink.width())
                                                    .arg(ink.height())
                                                    .arg(place.width())
                                                    .arg(place.height())));
        // Full size: its widest word is as wide as in the button's font, and every word shows.
        const QFont font = ui::defaultFont();
        QCOMPARE(button->font().pointSizeF(), font.pointSizeF());
        QCOMPARE(button->font().bold(), font.bold());
        int widestWord = 0;
        // The caption is split on spaces, and each & is removed because it marks a shortcut letter
        // rather than a drawn character.
        for (const QString& word : caption.split(QLatin1Char(' ')))
            widestWord =
                qMax(widestWord, testsupport::inkWidth(font, QString(word).remove(QLatin1Char('&'))));
        // The tolerance is 2 pixels.
        QVERIFY2(ink.width() >= widestWord - 2, qPrintable(QString::number(ink.width())));
        // The caption must fit on one line within the room's width; otherwise its ink must be
        // taller than one line of the font.
        const bool oneLine = QFontMetrics(font).horizontalAdvance(caption) <= room.width();
        if (!oneLine)
            QVERIFY2(ink.height() > QFontMetrics(font).height(),
                     "a caption too long for one line must use two");
        break;
    }
    case Kind::Painted: {
        // Content is found against each row's own face colour, then kept 6 pixels from each side
        // and 3 from top and bottom. A 140-wide button allows content only in x 6 to 133.
        const QRect content = paintedContent(shot(window), place);
        QVERIFY(!content.isEmpty());
        const QRect room = QRect(QPoint(0, 0), place.size()).adjusted(kPaintedMargin, 3, -kPaintedMargin, -3);
        QVERIFY2(room.contains(content), qPrintable(QStringLiteral("content %1..%2 in a button %3 wide")
                                                        .arg(content.left())
                                                        .arg(content.right())
                                                        .arg(place.width())));
        break;
    }
    }
    // Spaces in the row name become hyphens, so "about box OK" is saved as "caption-about-box-OK".
    savePicture(window,
                QStringLiteral("caption-") + QString::fromUtf8(r.name).replace(QLatin1Char(' '), u'-'));
}

int main(int argc, char** argv)
{
    // Declared before the application, so it is destroyed after it.
    RuntimeFolder runtime;
    QApplication app(argc, argv);
    ui::setProgramTitle(QStringLiteral("Norvane"));
    TestCaptions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_captions.moc"
