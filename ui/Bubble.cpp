/*
 * Replaces the painting and horizontal placement of the toolkit's tool-tip windows through one
 * event filter installed on the application. AttachBubble installs the filter once, and either
 * takes over a tip already on screen or leaves the state Waiting. After that, each Show, Move or
 * Resize of a tip window goes through place, which sizes the tip with CalcBubbleSize and positions
 * it with bubbleX. Each Paint is drawn by paint instead of by the label, and both read the text
 * through splitBubbleMarker and bubbleLines, so size and drawing agree line for line.
 */
#include "ui/Bubble.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>

namespace ui
{

namespace
{

// Shared by AttachBubble, the filter and bubbleState; it moves from NotInstalled to Waiting or
// TakenOver and is never set back.
BubbleState g_state = BubbleState::NotInstalled;

// A tool-tip window of the toolkit: a label shown as a tool tip.
bool isTipWindow(const QObject* o)
{
    // The widget check comes before the static_cast, so only widgets are cast.
    if (!o->isWidgetType())
        return false;
    auto* w = static_cast<const QWidget*>(o);
    return w->windowType() == Qt::ToolTip && qobject_cast<const QLabel*>(w);
}

QStringList bubbleLines(const QString& text)
{
    // Text without CR LF gives one line, and empty text gives one empty line, so a tip is at least
    // one line tall.
    return text.split(QStringLiteral("\r\n"));
}

int lineFlags()
{
    // One line each: CR LF is the only break; tabs are expanded.
    return Qt::TextSingleLine | Qt::TextExpandTabs;
}

class BubbleFilter : public QObject
{
public:
    using QObject::QObject;

    void takeOver(QWidget* tip)
    {
        g_state = BubbleState::TakenOver;
        place(tip);
        tip->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            // m_placing skips the events that place's own setGeometry sends at once; place's early
            // return on an unchanged geometry ends any that arrive later.
            if (!m_placing && isTipWindow(watched)) {
                g_state = BubbleState::TakenOver;
                place(static_cast<QWidget*>(watched));
            }
            break;
        case QEvent::Paint:
            if (isTipWindow(watched)) {
                paint(static_cast<QLabel*>(watched));
                // Returning true stops the label's own painting, so only this drawing shows.
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Sized to the text, x centred on the pointer and kept on the screen; y as the toolkit
    // placed it.
    void place(QWidget* tip)
    {
        const QString text = splitBubbleMarker(static_cast<QLabel*>(tip)->text()).text;
        const QSize size = CalcBubbleSize(text, bubbleFont());
        const QScreen* screen = QGuiApplication::primaryScreen();
        // With no primary screen the width equals the tip's, so bubbleX always gives x 0.
        const int screenWidth = screen ? screen->geometry().width() : size.width();
        const QRect want(QPoint(bubbleX(QCursor::pos().x(), size.width(), screenWidth), tip->y()), size);
        if (tip->geometry() == want)
            return;
        m_placing = true;
        tip->setGeometry(want);
        m_placing = false;
    }

    void paint(QLabel* tip)
    {
        const BubbleText t = splitBubbleMarker(tip->text());
        QPainter p(tip);
        const QPalette& pal = tip->palette();
        const QRect r = tip->rect();
        p.fillRect(r, pal.color(QPalette::ToolTipBase));
        p.setPen(pal.color(QPalette::ToolTipText));
        p.drawRect(r.adjusted(0, 0, -1, -1)); // the border
        // The same two-pixel margin per side that CalcBubbleSize adds, so the lines fit the size
        // place gave.
        const int inset = kBubbleBorder + 1;
        const QRect area = r.adjusted(inset, inset, -inset, -inset);
        const QFont font = bubbleFont();
        p.setFont(font);
        const int lineHeight = QFontMetrics(font).height();
        int y = area.top();
        for (const QString& line : bubbleLines(t.text)) {
            p.drawText(QRect(area.left(), y, area.width(), lineHeight),
                       t.alignment | Qt::AlignTop | lineFlags(), line);
            y += lineHeight;
        }
    }

    bool m_placing = false;
};

QPointer<BubbleFilter> g_filter;

QWidget* findTipWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isTipWindow(w) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

bool AttachBubble()
{
    if (g_state != BubbleState::NotInstalled || !qApp)
        return false;
    // A tip already visible has had its Show event before the filter existed, so it is taken over
    // here.
    g_filter = new BubbleFilter(qApp);
    qApp->installEventFilter(g_filter);
    if (QWidget* tip = findTipWindow())
        g_filter->takeOver(tip);
    else
        g_state = BubbleState::Waiting;
    return true;
}

BubbleState bubbleState()
{
    return g_state;
}

QWidget* currentTipWindow()
{
    return findTipWindow();
}

BubbleText splitBubbleMarker(const QString& text)
{
    const QString head = text.left(3).toLower();
    if (head == QLatin1String("<c>"))
        return {text.mid(3), Qt::AlignHCenter};
    if (head == QLatin1String("<r>"))
        return {text.mid(3), Qt::AlignRight};
    return {text, Qt::AlignLeft};
}

QFont bubbleFont()
{
    // Read at every use: a change of the desktop's fonts shows in the next tip.
    return QApplication::font("QStatusBar");
}

QSize CalcBubbleSize(const QString& textWithoutMarker, const QFont& font)
{
    const QFontMetrics fm(font);
    const QStringList lines = bubbleLines(textWithoutMarker);
    int width = 0;
    for (const QString& line : lines)
        width = qMax(width, line.contains(QLatin1Char('\t')) ? fm.size(lineFlags(), line).width()
                                                             : fm.horizontalAdvance(line));
    const int height = int(lines.size()) * fm.height();
    const int extra = (kBubbleBorder + 1) * 2;
    // With kBubbleBorder 1, extra is 4: two lines of a 16-pixel font, 120 pixels wide, give 124 by
    // 36.
    return QSize(width + extra, height + extra);
}

int bubbleX(int pointerX, int width, int screenWidth)
{
    // Pointer 500, width 200, screen 1920 gives 400; pointer 50 gives -50, raised to 0; width 2000
    // gives 0, then -80.
    int x = pointerX - width / 2;
    if (x < 0)
        x = 0;
    // After the left edge: a tip wider than the screen ends at its right edge.
    if (x + width > screenWidth)
        x = screenWidth - width;
    return x;
}

} // namespace ui
