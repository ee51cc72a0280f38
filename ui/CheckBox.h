#pragma once
#include <QCheckBox>

namespace ui
{

// A check box whose value is 0 (unticked) or 1 (ticked). Click comes at every change of
// the value, by the user or by the program.
class CheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CheckBox(QWidget* parent = nullptr);
    CheckBox(QWidget* parent, const QRect& place, const QString& caption);

    int value() const { return isChecked() ? 1 : 0; }
    void setValue(int value) { setChecked(value != 0); }
    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    void setBackColor(const QColor& colour);
    void setForeColor(const QColor& colour);

signals:
    void Click();
};

} // namespace ui
