#include "ui/MessageBox.h"

#include "ui/Events.h"
#include "ui/Fonts.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace ui
{

namespace
{

QString& titleStore()
{
    static QString title;
    return title;
}

MessageBoxSeam* g_seam = nullptr;

// The buttons in order, with their answers; the first is the default one.
QList<std::pair<MsgAnswer, QString>> buttonsOf(int style)
{
    using A = MsgAnswer;
    switch (style & mb::ButtonsMask) {
    case mb::OkCancel:
        return {{A::Ok, QStringLiteral("OK")}, {A::Cancel, QStringLiteral("Annuler")}};
    case mb::AbortRetryIgnore:
        return {{A::Abort, QStringLiteral("&Abandonner")},
                {A::Retry, QStringLiteral("&Recommencer")},
                {A::Ignore, QStringLiteral("&Ignorer")}};
    case mb::YesNoCancel:
        return {{A::Yes, QStringLiteral("&Oui")},
                {A::No, QStringLiteral("&Non")},
                {A::Cancel, QStringLiteral("Annuler")}};
    case mb::YesNo:
        return {{A::Yes, QStringLiteral("&Oui")}, {A::No, QStringLiteral("&Non")}};
    case mb::RetryCancel:
        return {{A::Retry, QStringLiteral("&Recommencer")}, {A::Cancel, QStringLiteral("Annuler")}};
    default:
        return {{A::Ok, QStringLiteral("OK")}};
    }
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & mb::IconMask) {
    case mb::Critical:
        return QMessageBox::Critical;
    case mb::Question:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// What closing the box without a button answers: Cancel where there is one, else the
// only button; a Yes/No or Abort/Retry/Ignore box cannot be closed that way.
std::optional<MsgAnswer> escapeAnswer(int style)
{
    switch (style & mb::ButtonsMask) {
    case mb::Ok:
        return MsgAnswer::Ok;
    case mb::OkCancel:
    case mb::YesNoCancel:
    case mb::RetryCancel:
        return MsgAnswer::Cancel;
    default:
        return std::nullopt;
    }
}

} // namespace

void setProgramTitle(const QString& title)
{
    titleStore() = title;
}

QString programTitle()
{
    return titleStore();
}

MessageBoxSeam::MessageBoxSeam() : m_previous(g_seam)
{
    g_seam = this;
}

MessageBoxSeam::~MessageBoxSeam()
{
    g_seam = m_previous;
}

MessageBoxSeam* MessageBoxSeam::current()
{
    return g_seam;
}

MsgAnswer MessageBoxSeam::answer(const QString& text, int style, const QString& title)
{
    MessageBoxRecord record{text, title, style, buttonsOf(style).first().first};
    if (!m_answers.isEmpty())
        record.answer = m_answers.takeFirst();
    if (m_onShow) {
        NestedLoopGuard guard; // the box would be a nested loop of its own
        m_onShow(record);
    }
    m_records.append(record);
    return record.answer;
}

namespace
{

// How wide a window must be for its title bar to show `title` whole.
int titleBarWidth(const QString& title)
{
    // Window managers draw titles in a bold face of about the application's size, with the
    // icon at one end and up to three buttons at the other, each about as wide as the bar
    // is high; the rest is padding.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(title) + 4 * bar + 24;
}

// The box sizes itself to its text; a short text must not leave the title cut in the title
// bar.
void keepTitleWhole(QMessageBox& box, const QString& title)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = titleBarWidth(title) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  qMax(1, grid->columnCount()));
}

} // namespace

MsgAnswer msgBox(const QString& text, int style, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? programTitle() : title;
    if (g_seam)
        return g_seam->answer(text, style, shownTitle);

    QMessageBox box(iconOf(style), shownTitle, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setFont(defaultFont());
    box.setTextFormat(Qt::PlainText);
    QHash<QAbstractButton*, MsgAnswer> answers;
    const auto buttons = buttonsOf(style);
    for (const auto& [answer, caption] : buttons) {
        QPushButton* b = box.addButton(caption, QMessageBox::ActionRole);
        answers.insert(b, answer);
        if (answer == buttons.first().first)
            box.setDefaultButton(b);
        if (escapeAnswer(style) == answer)
            box.setEscapeButton(b);
    }
    keepTitleWhole(box, shownTitle);
    // A box asked to the foreground, or one that would open behind a window of ours kept
    // above the others, stays on top itself.
    bool onTop = (style & mb::Foreground) != 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        onTop = onTop || (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    if (onTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowModality(Qt::ApplicationModal);
    {
        NestedLoopGuard guard;
        box.show();
        detail::bringToFront(&box);
        box.exec();
    }
    const auto it = answers.constFind(box.clickedButton());
    if (it != answers.constEnd())
        return *it;
    return escapeAnswer(style).value_or(buttons.first().first);
}

} // namespace ui
