#pragma once
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace ui
{

// A text box, single-line or multi-line (with both scroll bars), read-only or disabled.
class TextBox : public QWidget
{
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr, bool multiLine = false);
    TextBox(QWidget* parent, const QRect& place, bool multiLine = false);

    // The text itself. A single-line box shows each control character in it (a Backspace
    // appended by a key handler, say) as a mark it draws itself: the character's letter in
    // caret notation (H for Backspace), inverted, over a blank that holds its place. No
    // character that can be typed looks like it, and an edit there changes that very
    // character. The text keeps the character.
    QString text() const;
    void setText(const QString& text);
    // What a single-line box's editor holds for `text`: one character for each, a blank of
    // its own for each control character.
    static QString shownText(const QString& text);
    // The user cannot type, but the program can still set the text.
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void setBorder(bool on);
    void setAlignment(Qt::Alignment alignment);
    void setForeColor(const QColor& colour);
    void setBackColor(const QColor& colour);
    void setBold(bool on);
    // Multi-line only: lines wrap at the box's width, and the horizontal scroll bar goes.
    void setWordWrap(bool on);
    // Puts the caret at the end, as after typing.
    void moveCaretToEnd();
    QWidget* editor() const;

signals:
    void Change();
    // A key that produces a character; setting it to 0 swallows the key.
    void KeyPress(int& keyAscii);
    void GotFocus();
    void LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editorTextChanged(const QString& shown);

    QLineEdit* m_line = nullptr;
    QString m_text;  // single-line: the text itself
    QString m_shown; // and what its editor holds
    bool m_setting = false;
    QPlainTextEdit* m_multi = nullptr;
};

} // namespace ui
