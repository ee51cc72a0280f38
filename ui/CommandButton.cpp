#include "ui/CommandButton.h"

#include "ui/Cursors.h"
#include "ui/Fonts.h"

namespace ui
{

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

} // namespace ui
