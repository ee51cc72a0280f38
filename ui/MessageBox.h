#pragma once
#include <functional>
#include <QList>
#include <QString>

class QFont;
class QRect;

namespace ui
{

// Style flags of a message box: one button set plus one icon, plus optionally Foreground.
namespace mb
{
constexpr int Ok = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int Foreground = 0x10000; // brought in front of every other window
constexpr int ButtonsMask = 0x7;
constexpr int IconMask = 0x70;
} // namespace mb

enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The title every box of the program carries unless it names its own ("Norvane", ...).
void setProgramTitle(const QString& title);
QString programTitle();

// Shows a modal box and returns the button pressed; closing it otherwise answers Cancel
// (or the only button). An empty title means the program's title.
MsgAnswer msgBox(const QString& text, int style = mb::Ok, const QString& title = QString());

// The text as a box shows it on a screen of that size: a box never grows past the screen.
// A text that would is cut in its middle, lines or within a line, each cut marked with an
// ellipsis; one that fits comes back as it is.
QString fitToScreen(const QString& text, const QFont& font, const QRect& screen);

struct MessageBoxRecord {
    QString text;
    QString title; // as shown: the program's title when the caller gave none
    int style = 0;
    MsgAnswer answer = MsgAnswer::Ok;
};

// While one exists, boxes are not shown: each is recorded and answered from the queue of
// answers, or with its first button when the queue is empty. Tests use it so that no test
// ever waits on a box.
class MessageBoxSeam
{
public:
    MessageBoxSeam();
    ~MessageBoxSeam();
    MessageBoxSeam(const MessageBoxSeam&) = delete;
    MessageBoxSeam& operator=(const MessageBoxSeam&) = delete;

    void pushAnswer(MsgAnswer answer) { m_answers.append(answer); }
    // Runs while the box stands "open", before it is answered (events, nested waits...).
    void setOnShow(std::function<void(const MessageBoxRecord&)> onShow) { m_onShow = std::move(onShow); }
    const QList<MessageBoxRecord>& records() const { return m_records; }
    int count() const { return m_records.size(); }
    void clear() { m_records.clear(); }

    static MessageBoxSeam* current();
    MsgAnswer answer(const QString& text, int style, const QString& title);

private:
    QList<MsgAnswer> m_answers;
    QList<MessageBoxRecord> m_records;
    std::function<void(const MessageBoxRecord&)> m_onShow;
    MessageBoxSeam* m_previous = nullptr;
};

} // namespace ui
