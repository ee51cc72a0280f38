#include "ui/ComboBox.h"

#include "ui/Fonts.h"
#include "ui/Keys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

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
    // An entry put in the box shows from its first letter, not scrolled to its end.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { lineEdit()->setCursorPosition(0); });
    connect(model(), &QAbstractItemModel::rowsInserted, this, &ComboBox::fitEntries);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &ComboBox::fitEntries);
    connect(model(), &QAbstractItemModel::dataChanged, this, &ComboBox::fitEntries);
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
    // The editor keeps 2 pixels each side of its text, and one for its caret.
    return field.width() - 2 * 2 - 1;
}

void ComboBox::fitEntries()
{
    QString widest;
    const QFontMetricsF metrics(font());
    for (int i = 0; i < count(); ++i) {
        if (metrics.horizontalAdvance(itemText(i)) > metrics.horizontalAdvance(widest))
            widest = itemText(i);
    }
    // The box keeps its place in the window: an entry wider than its field gets a narrower
    // face of the window's font rather than losing letters. The open list is as wide as
    // its entries need.
    const QFont fitted = fittedFont(font(), widest, entryRoom());
    lineEdit()->setFont(fitted);
    if (!lineEdit()->hasFocus())
        lineEdit()->setCursorPosition(0);
}

void ComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    fitEntries();
}

void ComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitEntries();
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
