#pragma once
#include <QTimer>
#include <QWidget>

namespace ui
{

// A spin button: two arrows, a value, a step and limits. An arrow press moves the value by
// one step toward its arrow, kept within the limits, then comes the arrow's event (SpinUp or
// SpinDown), after Change when the value changed. A value set by the program is kept as
// given, even outside the limits; an arrow then only moves it back toward them.
class SpinButton : public QWidget
{
    Q_OBJECT

public:
    explicit SpinButton(QWidget* parent = nullptr);
    SpinButton(QWidget* parent, const QRect& place, int min, int max, int step, int startValue);

    int value() const { return m_value; }
    void setValue(int value);
    int min() const { return m_min; }
    int max() const { return m_max; }
    int smallChange() const { return m_step; }
    void setBackColor(const QColor& colour);

    // What a press on the upper (raising) or lower (lowering) arrow does.
    void spinUp();
    void spinDown();

signals:
    void Change();
    void SpinUp();
    void SpinDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void repeat();

    int m_value = 0;
    int m_min = 0;
    int m_max = 100;
    int m_step = 1;
    int m_pressed = 0; // +1 upper arrow held, -1 lower, 0 none
    QColor m_back{192, 192, 192};
    QTimer m_repeat;
};

} // namespace ui
