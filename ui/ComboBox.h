#pragma once
#include <QComboBox>

namespace ui
{

// A combo box whose text can also be typed: the text is any text, in the list or not.
// Its text shows whole, from its first letter, in the box's font where it fits.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);
    ComboBox(QWidget* parent, const QRect& place, const QStringList& items = {});

    QString text() const { return currentText(); }
    // Shows the text as typed; selects the matching list entry when there is one.
    void setText(const QString& text);
    int listCount() const { return count(); }
    int listIndex() const;

signals:
    // The text changed, by typing or by a choice in the list.
    void Change();
    // A choice in the list.
    void Click();
    void KeyPress(int& keyAscii);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Width the editor has for a text, in pixels.
    int entryRoom() const;
    // The text shows whole in the editor: in a narrower face only when it must.
    void fitText();
    // Fits the text again for a new room or font, from its first letter unless being typed in.
    void refit();

    // A key the editor left to its parent comes to the combo next, before its release: it
    // was handled already.
    const QEvent* m_editorKey = nullptr;
};

} // namespace ui
