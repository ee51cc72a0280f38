#pragma once
#include <QPushButton>

namespace ui
{

// A push button with the pointing-hand pointer and a Click event.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CommandButton(QWidget* parent = nullptr);
    CommandButton(QWidget* parent, const QRect& place, const QString& caption);

    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }

signals:
    void Click();
};

} // namespace ui
