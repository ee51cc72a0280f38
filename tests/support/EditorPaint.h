#pragma once
// What a line edit paints, as the person sees it: the dark ink of its text, and its caret as
// the pixels that change when it takes the focus, the caret held steady. Header only, for the
// tests that draw widgets.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QTest>

namespace testsupport
{

struct EditorPaint {
    QRect text;  // in the editor's coordinates
    QRect caret; // empty when none is painted
};

inline QRect darkPixels(const QImage& picture)
{
    QRect ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The editor's window must be shown; it is made the active one.
inline EditorPaint editorPaint(QLineEdit* editor)
{
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    editor->clearFocus();
    const QImage without = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    editor->window()->activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
    const bool focused = QTest::qWaitFor([editor] { return editor->hasFocus(); }, 2000);
    const QImage with = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    editor->clearFocus();
    QApplication::setCursorFlashTime(flash);
    EditorPaint paint;
    paint.text = darkPixels(without);
    for (int y = 0; focused && y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y))
                paint.caret |= QRect(x, y, 1, 1);
        }
    }
    return paint;
}

} // namespace testsupport
