/*
 * Builds an information window from its layout. The skin's painted fields are derived from the
 * text, close, extra-button and check-box rectangles, and the skin is painted once into a
 * full-window Image. The labels, image buttons and optional check box are then laid over it. The
 * check box's place is worked out first, because both the check field and the bottom of the text
 * field depend on it.
 */
#include "ui/InfoWindow.h"

#include "ui/CheckBox.h"
#include "ui/Fonts.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <QFontMetrics>
#include <QList>

namespace ui
{

InfoWindow::InfoWindow(const InfoWindowLayout& look, QWidget* parent) : Form(parent)
{
    setBorderStyle(BorderStyle::None);
    setShowInTaskbar(false);
    setStartPosition(StartPosition::CenterScreen);
    setClientSize(look.size.width(), look.size.height());
    setCaption(look.title);
    if (look.topmost)
        setTopmost(true);

    m_skin.key = look.key;
    m_skin.size = look.size;
    m_skin.band = 18;
    // Painted frames keep their border inside the window's outline, and the text's frame
    // stops short of the buttons and the check box below it.
    const QRect inside = QRect(QPoint(0, 0), look.size).adjusted(3, 3, -3, -3);
    const QRect checkPlace = placeOfCheckBox(look);
    QList<QRect> below{look.closeRect};
    for (const SkinButton& b : look.extraButtons)
        below.push_back(b.rect);
    QRect checkField;
    if (!look.checkCaption.isEmpty()) {
        // The check field is the box's place grown by 2 and 1 pixels and clipped to the inset
        // outline; grown by 2 more, it then limits the text field as a button does.
        checkField = checkPlace.adjusted(-2, -1, 2, 1) & inside;
        below.push_back(checkField.adjusted(-2, -2, 2, 2));
    }
    QRect textField = look.textRect.adjusted(-3, -2, 3, 2) & inside;
    for (const QRect& r : below) {
        // Only rectangles that start below the text's top and come within 2 pixels of its field
        // cut it, ending it 4 pixels above them. By default the field ends at 82, well above the
        // close button's 104.
        if (r.top() > look.textRect.top() && textField.adjusted(-2, -2, 2, 2).intersects(r))
            textField.setBottom(qMin(textField.bottom(), r.top() - 4));
    }
    m_skin.fields.push_back({textField, QColor(250, 251, 253), QString()});
    if (!look.checkCaption.isEmpty())
        m_skin.fields.push_back({checkField, skin::CheckBack, QString()});
    m_skin.buttons.push_back({QStringLiteral("close"), look.closeRect, look.closeCaption, look.closeGlyph});
    for (const SkinButton& b : look.extraButtons)
        m_skin.buttons.push_back(b);

    // Made first, so that the labels and buttons made after it are stacked above it.
    m_skinImage = new Image(this, QRect(QPoint(0, 0), look.size), skinPicture(m_skin));
    if (!look.skinToolTip.isEmpty())
        m_skinImage->setToolTip(look.skinToolTip);

    m_title = new Label(this, look.titleRect, look.title);
    m_title->setForeColor(Qt::white);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(false);

    m_text = new Label(this, look.textRect, look.text);
    m_text->setForeColor(skin::Caption);

    m_close = new ImageButton(this, look.closeRect, look.closeToolTip);
    // Called through the lambda, so a subclass's override of the virtual Close_Click runs.
    connect(m_close, &Image::Click, this, [this] { Close_Click(); });
    for (const SkinButton& b : look.extraButtons)
        m_buttons.insert(b.name, new ImageButton(this, b.rect));

    if (!look.checkCaption.isEmpty()) {
        // The window's own font: a caption is never narrowed or shrunk to fit.
        m_check = new CheckBox(this, checkPlace, look.checkCaption);
        m_check->setBackColor(skin::CheckBack);
        // Wraps only when placeOfCheckBox made the box taller than the layout gave it.
        m_check->setWordWrap(checkPlace.height() > look.checkRect.height());
    }
}

QRect InfoWindow::placeOfCheckBox(const InfoWindowLayout& look)
{
    QRect place = look.checkRect;
    if (look.checkCaption.isEmpty())
        return place;
    const QFont font = defaultFont();
    const int oneLine =
        CheckBox::captionOffset(nullptr) + QFontMetrics(font).horizontalAdvance(look.checkCaption);
    if (oneLine <= place.width())
        return place;
    place.setHeight(
        qMax(place.height(), CheckBox::wrappedHeight(nullptr, font, look.checkCaption, place.width())));
    // Inside the window's outline, with the frame painted round it.
    const int lowest = look.size.height() - 3;
    // With the default height of 145, lowest is 142; a grown box that reaches past it moves up
    // whole and keeps its new height.
    if (place.bottom() > lowest)
        place.moveBottom(lowest);
    return place;
}

void InfoWindow::Close_Click()
{
    unload();
}

} // namespace ui
