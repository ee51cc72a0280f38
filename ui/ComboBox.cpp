#include "ui/ComboBox.h"

#include "ui/Fonts.h"
#include "ui/Keys.h"

#include <QApplication>
#include <QBasicTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QStyleOptionComboBox>
#include <QTimerEvent>

namespace ui
{

namespace
{

// Room left of the text, where the caret stands before the first letter.
constexpr int CaretMargin = 2;

// The application's look, without the line edit's own caret: the combo's editor draws it.
class CaretlessStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return metric == PM_TextCursorWidth ? 0 : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* caretlessStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        // The look under any proxy the application's style is wrapped in.
        QStyle* look = QApplication::style();
        if (auto* proxy = qobject_cast<QProxyStyle*>(look))
            look = proxy->baseStyle();
        style = new CaretlessStyle(QStyleFactory::create(look->name()));
        style->setParent(qApp);
    }
    return style;
}

// The combo's editor. A line edit puts its caret on the origin of the letter after it,
// which covers a letter drawn from its origin ("A", "D"). Before the first letter the caret
// stands in a margin of its own, clear of the letter; elsewhere where a line edit puts it.
class Editor : public QLineEdit
{
public:
    explicit Editor(QWidget* parent) : QLineEdit(parent)
    {
        setStyle(caretlessStyle());
        setTextMargins(CaretMargin, 0, 0, 0);
        connect(this, &QLineEdit::cursorPositionChanged, this, &Editor::restartBlink);
        connect(this, &QLineEdit::textChanged, this, &Editor::restartBlink);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        if (!hasFocus() || !m_caretOn)
            return;
        QPainter p(this);
        p.fillRect(caretRect(), palette().color(QPalette::Text));
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        restartBlink();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        m_blink.stop();
        update();
    }

    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != m_blink.timerId()) {
            QLineEdit::timerEvent(event);
            return;
        }
        m_caretOn = !m_caretOn;
        update(caretRect());
    }

private:
    QRect caretRect() const
    {
        // The line edit's cursor rectangle lies round the letter's origin, its centre one
        // pixel left of it.
        const QRect r = cursorRect();
        int x = r.center().x() + 1;
        if (cursorPosition() == 0)
            x -= CaretMargin;
        const int width = qMax(1, QApplication::style()->pixelMetric(QStyle::PM_TextCursorWidth));
        return QRect(x, r.top(), width, r.height() - 1);
    }

    // The caret shows at once after a move or a change, then blinks.
    void restartBlink()
    {
        m_caretOn = true;
        const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
        if (hasFocus() && period > 0)
            m_blink.start(period, this);
        else
            m_blink.stop();
        update();
    }

    QBasicTimer m_blink;
    bool m_caretOn = true;
};

} // namespace

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setLineEdit(new Editor(this));
    setInsertPolicy(QComboBox::NoInsert);
    setFont(defaultFont());
    // Typed texts are kept as typed: no completion from the list.
    setCompleter(nullptr);
    // Keys sent to the editor itself come through its filter; the keyboard's keys come to the
    // combo, the focus widget, which hands them to the editor without filters.
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
    connect(this, &QComboBox::currentTextChanged, this, [this] { emit Change(); });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { emit Click(); });
    // An entry put in the box shows from its first letter, not scrolled to its end.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { lineEdit()->setCursorPosition(0); });
    connect(this, &QComboBox::editTextChanged, this, &ComboBox::fitText);
}

ComboBox::ComboBox(QWidget* parent, const QRect& place, const QStringList& items) : ComboBox(parent)
{
    setGeometry(place);
    addItems(items);
    setCurrentIndex(-1);
    setEditText(QString());
}

void ComboBox::setText(const QString& text)
{
    const int i = findText(text, Qt::MatchExactly);
    setCurrentIndex(i);
    setEditText(text);
    lineEdit()->setCursorPosition(0);
}

int ComboBox::entryRoom() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // The editor keeps 2 pixels each side of its text, the caret's margin, and one pixel
    // for the caret after the last letter.
    const QMargins margins = lineEdit()->textMargins();
    return field.width() - 2 * 2 - margins.left() - margins.right() - 1;
}

void ComboBox::fitText()
{
    // The box keeps its place in the window: a text wider than its field gets a narrower
    // face of the window's font rather than losing letters; every other text keeps the
    // window's face.
    const QFont fitted = fittedFont(font(), currentText(), entryRoom());
    if (lineEdit()->font() != fitted)
        lineEdit()->setFont(fitted);
}

void ComboBox::refit()
{
    fitText();
    if (!lineEdit()->hasFocus())
        lineEdit()->setCursorPosition(0);
}

void ComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    refit();
}

void ComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
}

int ComboBox::listIndex() const
{
    const int i = currentIndex();
    return i >= 0 && itemText(i) == currentText() ? i : -1;
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == lineEdit() || watched == this) && event->type() == QEvent::KeyRelease)
        m_editorKey = nullptr;
    if ((watched == lineEdit() || watched == this) && event->type() == QEvent::KeyPress &&
        !controlKeyMarks().contains(event)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == this && event == m_editorKey) {
            m_editorKey = nullptr;
            return QComboBox::eventFilter(watched, event);
        }
        if (watched == lineEdit())
            m_editorKey = event;
        if (runControlKeyPress(this, lineEdit(), key, [this](int& keyAscii) { emit KeyPress(keyAscii); }))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace ui
