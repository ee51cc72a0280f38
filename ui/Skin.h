#pragma once
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <vector>

class QWidget;

namespace ui
{

class ImageButton;

// The programs' colours, one style for every window.
namespace skin
{
inline const QColor Body{236, 236, 236};
inline const QColor Band{0, 78, 153};
inline const QColor BandLight{0, 104, 196};
inline const QColor Outline{0, 62, 122};
inline const QColor FieldBorder{168, 182, 202};
inline const QColor Glyph{0, 78, 153};
inline const QColor GlyphHot{176, 84, 0};
inline const QColor Caption{40, 40, 40};
inline const QColor CheckBack{228, 234, 242};
// Text of a disabled control: grey, dark enough to read on the light fields.
inline const QColor DisabledText{109, 109, 109};
// The disabled look of text drawn in `ink`: the disabled grey, or a lighter one where the
// ink is already close to that grey, so that a disabled caption never looks enabled.
QColor disabledInk(const QColor& ink);
} // namespace skin

// Pictures drawn on painted buttons, by code.
enum class Glyph {
    None,
    Logo,
    Download,
    Upload,
    Network,
    Reset,
    Quit,
    Play,
    Stop,
    Globe,
    Update,
    Copy,
    Close,
    Ok,
    Proxy,
    Refresh,
    Info,
    Warning,
    Options,
    News,
    Check
};

struct SkinButton {
    QString name;    // the image control that lies over it
    QRect rect;      // in client pixels
    QString caption; // may be empty
    Glyph glyph = Glyph::None;
};

// A painted field: a white (or coloured) sunken panel where a control or a value sits.
struct SkinField {
    QRect rect;
    QColor fill = Qt::white;
    QString heading; // small bold text painted just above the field, if any
};

// A text painted into the skin itself (static headings, the splash banner's name).
struct SkinText {
    QRect rect;
    QString text;
    QColor colour = skin::Caption;
    int align = Qt::AlignCenter;
    qreal pointSize = 8.25;
    bool bold = false;
};

// A window's own table: everything its background picture shows.
struct SkinLayout {
    QString key; // cache key, unique per window ("kestrim/FrmDownload"); empty: no cache
    QSize size;
    int band = 18; // height of the title band across the top; 0: none
    QString title; // painted in the band; most windows put a label there instead
    QColor body = skin::Body;
    QColor bandColour = skin::Band;
    bool outline = true; // a one-pixel frame, for borderless windows
    std::vector<SkinField> fields;
    std::vector<SkinButton> buttons;
    std::vector<SkinText> texts;
};

// Normal (element 0) and highlighted (element 1) pictures of one button.
struct PictureArray {
    QPixmap pictures[2];
    const QPixmap& operator[](int index) const { return pictures[index == 1 ? 1 : 0]; }
    QPixmap& operator[](int index) { return pictures[index == 1 ? 1 : 0]; }
};

// The window's background picture; painted once per key and cached.
QPixmap skinPicture(const SkinLayout& look);
// A button's two pictures, the size of the button; cached like the skin.
PictureArray buttonPictures(const SkinLayout& look, const QString& name);
PictureArray buttonPictures(const SkinLayout& look, int index);
// The image control that lies over the painted button `name` (named after it).
ImageButton* buttonOver(QWidget* parent, const SkinLayout& look, const QString& name,
                        const QString& toolTip = QString());

// Painting helpers, also for pictures that are not skins (the splash boxes, the rating).
void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour);
void paintButton(QPainter& painter, const SkinButton& button, bool highlighted);
void paintField(QPainter& painter, const SkinField& field);

} // namespace ui
