#pragma once
#include <QImage>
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
    // Hide QLabel's: a label sized to its text refits whichever way its text changes.
    void setText(const QString& text);
    void clear();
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
    // A one-line plain caption wider than the label is painted in a narrower face of the label's
    // font, then a smaller one, so that it shows whole; the label keeps its place and size.
    void setShrinkToFit(bool on);
    // The font the caption is painted in.
    QFont paintedFont() const;

signals:
    void Click();
    void MouseMove(int button, int shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the drawn caption depends on: while it holds, the cached drawing is shown again.
    struct TextKey {
        QString text;
        QSize size;
        QFont font;
        qint64 palette = 0;
        int colourGroup = 0;
        bool enabled = true;
        int flags = 0;
        qreal ratio = 1;
        int dpi = 0;
        const void* style = nullptr;
        bool operator==(const TextKey&) const = default;
    };

    bool m_autoSize = false;
    bool m_shrinkToFit = false;
    TextKey m_textKey;
    QImage m_textImage;
    void fitText();
    bool canCacheText() const;
    int textFlags() const;
};

} // namespace ui
