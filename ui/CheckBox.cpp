/*
 * A QCheckBox in the shared default font that emits Click on each toggle and takes its colours
 * through its palette. With word wrap on, it takes over painting, sizing and hit testing.
 * paintEvent draws the style's indicator and then the caption wrapped in the room after
 * captionOffset. sizeHint grows the height to wrappedHeight, and hitButton accepts the whole
 * rectangle.
 */
#include "ui/CheckBox.h"

#include "ui/Fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui
{

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent)
{
    setFont(defaultFont());
    // toggled fires for setChecked as well as for clicks, and only when the state changes.
    connect(this, &QCheckBox::toggled, this, [this] { emit Click(); });
}

CheckBox::CheckBox(QWidget* parent, const QRect& place, const QString& caption) : CheckBox(parent)
{
    setGeometry(place);
    setText(caption);
}

void CheckBox::setBackColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    setPalette(p);
    // Without auto-fill the Window colour is not painted behind the box.
    setAutoFillBackground(true);
}

void CheckBox::setForeColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void CheckBox::setWordWrap(bool on)
{
    m_wordWrap = on;
    // updateGeometry makes layouts ask sizeHint again, whose answer depends on this flag.
    updateGeometry();
    update();
}

int CheckBox::captionOffset(const QWidget* like)
{
    const QStyle* st = like ? like->style() : QApplication::style();
    return st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, like) +
           st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, like);
}

int CheckBox::wrappedHeight(const QWidget* like, const QFont& font, const QString& caption, int width)
{
    // qMax keeps the room at least 1 when the control is narrower than box and spacing; the 100000
    // height leaves the wrap effectively unlimited.
    const int room = qMax(1, width - captionOffset(like));
    return QFontMetrics(font).boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, caption).height();
}

QSize CheckBox::sizeHint() const
{
    if (!m_wordWrap)
        return QCheckBox::sizeHint();
    // Keeps the current width and never goes below the current height.
    return QSize(width(), qMax(height(), wrappedHeight(this, font(), text(), width())));
}

bool CheckBox::hitButton(const QPoint& pos) const
{
    return m_wordWrap ? rect().contains(pos) : QCheckBox::hitButton(pos);
}

void CheckBox::paintEvent(QPaintEvent* event)
{
    if (!m_wordWrap) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    option.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
    const QRect room = rect().adjusted(captionOffset(this), 0, 0, 0);
    style()->drawItemText(&p, room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, palette(),
                          isEnabled(), caption, QPalette::WindowText);
}

} // namespace ui
