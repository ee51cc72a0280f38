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
    // A caption longer than the box is wide goes on over more lines, in the same font,
    // beside the box (which then answers clicks over its whole place).
    void setWordWrap(bool on);
    bool wordWrap() const { return m_wordWrap; }
    // The height the caption takes at a given width of the whole control, wrapped.
    static int wrappedHeight(const QWidget* like, const QFont& font, const QString& caption, int width);
    // Where the caption starts, after the box and its spacing.
    static int captionOffset(const QWidget* like);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    QSize sizeHint() const override;

private:
    bool m_wordWrap = false;
};

} // namespace ui
