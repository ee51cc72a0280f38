/*
 * Implements the skin's label: a plain-text QLabel with colour and font helpers, an optional
 * auto-size that resizes to the size hint on each text or font change, and an optional
 * shrink-to-fit font. For plain, frameless labels the caption is drawn once into a transparent
 * image, keyed by everything the drawing depends on, and each repaint blends or draws that image.
 * Other labels fall back to QLabel's own painting. A left release inside the label emits Click,
 * and each move emits MouseMove with the handlers' button and shift codes.
 */
#include "ui/Label.h"

#include "ui/Fonts.h"
#include "ui/Image.h"
#include "ui/PaintTarget.h"
#include "ui/Skin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace ui
{

Label::Label(QWidget* parent) : QLabel(parent)
{
    setFont(defaultFont());
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
}

Label::Label(QWidget* parent, const QRect& place, const QString& caption) : Label(parent)
{
    setGeometry(place);
    setText(caption);
}

void Label::setCaption(const QString& caption)
{
    setText(caption);
}

void Label::setText(const QString& text)
{
    QLabel::setText(text);
    fitText();
}

void Label::clear()
{
    setText(QString());
}

void Label::setForeColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    // The disabled ink is derived from the given colour, so the two stay matched.
    p.setColor(QPalette::Disabled, QPalette::WindowText, skin::disabledInk(colour));
    setPalette(p);
}

QColor Label::foreColor() const
{
    return palette().color(QPalette::WindowText);
}

void Label::setBackColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    // The colour shows only while autofill is on; setTransparent clears autofill but keeps the
    // colour.
    setAutoFillBackground(true);
}

void Label::setTransparent(bool on)
{
    setAutoFillBackground(!on);
}

void Label::setBold(bool on)
{
    QFont f = font();
    f.setBold(on);
    setFont(f);
}

void Label::setPointSize(qreal size)
{
    QFont f = font();
    f.setPointSizeF(size);
    setFont(f);
}

void Label::setAutoSize(bool on)
{
    m_autoSize = on;
    // With wrapping off, the size hint follows the caption's own lines rather than a wrapped
    // layout.
    if (on)
        setWordWrap(false);
    fitText();
}

void Label::setShrinkToFit(bool on)
{
    m_shrinkToFit = on;
    update();
}

QFont Label::paintedFont() const
{
    // Only plain captions drawn by the label itself are fitted.
    if (!m_shrinkToFit || text().isEmpty() || !canCacheText())
        return font();
    return fittedFont(font(), text(), contentsRect().width());
}

void Label::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Runs after QLabel has taken the new font, so the size hint is measured with it.
    if (event->type() == QEvent::FontChange)
        fitText();
}

void Label::fitText()
{
    if (m_autoSize)
        resize(sizeHint());
}

// Labels are repainted far more often than their captions change (those over the monitor's
// graph with every echo once it scrolls): the caption is laid out and drawn once into a
// transparent image, which each repaint shows again.
bool Label::canCacheText() const
{
    // A frame, a margin, a set indent, a picture, a movie, mouse-selectable text or a buddy sends
    // painting back to QLabel.
    return textFormat() == Qt::PlainText && frameWidth() == 0 && margin() == 0 && indent() < 0 &&
           pixmap().isNull() && !movie() && !(textInteractionFlags() & Qt::TextSelectableByMouse) && !buddy();
}

int Label::textFlags() const
{
    // As the label itself draws plain text.
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    int align = int(alignment()) | Qt::TextExpandTabs;
    if (wordWrap())
        align |= Qt::TextWordWrap;
    return int(QStyle::visualAlignment(direction, Qt::Alignment(align))) |
           (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
}

void Label::paintEvent(QPaintEvent* event)
{
    if (!canCacheText()) {
        QLabel::paintEvent(event);
        return;
    }
    const QPalette pal = palette();
    TextKey key{text(),      size(),      paintedFont(),       pal.cacheKey(), int(pal.currentColorGroup()),
                isEnabled(), textFlags(), devicePixelRatioF(), logicalDpiY(),  style()};
    // Any change to the text, size, font, palette, colour group, enabled state, flags, pixel
    // ratio, DPI or style redraws the cache; otherwise the cached image is reused.
    if (key != m_textKey) {
        m_textKey = key;
        m_textImage = QImage();
        if (!key.text.isEmpty() && !key.size.isEmpty()) {
            // Example: a 100 x 20 label at ratio 1.5 gets a 150 x 30 image, which is shown back at
            // 100 x 20.
            QImage image((QSizeF(key.size) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(key.ratio);
            // The widget's resolution, so that the font has the same size in pixels.
            image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
            image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setFont(key.font);
            style()->drawItemText(&p, contentsRect(), key.flags, pal, key.enabled, key.text,
                                  foregroundRole());
            p.end();
            m_textImage = image;
        }
    }
    if (m_textImage.isNull())
        return;
    QPoint offset;
    // When a plain target image is found and blendPixels succeeds, the cached pixels go straight
    // into it over the event's region. Otherwise a painter draws the image.
    if (QImage* target = plainPaintTarget(this, redirected(&offset), sharedPainter());
        target && blendPixels(*target, offset, m_textImage, event->region()))
        return;
    QPainter p(this);
    p.drawImage(0, 0, m_textImage);
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // No earlier press is checked: any left release inside the label emits Click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

void Label::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    emit MouseMove(mouseButtonState(event->buttons()), shiftState(event->modifiers()), at.x(), at.y());
}

} // namespace ui
