#pragma once
#include <QPixmap>
#include <QWidget>

namespace ui
{

// Mouse-button state as the handlers receive it: 1 left, 2 right, 4 middle, added up;
// shift state: 1 Shift, 2 Ctrl, 4 Alt.
int mouseButtonState(Qt::MouseButtons buttons);
int shiftState(Qt::KeyboardModifiers modifiers);

// An image control: draws its picture at its top-left corner and nothing else, so what
// lies beneath shows through where it has none. A skin's `Interface` is one.
class Image : public QWidget
{
    Q_OBJECT

public:
    explicit Image(QWidget* parent = nullptr);
    Image(QWidget* parent, const QRect& place, const QPixmap& picture = QPixmap());

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }

signals:
    void Click();
    void MouseMove(int button, int shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPixmap m_picture;
    bool m_pressed = false;
};

// An image control used as a button over the skin: no picture at first (the painted button
// shows through), a tool tip and the pointing-hand pointer. Disabled, the pointer does
// not see it: no click, no move, no tool tip; the pointer is that of what lies beneath.
class ImageButton : public Image
{
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent = nullptr);
    ImageButton(QWidget* parent, const QRect& place, const QString& toolTip = QString());
};

} // namespace ui
