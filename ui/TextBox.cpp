#include "ui/TextBox.h"

#include "ui/Fonts.h"
#include "ui/Keys.h"
#include "ui/Skin.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ui
{

namespace
{

// What the editor holds in place of a control character: a blank a letter wide, so that
// nothing of it shows beside the mark drawn over it.
constexpr QChar kMarkPlace(0x2003);

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// The letter that names the character in caret notation: H for Backspace, [ for Escape.
QChar letterOf(QChar c)
{
    return QChar(c.unicode() ^ 0x40);
}

// A single-line box's editor. Over the place of each control character of the text it
// draws the mark: a cell in the text's colour with the character's letter in the field's
// colour (the selection's colours, swapped, where it is selected). The fonts at hand may
// lack the control pictures, so the box draws a letter of its own font.
class MarkedLine final : public QLineEdit
{
public:
    MarkedLine(QWidget* parent, const QString& text) : QLineEdit(parent), m_text(text) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        const QString shown = text();
        if (shown.size() != m_text.size() || std::none_of(m_text.cbegin(), m_text.cend(), isControl))
            return;
        // The editor lays its line out the same way; the caret tells where it put it.
        QTextLayout layout(shown, font());
        QTextOption option;
        option.setTextDirection(layoutDirection());
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QRect caret = cursorRect(); // reaches 5 pixels left of the caret's line
        const qreal origin = caret.x() + 5 - qRound(line.cursorToX(cursorPosition()));
        const int selStart = selectionStart();
        const int selEnd = selStart < 0 ? -1 : selStart + int(selectedText().size());

        QPainter p(this);
        QFont small = font();
        small.setBold(false);
        small.setPixelSize(qMax(6, caret.height() * 2 / 3));
        p.setFont(small);
        const QPalette& pal = palette();
        for (int i = 0; i < m_text.size(); ++i) {
            if (!isControl(m_text.at(i)))
                continue;
            const qreal a = origin + line.cursorToX(i);
            const qreal b = origin + line.cursorToX(i + 1);
            // One pixel apart from its neighbours, and from a caret beside it.
            const QRect cell(QPoint(qRound(qMin(a, b)) + 1, caret.top()),
                             QPoint(qRound(qMax(a, b)) - 1, caret.bottom() - 1));
            const bool selected = i >= selStart && i < selEnd;
            p.fillRect(cell, pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
            p.setPen(pal.color(selected ? QPalette::Highlight : QPalette::Base));
            p.drawText(cell, Qt::AlignCenter, QString(letterOf(m_text.at(i))));
        }
    }

private:
    const QString& m_text;
};

} // namespace

TextBox::TextBox(QWidget* parent, bool multiLine) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (multiLine) {
        m_multi = new QPlainTextEdit(this);
        m_multi->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_multi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        layout->addWidget(m_multi);
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { emit Change(); });
    } else {
        m_line = new MarkedLine(this, m_text);
        layout->addWidget(m_line);
        connect(m_line, &QLineEdit::textChanged, this, &TextBox::editorTextChanged);
    }
    editor()->installEventFilter(this);
    setFocusProxy(editor());
    setFont(defaultFont());
    // The style's own disabled text is too pale to read on the light fields.
    QPalette p = editor()->palette();
    p.setColor(QPalette::Disabled, QPalette::Text, skin::DisabledText);
    editor()->setPalette(p);
}

TextBox::TextBox(QWidget* parent, const QRect& place, bool multiLine) : TextBox(parent, multiLine)
{
    setGeometry(place);
}

QWidget* TextBox::editor() const
{
    return m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_multi);
}

QString TextBox::text() const
{
    return m_line ? m_text : m_multi->toPlainText();
}

QString TextBox::shownText(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown) {
        if (isControl(c))
            c = kMarkPlace;
    }
    return shown;
}

void TextBox::editorTextChanged(const QString& shown)
{
    if (!m_setting) {
        // The user edited what is shown: the same edit goes into the text, the characters
        // before and after the edited span keeping what they stand for. Typing, pasting and
        // erasing leave the caret at the end of the edited span; where equal characters
        // stand side by side, that says which of them the edit took.
        const qsizetype oldLength = m_shown.size();
        const qsizetype newLength = shown.size();
        qsizetype head = 0;
        while (head < oldLength && head < newLength && m_shown.at(head) == shown.at(head))
            ++head;
        qsizetype tail = 0;
        const qsizetype afterCaret = newLength - m_line->cursorPosition();
        if (afterCaret >= 0 && afterCaret <= oldLength &&
            QStringView(shown).right(afterCaret) == QStringView(m_shown).right(afterCaret)) {
            tail = afterCaret;
            head = qMin(head, qMin(newLength, oldLength) - tail);
        } else {
            while (tail < oldLength - head && tail < newLength - head &&
                   m_shown.at(oldLength - 1 - tail) == shown.at(newLength - 1 - tail))
                ++tail;
        }
        m_text = m_text.left(head) + shown.mid(head, newLength - head - tail) + m_text.right(tail);
    }
    m_shown = shown;
    emit Change();
}

void TextBox::setText(const QString& text)
{
    if (m_line) {
        const bool changed = m_text != text;
        m_text = text;
        m_setting = true;
        const QString shown = shownText(text);
        if (m_line->text() != shown)
            m_line->setText(shown);
        else if (changed) {
            // Only what a mark stands for changed: the editor sees no change.
            m_line->update();
            emit Change();
        }
        m_setting = false;
        m_line->setCursorPosition(0);
    } else {
        m_multi->setPlainText(text);
    }
}

void TextBox::setReadOnly(bool on)
{
    if (m_line)
        m_line->setReadOnly(on);
    else
        m_multi->setReadOnly(on);
}

bool TextBox::isReadOnly() const
{
    return m_line ? m_line->isReadOnly() : m_multi->isReadOnly();
}

void TextBox::setBorder(bool on)
{
    if (m_line)
        m_line->setFrame(on);
    else
        m_multi->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TextBox::setAlignment(Qt::Alignment alignment)
{
    if (m_line)
        m_line->setAlignment(alignment);
}

void TextBox::setForeColor(const QColor& colour)
{
    QPalette p = editor()->palette();
    p.setColor(QPalette::Text, colour);
    // The style's own disabled text is too pale to read on the light fields.
    p.setColor(QPalette::Disabled, QPalette::Text, skin::disabledInk(colour));
    editor()->setPalette(p);
}

void TextBox::setBackColor(const QColor& colour)
{
    QPalette p = editor()->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Disabled, QPalette::Base, colour);
    editor()->setPalette(p);
}

void TextBox::setBold(bool on)
{
    QFont f = font();
    f.setBold(on);
    setFont(f);
}

void TextBox::setWordWrap(bool on)
{
    if (!m_multi)
        return;
    m_multi->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_multi->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TextBox::moveCaretToEnd()
{
    if (m_line)
        m_line->end(false);
    else
        m_multi->moveCursor(QTextCursor::End);
}

bool TextBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!controlKeyMarks().contains(event) &&
                runControlKeyPress(this, editor(), static_cast<QKeyEvent*>(event),
                                   [this](int& keyAscii) { emit KeyPress(keyAscii); }))
                return true;
            break;
        case QEvent::FocusIn:
            emit GotFocus();
            break;
        case QEvent::FocusOut:
            emit LostFocus();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
