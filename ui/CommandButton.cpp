#include "ui/CommandButton.h"

#include "ui/Cursors.h"
#include "ui/Fonts.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui
{

namespace
{
// Room kept between the caption and the button's edges.
constexpr int kSideMargin = 4;
constexpr int kEndMargin = 2;
} // namespace

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent)
{
    setFont(defaultFont());
    setCursor(pointingHandCursor());
    connect(this, &QPushButton::clicked, this, [this] { emit Click(); });
}

CommandButton::CommandButton(QWidget* parent, const QRect& place, const QString& caption)
    : CommandButton(parent)
{
    setGeometry(place);
    setText(caption);
}

QRect CommandButton::captionRect() const
{
    return rect().adjusted(kSideMargin, kEndMargin, -kSideMargin, -kEndMargin);
}

void CommandButton::paintEvent(QPaintEvent*)
{
    // The style paints the face and the focus frame; the caption is laid out here, since the
    // style would cut a caption too long for one line at the button's edges.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    if (caption.isEmpty())
        return;

    QRect room = captionRect();
    if (isDown() || isChecked())
        room.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    // Wrapped only where one line has no room.
    int flags = Qt::AlignCenter | Qt::TextWordWrap;
    flags |= style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this) ? Qt::TextShowMnemonic
                                                                             : Qt::TextHideMnemonic;
    style()->drawItemText(&painter, room, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}

} // namespace ui
