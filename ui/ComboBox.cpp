#include "ui/ComboBox.h"

#include "ui/Fonts.h"
#include "ui/Keys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui
{

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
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
