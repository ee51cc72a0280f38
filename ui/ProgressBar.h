#pragma once
#include <QWidget>

namespace ui
{

// A progress bar: a value between 0 and a maximum, drawn as a filled share.
class ProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);
    ProgressBar(QWidget* parent, const QRect& place);

    int max() const { return m_max; }
    void setMax(int max);
    int value() const { return m_value; }
    // Kept within 0..max.
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_max = 100;
    int m_value = 0;
    const QColor m_fill{0, 104, 196};
};

} // namespace ui
