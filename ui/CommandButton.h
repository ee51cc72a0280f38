#pragma once
#include <QPushButton>

namespace ui
{

// A push button with the pointing-hand pointer and a Click event. Its caption keeps the
// button's font and a margin from its edges: one that does not fit on one line goes on two.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CommandButton(QWidget* parent = nullptr);
    CommandButton(QWidget* parent, const QRect& place, const QString& caption);

    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }

    // Where the caption is laid out, inside the button.
    QRect captionRect() const;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
