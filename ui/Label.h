#pragma once
#include <QLabel>

namespace ui
{

// A label: caption, alignment, colours, transparent or opaque background. Captions are
// plain text and wrap at the label's width.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(QWidget* parent = nullptr);
    Label(QWidget* parent, const QRect& place, const QString& caption = QString());

    QString caption() const { return text(); }
    void setCaption(const QString& caption);
    void setForeColor(const QColor& colour);
    QColor foreColor() const;
    // An opaque background in this colour; setTransparent(true) drops it again.
    void setBackColor(const QColor& colour);
    void setTransparent(bool on);
    bool isTransparent() const { return !autoFillBackground(); }
    void setBold(bool on);
    void setPointSize(qreal size);
    // Resizes the label to its caption at each change, as "sized to its text" labels do.
    void setAutoSize(bool on);

signals:
    void Click();
    void MouseMove(int button, int shift, int x, int y);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_autoSize = false;
    void fitText();
};

} // namespace ui
