#pragma once
#include <QFont>
#include <QSize>
#include <QString>

class QWidget;

// The multi-line tool tip. Once attached, every tool tip of the program is painted on
// several lines (broken at CR LF only) in the status-bar font, sized to its text and
// centred horizontally on the pointer, kept on the primary screen. A text starting with
// "<c>" or "<r>" (any case) is centred or right-aligned, without the marker.
//
// The toolkit makes a new tool-tip window for each tip after the last one closed, so the
// watch for new ones stays for the life of the program, and each one is taken over as it is
// made; the text, the timing and the vertical place stay the toolkit's.
namespace ui
{

enum class BubbleState {
    NotInstalled, // tips are the toolkit's ordinary ones
    Waiting,      // attached before any tip existed: the first one made is taken over
    TakenOver,    // a tip window has been taken over
};

// The one entry point. True when this call attached the tool tip; every later call does
// nothing and returns false.
bool AttachBubble();
BubbleState bubbleState();

// The tool-tip window now on screen, if any (for the tests and the pictures).
QWidget* currentTipWindow();

// The pieces, for the tests.
struct BubbleText {
    QString text;
    int alignment; // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight
};
BubbleText splitBubbleMarker(const QString& text);
QFont bubbleFont();
constexpr int kBubbleBorder = 1;
// Text size plus (border + 1) x 2 on each axis.
QSize CalcBubbleSize(const QString& textWithoutMarker, const QFont& font);
int bubbleX(int pointerX, int width, int screenWidth);

} // namespace ui
