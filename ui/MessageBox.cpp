#include "ui/MessageBox.h"

#include "ui/Events.h"
#include "ui/Fonts.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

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

const QString Ellipsis = QStringLiteral("\u2026");

// A line cut in its middle to `chars` characters, the cut marked with an ellipsis.
QString cutMiddle(QStringView line, qsizetype chars)
{
    if (line.size() <= chars)
        return line.toString();
    const qsizetype head = chars / 2;
    return line.left(head).toString() + Ellipsis + line.right(chars - head).toString();
}

} // namespace

QString fitToScreen(const QString& text, const QFont& font, const QRect& screen)
{
    // A box wraps its text at half the screen at least (the label a little less), and grows
    // no wider than the screen allows it; the rest of its height goes to the title bar, the
    // margins and the buttons. Line counts are reckoned for the narrowest wrap, less a fifth
    // for the room that wrapping at words leaves, so the box comes out smaller than the
    // screen rather than larger.
    const QFontMetrics metrics(font);
    const int wrap = std::max(100, std::min(screen.width() / 2, 500) - 120) * 4 / 5;
    const int widest = std::max(wrap, (screen.width() <= 1024 ? screen.width() : screen.width() - 480) - 200);
    const int rows = std::max(3, (screen.height() - 200) / std::max(1, metrics.lineSpacing()));
    // Beyond this, a line fills the box at any width: the cheap cut first, so that measuring
    // costs what a screen holds and not what the text holds.
    const qsizetype chars = qsizetype(rows) * wrap / 2;
    const int mark = metrics.horizontalAdvance(Ellipsis);

    // A line as the box can hold it: no longer than a screenful, and no word wider than
    // the box, since a word cannot wrap.
    auto shape = [&](QStringView line) {
        QString shaped = cutMiddle(line, chars);
        if (metrics.horizontalAdvance(shaped) <= widest)
            return shaped;
        QStringList words = shaped.split(u' ');
        for (QString& word : words) {
            if (metrics.horizontalAdvance(word) > widest)
                word = metrics.elidedText(word, Qt::ElideMiddle, widest - mark);
        }
        return words.join(u' ');
    };
    auto rowsOf = [&](const QString& line) {
        return std::max(1, (metrics.horizontalAdvance(line) + wrap - 1) / wrap);
    };

    const QList<QStringView> lines = QStringView(text).split(u'\n');
    // Most texts fit whole, which is found measuring at most a screenful of lines.
    {
        QStringList shaped;
        bool changed = false;
        int used = 0;
        for (qsizetype i = 0; i < lines.size() && used <= rows; ++i) {
            shaped << shape(lines.at(i));
            changed = changed || shaped.last() != lines.at(i);
            used += rowsOf(shaped.last());
        }
        if (shaped.size() == lines.size() && used <= rows)
            return changed ? shaped.join(u'\n') : text;
    }

    // Half the rows for the head, half for the tail, one for the mark between them; a line
    // that does not fit its half is cut in its middle to what is left there.
    QStringList head, tail;
    auto take = [&](const QStringView line, int& left, QStringList& into) {
        QString shown = shape(line);
        const int needed = rowsOf(shown);
        if (needed > left) {
            shown = shape(metrics.elidedText(shown, Qt::ElideMiddle, left * wrap - mark));
            left = 0;
        } else {
            left -= needed;
        }
        into << shown;
    };
    int headLeft = (rows - 1) / 2, tailLeft = rows - 1 - headLeft;
    qsizetype first = 0, last = lines.size() - 1;
    while (headLeft > 0 && first <= last)
        take(lines.at(first++), headLeft, head);
    while (tailLeft > 0 && first <= last)
        take(lines.at(last--), tailLeft, tail);
    std::reverse(tail.begin(), tail.end());
    if (first <= last)
        head << Ellipsis;
    return (head + tail).join(u'\n');
}

MsgAnswer msgBox(const QString& text, int style, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? programTitle() : title;
    if (g_seam)
        return g_seam->answer(text, style, shownTitle);

    QWidget* parent = QApplication::activeWindow();
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QString shownText = screen ? fitToScreen(text, defaultFont(), screen->availableGeometry()) : text;
    QMessageBox box(iconOf(style), shownTitle, shownText, QMessageBox::NoButton, parent);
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
