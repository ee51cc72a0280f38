#include "ui/TextBox.h"

#include "ui/Fonts.h"
#include "ui/Keys.h"
#include "ui/Skin.h"

#include <QFocusEvent>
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
        connect(m_line, &QLineEdit::textChanged, this, [this] { emit Change(); });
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
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void TextBox::setText(const QString& text)
{
    if (m_line) {
        m_line->setText(text);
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
