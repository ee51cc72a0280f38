#pragma once
#include <QFrame>

namespace ui
{

// A plain container with a background colour and an optional thin frame (frames, panels).
class Panel : public QFrame
{
    Q_OBJECT

public:
    explicit Panel(QWidget* parent = nullptr);
    Panel(QWidget* parent, const QRect& place, const QColor& back);

    void setBackColor(const QColor& colour);
    void setBorder(bool on);
};

} // namespace ui
