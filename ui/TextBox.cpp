#include "ui/TextBox.h"

#include "ui/Fonts.h"
#include "ui/Keys.h"
#include "ui/Skin.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ui
{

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
        m_line = new QLineEdit(this);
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

QString TextBox::shownText(const QString& text) const
{
    // One mark per character, so places in the shown text are places in the text.
    const QFontMetrics metrics(font());
    auto mark = [&metrics](char32_t picture) {
        return metrics.inFontUcs4(picture) ? QChar(picture) : QChar(0xb7);
    };
    QString shown = text;
    for (QChar& c : shown) {
        if (c.unicode() < 0x20)
            c = mark(0x2400 + c.unicode());
        else if (c.unicode() == 0x7f)
            c = mark(0x2421);
    }
    return shown;
}

void TextBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Another font may draw other marks.
    if (event->type() == QEvent::FontChange && m_line && m_line->text() != shownText(m_text)) {
        const int caret = m_line->cursorPosition();
        m_setting = true;
        m_line->setText(shownText(m_text));
        m_setting = false;
        m_line->setCursorPosition(caret);
    }
}

void TextBox::editorTextChanged(const QString& shown)
{
    if (!m_setting) {
        // The user edited what is shown: the same edit goes into the text, the characters
        // before and after the edited span keeping what they stand for.
        const qsizetype oldLength = m_shown.size();
        const qsizetype newLength = shown.size();
        qsizetype head = 0;
        while (head < oldLength && head < newLength && m_shown.at(head) == shown.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < oldLength - head && tail < newLength - head &&
               m_shown.at(oldLength - 1 - tail) == shown.at(newLength - 1 - tail))
            ++tail;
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
        else if (changed)
            emit Change(); // only what a picture stands for changed: the editor sees no change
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
