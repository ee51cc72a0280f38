/*
 * Paints window skins and their buttons with QPainter, and keeps the results in one picture cache
 * shared by the process. skinPicture paints a whole background from a SkinLayout: the body wash,
 * an optional title band, the fields, the fixed texts, the buttons in their normal look and an
 * outline. buttonPictures cuts each button's area out of the skin painted without buttons, then
 * paints the button over it twice, normal and highlighted, so each picture matches the background
 * around it. Pictures are keyed by the layout's key plus what they show; a layout with an empty
 * key is painted anew on each call.
 */
#include "ui/Skin.h"

#include "ui/Fonts.h"
#include "ui/Image.h"

#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ui
{

namespace
{

// One hash for the whole process, created on first use. Nothing here removes entries, so a key
// must keep naming the same look; a layout changed under an old key still gets the old pictures.
QHash<QString, QPixmap>& cache()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

QPen glyphPen(const QColor& colour, qreal width)
{
    // Glyph strokes use round caps and joins, so line ends and corners come out rounded rather
    // than square.
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A circular arrow around the centre, from `start` degrees sweeping `span`, head at the end.
void circularArrow(QPainter& p, const QRectF& b, qreal start, qreal span, const QColor& c, qreal w)
{
    // The ring is inset 18% on each side, leaving 64% of the box. A 20-pixel box gives a ring 12.8
    // pixels wide.
    const QRectF ring =
        b.adjusted(b.width() * 0.18, b.height() * 0.18, -b.width() * 0.18, -b.height() * 0.18);
    p.setPen(glyphPen(c, w));
    p.setBrush(Qt::NoBrush);
    // QPainter arcs take sixteenths of a degree, counted counter-clockwise from three o'clock, so
    // a start of 110 degrees becomes 1760.
    p.drawArc(ring, qRound(start * 16), qRound(span * 16));
    const qreal end = qDegreesToRadians(start + span);
    const QPointF centre = ring.center();
    const qreal r = ring.width() / 2;
    // Screen y grows downward, so the sine is subtracted; this puts the tip exactly where drawArc
    // ended.
    const QPointF tip(centre.x() + r * qCos(end), centre.y() - r * qSin(end));
    // The head points along the direction of travel.
    const qreal dir = end + (span > 0 ? M_PI / 2 : -M_PI / 2);
    // A positive span runs counter-clockwise, and its tangent is the end angle plus 90 degrees; a
    // negative span uses minus 90. The y is negated for the same screen reason as the tip.
    const QPointF along(qCos(dir), -qSin(dir));
    const QPointF across(-along.y(), along.x());
    // The head reaches 20% of the box width ahead of the tip and 16% to each side. A 20-pixel box
    // gives 4 pixels ahead and 3.2 each way.
    const qreal h = b.width() * 0.2;
    QPainterPath head;
    head.moveTo(tip + along * h);
    head.lineTo(tip + across * h * 0.8);
    head.lineTo(tip - across * h * 0.8);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
}

void arrow(QPainter& p, const QRectF& b, bool down, const QColor& c)
{
    const qreal x = b.center().x();
    const qreal w = b.width();
    QPainterPath path;
    // Both directions share a shaft 22% of the width wide and a head 56% wide. The down arrow's
    // point and the up arrow's base sit at 72% of the height, inside the tray drawn from 70% to
    // 90%.
    if (down) {
        path.moveTo(x - w * 0.11, b.top() + b.height() * 0.08);
        path.lineTo(x + w * 0.11, b.top() + b.height() * 0.08);
        path.lineTo(x + w * 0.11, b.top() + b.height() * 0.42);
        path.lineTo(x + w * 0.28, b.top() + b.height() * 0.42);
        path.lineTo(x, b.top() + b.height() * 0.72);
        path.lineTo(x - w * 0.28, b.top() + b.height() * 0.42);
        path.lineTo(x - w * 0.11, b.top() + b.height() * 0.42);
    } else {
        path.moveTo(x - w * 0.11, b.top() + b.height() * 0.72);
        path.lineTo(x + w * 0.11, b.top() + b.height() * 0.72);
        path.lineTo(x + w * 0.11, b.top() + b.height() * 0.38);
        path.lineTo(x + w * 0.28, b.top() + b.height() * 0.38);
        path.lineTo(x, b.top() + b.height() * 0.08);
        path.lineTo(x - w * 0.28, b.top() + b.height() * 0.38);
        path.lineTo(x - w * 0.11, b.top() + b.height() * 0.38);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
    // The tray it goes into or comes out of.
    p.setPen(glyphPen(c, qMax<qreal>(1.5, w * 0.08)));
    p.setBrush(Qt::NoBrush);
    QPainterPath tray;
    tray.moveTo(b.left() + w * 0.12, b.top() + b.height() * 0.70);
    tray.lineTo(b.left() + w * 0.12, b.top() + b.height() * 0.90);
    tray.lineTo(b.right() - w * 0.12, b.top() + b.height() * 0.90);
    tray.lineTo(b.right() - w * 0.12, b.top() + b.height() * 0.70);
    p.drawPath(tray);
}

QString cacheKey(const SkinLayout& look, const QString& what)
{
    // An empty layout key gives an empty cache key, which makes cached() paint without storing.
    // Any other key is the layout key, a slash, then the part, for example "win/skin".
    return look.key.isEmpty() ? QString() : look.key + u'/' + what;
}

// The picture kept under `key`, painted the first time it is asked for; nothing is kept without a key.
template <typename Paint> QPixmap cached(const QString& key, Paint paint)
{
    if (key.isEmpty())
        return paint();
    const auto it = cache().constFind(key);
    if (it != cache().constEnd())
        return *it;
    // The lookup result is not used after paint(). This matters because paint() may itself insert
    // into the same hash: a button picture first caches the bare skin.
    QPixmap pm = paint();
    cache().insert(key, pm);
    return pm;
}

// Pictures are painted at the screen's pixel density, so skins stay sharp on dense screens.
qreal pixelRatio()
{
    // qApp is null before an application object exists, and pictures then use a ratio of 1.
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

QPixmap paintSkin(const SkinLayout& look, bool withButtons = true)
{
    const qreal dpr = pixelRatio();
    // The pixmap holds size times ratio device pixels, but with its ratio set it is painted in
    // layout pixels. A 300x200 skin at ratio 2 holds 600x400 pixels, while every coordinate below
    // stays within 300x200.
    QPixmap pm(look.size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(look.body);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = look.size.width();
    const int h = look.size.height();

    // A soft light wash under the band gives the body some depth.
    QLinearGradient wash(0, look.band, 0, h);
    wash.setColorAt(0, look.body.lighter(104));
    wash.setColorAt(1, look.body.darker(103));
    // The wash runs from 4% lighter at the band's lower edge to 3% darker at the bottom. With a
    // band of 18 and a height of 200, it fills rows 18 to 199.
    p.fillRect(QRect(0, look.band, w, h - look.band), wash);

    // A band of 0 skips the band gradient, its two edge lines and the title.
    if (look.band > 0) {
        QLinearGradient band(0, 0, 0, look.band);
        band.setColorAt(0, look.bandColour.lighter(125));
        band.setColorAt(1, look.bandColour);
        p.fillRect(QRect(0, 0, w, look.band), band);
        // A dark line and then a translucent white line follow just below the band. Both lie over
        // the wash, on rows 18 and 19 for a band of 18.
        p.fillRect(QRect(0, look.band, w, 1), look.bandColour.darker(130));
        p.fillRect(QRect(0, look.band + 1, w, 1), QColor(255, 255, 255, 150));
        if (!look.title.isEmpty()) {
            p.setPen(Qt::white);
            p.setFont(defaultFont(8.25, true));
            p.drawText(QRect(0, 0, w, look.band), Qt::AlignCenter, look.title);
        }
    }
    // The order decides what covers what: fields first, then the fixed texts, then the buttons,
    // and the outline last on top.
    for (const SkinField& f : look.fields)
        paintField(p, f);
    for (const SkinText& t : look.texts) {
        p.setPen(t.colour);
        p.setFont(defaultFont(t.pointSize, t.bold));
        // Every fixed text wraps inside its rect, whatever alignment it asks for.
        p.drawText(t.rect, t.align | Qt::TextWordWrap, t.text);
    }
    if (withButtons) {
        for (const SkinButton& b : look.buttons)
            paintButton(p, b, false);
    }
    if (look.outline) {
        // With antialiasing off and a width of w-1 by h-1, the one-pixel frame lands on the
        // outermost row and column instead of one past them.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(skin::Outline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(0, 0, w - 1, h - 1));
    }
    return pm;
}

} // namespace

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& b, const QColor& c)
{
    // save and restore around the whole switch give the caller back the pen, brush, font and hints
    // it had set.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = b.width();
    // Strokes are 10% of the width, at least 1.5 pixels: a 24-pixel box gives 2.4 and a 12-pixel
    // box 1.5. Vertical offsets are fractions of the width too, so shapes keep their proportions
    // only in square boxes.
    const qreal stroke = qMax<qreal>(1.5, w * 0.1);
    const QPointF ctr = b.center();
    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::Logo: {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(b);
        // The pulse runs flat at mid-height, rises to 22% below the top, drops to 20% above the
        // bottom, then returns to mid-height before the right edge.
        QPainterPath pulse;
        pulse.moveTo(b.left() + w * 0.14, ctr.y());
        pulse.lineTo(b.left() + w * 0.36, ctr.y());
        pulse.lineTo(b.left() + w * 0.45, b.top() + w * 0.22);
        pulse.lineTo(b.left() + w * 0.57, b.bottom() - w * 0.2);
        pulse.lineTo(b.left() + w * 0.66, ctr.y());
        pulse.lineTo(b.right() - w * 0.14, ctr.y());
        p.setPen(glyphPen(Qt::white, stroke));
        p.setBrush(Qt::NoBrush);
        p.drawPath(pulse);
        break;
    }
    case Glyph::Download:
        arrow(p, b, true, c);
        break;
    case Glyph::Upload:
        arrow(p, b, false, c);
        break;
    case Glyph::Network: {
        const QPointF top(ctr.x(), b.top() + w * 0.2);
        const QPointF left(b.left() + w * 0.2, b.bottom() - w * 0.2);
        const QPointF right(b.right() - w * 0.2, b.bottom() - w * 0.2);
        p.setPen(glyphPen(c, stroke * 0.8));
        p.drawLine(top, left);
        p.drawLine(top, right);
        p.drawLine(left, right);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const qreal r = w * 0.14;
        for (const QPointF& n : {top, left, right})
            p.drawEllipse(n, r, r);
        break;
    }
    case Glyph::Reset: {
        // The arc starts at 110 degrees and runs 280 degrees round to 30. That leaves an 80-degree
        // gap above the centre, with the head at 30 degrees.
        circularArrow(p, b, 110, 280, c, stroke);
        p.setPen(c);
        // The digit is 26% of the width in points, never under 5.
        p.setFont(defaultFont(qMax<qreal>(5, w * 0.26), true));
        p.drawText(b, Qt::AlignCenter, QStringLiteral("0"));
        break;
    }
    case Glyph::Quit: {
        const QRectF ring = b.adjusted(w * 0.16, w * 0.16, -w * 0.16, -w * 0.16);
        p.setPen(glyphPen(c, stroke));
        p.setBrush(Qt::NoBrush);
        p.drawArc(ring, 120 * 16, -240 * 16);
        p.drawLine(QPointF(ctr.x(), b.top() + w * 0.08), QPointF(ctr.x(), ctr.y()));
        break;
    }
    case Glyph::Play: {
        QPainterPath tri;
        tri.moveTo(b.left() + w * 0.28, b.top() + w * 0.18);
        tri.lineTo(b.right() - w * 0.18, ctr.y());
        tri.lineTo(b.left() + w * 0.28, b.bottom() - w * 0.18);
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(tri);
        break;
    }
    case Glyph::Stop:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(b.adjusted(w * 0.24, w * 0.24, -w * 0.24, -w * 0.24), w * 0.06, w * 0.06);
        break;
    case Glyph::Globe: {
        const QRectF g = b.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12);
        p.setPen(glyphPen(c, stroke * 0.7));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(g);
        p.drawEllipse(g.adjusted(g.width() * 0.28, 0, -g.width() * 0.28, 0));
        p.drawLine(QPointF(g.left(), ctr.y()), QPointF(g.right(), ctr.y()));
        p.drawLine(QPointF(ctr.x(), g.top()), QPointF(ctr.x(), g.bottom()));
        break;
    }
    case Glyph::Update:
        // Two 120-degree arcs, from 120 and from 300, leave two 60-degree gaps facing each other.
        // Each head points into the gap that follows it.
        circularArrow(p, b, 120, 120, c, stroke);
        circularArrow(p, b, 300, 120, c, stroke);
        break;
    case Glyph::Refresh:
        // From 60 degrees, a sweep of 290 ends at 350, leaving a 70-degree gap at the upper right.
        circularArrow(p, b, 60, 290, c, stroke);
        break;
    case Glyph::Copy: {
        p.setPen(glyphPen(c, stroke * 0.7));
        p.setBrush(Qt::white);
        const QRectF back(b.left() + w * 0.16, b.top() + w * 0.12, w * 0.46, w * 0.56);
        p.drawRoundedRect(back, w * 0.05, w * 0.05);
        // The front sheet is the back sheet moved 22% right and 20% down. Its white brush hides
        // the back sheet where the two overlap.
        p.drawRoundedRect(back.translated(w * 0.22, w * 0.2), w * 0.05, w * 0.05);
        break;
    }
    case Glyph::Close:
        p.setPen(glyphPen(c, stroke * 1.1));
        p.drawLine(QPointF(b.left() + w * 0.26, b.top() + w * 0.26),
                   QPointF(b.right() - w * 0.26, b.bottom() - w * 0.26));
        p.drawLine(QPointF(b.right() - w * 0.26, b.top() + w * 0.26),
                   QPointF(b.left() + w * 0.26, b.bottom() - w * 0.26));
        break;
    case Glyph::Ok:
    case Glyph::Check: {
        if (glyph == Glyph::Check) {
            p.setPen(glyphPen(c, stroke * 0.6));
            p.setBrush(Qt::white);
            p.drawRoundedRect(b.adjusted(w * 0.08, w * 0.08, -w * 0.08, -w * 0.08), w * 0.08, w * 0.08);
        }
        QPainterPath tick;
        tick.moveTo(b.left() + w * 0.24, ctr.y());
        tick.lineTo(b.left() + w * 0.43, b.bottom() - w * 0.26);
        tick.lineTo(b.right() - w * 0.2, b.top() + w * 0.24);
        // Check draws its tick in a fixed green inside a white rounded box. Ok uses the caller's
        // colour and draws no box.
        p.setPen(glyphPen(glyph == Glyph::Check ? QColor(0, 150, 60) : c, stroke * 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        break;
    }
    case Glyph::Proxy: {
        // A relay: two machines joined through a middle node.
        p.setPen(glyphPen(c, stroke * 0.7));
        p.setBrush(Qt::NoBrush);
        const QRectF left(b.left() + w * 0.06, b.top() + w * 0.34, w * 0.24, w * 0.3);
        const QRectF right(b.right() - w * 0.3, b.top() + w * 0.34, w * 0.24, w * 0.3);
        p.drawRect(left);
        p.drawRect(right);
        p.drawLine(QPointF(left.right(), left.center().y()), QPointF(right.left(), right.center().y()));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The node is drawn last, over the middle of the joining line.
        p.drawEllipse(ctr, w * 0.12, w * 0.12);
        break;
    }
    case Glyph::Info:
    case Glyph::Warning: {
        p.setPen(Qt::NoPen);
        if (glyph == Glyph::Info) {
            p.setBrush(c);
            p.drawEllipse(b.adjusted(w * 0.08, w * 0.08, -w * 0.08, -w * 0.08));
        } else {
            QPainterPath tri;
            tri.moveTo(ctr.x(), b.top() + w * 0.08);
            tri.lineTo(b.right() - w * 0.06, b.bottom() - w * 0.1);
            tri.lineTo(b.left() + w * 0.06, b.bottom() - w * 0.1);
            tri.closeSubpath();
            // Warning ignores the caller's colour and fills the triangle in a fixed amber.
            p.setBrush(QColor(230, 160, 0));
            p.drawPath(tri);
        }
        p.setPen(Qt::white);
        p.setFont(defaultFont(qMax<qreal>(5, w * 0.36), true));
        // The text box is moved down by 6% of the width, so the letter sits a little below the
        // exact centre.
        p.drawText(b.adjusted(0, w * 0.06, 0, 0), Qt::AlignCenter,
                   glyph == Glyph::Info ? QStringLiteral("i") : QStringLiteral("!"));
        break;
    }
    case Glyph::Options: {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        QPainterPath gear;
        const int teeth = 8;
        // Sixteen points alternate between radii of 44% and 32% of the width, 22.5 degrees apart,
        // giving eight teeth. The odd-even rule then turns the added inner circle into a hole.
        for (int i = 0; i < teeth * 2; ++i) {
            const qreal a = M_PI * i / teeth;
            const qreal r = (i % 2 == 0 ? 0.44 : 0.32) * w;
            const QPointF pt(ctr.x() + r * qCos(a), ctr.y() + r * qSin(a));
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        gear.addEllipse(ctr, w * 0.13, w * 0.13);
        gear.setFillRule(Qt::OddEvenFill);
        p.drawPath(gear);
        break;
    }
    case Glyph::News: {
        p.setPen(glyphPen(c, stroke * 0.6));
        p.setBrush(Qt::white);
        const QRectF sheet = b.adjusted(w * 0.12, w * 0.16, -w * 0.12, -w * 0.16);
        p.drawRoundedRect(sheet, w * 0.04, w * 0.04);
        for (int i = 1; i <= 3; ++i) {
            // Rules are drawn at a quarter, a half and three quarters of the sheet's height.
            const qreal y = sheet.top() + sheet.height() * i / 4.0;
            p.drawLine(QPointF(sheet.left() + w * 0.1, y), QPointF(sheet.right() - w * 0.1, y));
        }
        break;
    }
    }
    p.restore();
}

QColor skin::disabledInk(const QColor& ink)
{
    // Inks are compared by qGray against DisabledText, whose grey is 109. An ink of grey 120
    // differs by 11, under 40, so it gets the lighter 160 grey; black ink differs by 109 and gets
    // DisabledText.
    const int grey = qGray(ink.rgb());
    return qAbs(grey - qGray(DisabledText.rgb())) < 40 ? QColor(160, 160, 160) : DisabledText;
}

void paintField(QPainter& p, const SkinField& f)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!f.heading.isEmpty()) {
        p.setPen(skin::Band);
        p.setFont(defaultFont(8.25, true));
        // The heading sits in a 16-pixel strip ending just above the field, inset 2 pixels on each
        // side. Bottom alignment rests it on the field.
        p.drawText(QRect(f.rect.left() + 2, f.rect.top() - 17, f.rect.width() - 4, 16),
                   Qt::AlignLeft | Qt::AlignBottom, f.heading);
    }
    // The border lies 1.5 pixels outside f.rect, so a control placed exactly on the rect still
    // leaves the frame visible around it.
    const QRectF r = QRectF(f.rect).adjusted(-1.5, -1.5, 1.5, 1.5);
    p.setPen(QPen(skin::FieldBorder, 1));
    p.setBrush(f.fill);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(QPen(QColor(0, 0, 0, 28), 1));
    // A faint dark line one pixel inside the top edge gives the panel its sunken look.
    p.drawLine(QPointF(r.left() + 3, r.top() + 1), QPointF(r.right() - 3, r.top() + 1));
    p.restore();
}

void paintButton(QPainter& p, const SkinButton& button, bool highlighted)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The face is inset 1.5 pixels, and its radius is a third of its height, capped at 6. A
    // 24-pixel-high button gives a 21-pixel face with radius 6; a 15-pixel one gives 12 with
    // radius 4.
    const QRectF r = QRectF(button.rect).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = qMin<qreal>(6, r.height() / 3);

    // A faint shadow under the raised face.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    // The shadow is the face moved one pixel down. Drawn first, only its lower edge shows below
    // the face.
    p.drawRoundedRect(r.translated(0, 1), radius, radius);

    QLinearGradient face(r.topLeft(), r.bottomLeft());
    if (highlighted) {
        face.setColorAt(0, QColor(255, 248, 226));
        face.setColorAt(0.5, QColor(255, 226, 160));
        face.setColorAt(1, QColor(255, 196, 98));
        p.setPen(QPen(QColor(214, 136, 20), 1.2));
    } else {
        face.setColorAt(0, QColor(255, 255, 255));
        face.setColorAt(0.5, QColor(240, 244, 249));
        face.setColorAt(1, QColor(214, 224, 236));
        p.setPen(QPen(QColor(136, 156, 184), 1));
    }
    p.setBrush(face);
    p.drawRoundedRect(r, radius, radius);

    const QColor glyphColour = highlighted ? skin::GlyphHot : skin::Glyph;
    const QColor textColour = highlighted ? QColor(90, 40, 0) : skin::Caption;
    // The caption keeps its font and size; it and the glyph keep clear of the face's edges.
    const QFont font = defaultFont(8.25, true);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const QRectF inner = r.adjusted(5, 2, -5, -2);
    const bool hasGlyph = button.glyph != Glyph::None;
    const bool hasCaption = !button.caption.isEmpty();
    const qreal textW = fm.horizontalAdvance(button.caption);
    const qreal gap = 4;
    // Beside the caption a glyph may shrink to this, and is left out below it.
    const qreal smallestGlyph = 10;
    // The glyph side when it sits left of the caption is the least of the inner height minus 2,
    // 18, and the width left after the gap and the caption. For a 100x24 button the inner box is
    // 87x17; a 40-pixel caption gives min(15, 18, 43) = 15.
    const qreal sideBeside = qMin(qMin<qreal>(inner.height() - 2, 18), inner.width() - gap - textW);

    // The stacked layout needs an inner height of at least 36, which means a button at least 43
    // pixels high.
    if (hasGlyph && hasCaption && inner.height() >= 36) {
        // Tall button: glyph above, caption below.
        const qreal textH = fm.height() + 2;
        // The glyph side is capped at 30, at the inner width minus 8, and at the room left above
        // the caption strip. The glyph is then centred in that room.
        const qreal side = qMin(inner.height() - textH - 2, qMin<qreal>(inner.width() - 8, 30));
        const QRectF g(inner.center().x() - side / 2, inner.top() + (inner.height() - textH - side) / 2, side,
                       side);
        paintGlyph(p, button.glyph, g, glyphColour);
        p.setPen(textColour);
        p.drawText(QRectF(inner.left(), inner.bottom() - textH, inner.width(), textH), Qt::AlignCenter,
                   button.caption);
    } else if (hasGlyph && hasCaption && sideBeside >= smallestGlyph) {
        // Low button: glyph left of the caption, centred together.
        const qreal total = sideBeside + gap + textW;
        // The glyph and caption are centred as one block. In the 100x24 example the block is 15 +
        // 4 + 40 = 59 wide and starts 14 pixels into the inner box.
        const qreal x = inner.left() + (inner.width() - total) / 2;
        paintGlyph(p, button.glyph, QRectF(x, inner.center().y() - sideBeside / 2, sideBeside, sideBeside),
                   glyphColour);
        p.setPen(textColour);
        p.drawText(QRectF(x + sideBeside + gap, inner.top(), textW + 2, inner.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, button.caption);
    } else if (hasCaption) {
        // No room for the glyph: the caption alone, on two lines if it must.
        p.setPen(textColour);
        p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, button.caption);
    } else if (hasGlyph) {
        // With a glyph alone, its side is the shorter inner side minus 2, centred in the inner
        // box.
        const qreal side = qMin(inner.width(), inner.height()) - 2;
        paintGlyph(p, button.glyph,
                   QRectF(inner.center().x() - side / 2, inner.center().y() - side / 2, side, side),
                   glyphColour);
    }
    p.restore();
}

QPixmap skinPicture(const SkinLayout& look)
{
    // The lambda runs only on a cache miss or when the layout has no key.
    return cached(cacheKey(look, QStringLiteral("skin")), [&] { return paintSkin(look); });
}

namespace
{
// The skin without its buttons: what lies under each button's picture.
QPixmap bareSkin(const SkinLayout& look)
{
    return cached(cacheKey(look, QStringLiteral("bare")), [&] { return paintSkin(look, false); });
}
} // namespace

PictureArray buttonPictures(const SkinLayout& look, int index)
{
    PictureArray result;
    // An index outside the buttons gives two null pixmaps.
    if (index < 0 || index >= int(look.buttons.size()))
        return result;
    const SkinButton& b = look.buttons[std::size_t(index)];
    for (int state = 0; state < 2; ++state) {
        // The key holds the button's name and state, so two buttons with the same name in one
        // layout share their cached pictures.
        const QString key = cacheKey(look, QStringLiteral("button/%1/%2").arg(b.name).arg(state));
        result.pictures[state] = cached(key, [&] {
            // The button's picture carries the skin beneath it, so its rounded corners blend in.
            const qreal dpr = pixelRatio();
            // copy() works in device pixels, so the button's layout rect is scaled first. A button
            // at (10,20) sized 80x24 at ratio 2 copies the area at (20,40) sized 160x48.
            QPixmap pm = bareSkin(look).copy(
                QRectF(QPointF(b.rect.topLeft()) * dpr, QSizeF(b.rect.size()) * dpr).toRect());
            // Setting the ratio on the copy keeps it painted in layout pixels, like the skin.
            pm.setDevicePixelRatio(dpr);
            SkinButton local = b;
            // The picture's coordinates start at its own top-left corner, so the button is moved
            // to the origin.
            local.rect = QRect(QPoint(0, 0), b.rect.size());
            {
                QPainter p(&pm);
                paintButton(p, local, state == 1);
            }
            return pm;
        });
    }
    return result;
}

namespace
{
const SkinButton* findButton(const SkinLayout& look, const QString& name)
{
    // A linear search by name, where the first match wins.
    for (const SkinButton& b : look.buttons)
        if (b.name == name)
            return &b;
    return nullptr;
}
} // namespace

PictureArray buttonPictures(const SkinLayout& look, const QString& name)
{
    const SkinButton* b = findButton(look, name);
    // The index comes from the button's position in the vector, so the first button with that name
    // is used. An unknown name gives two null pixmaps.
    return b ? buttonPictures(look, int(b - look.buttons.data())) : PictureArray{};
}

ImageButton* buttonOver(QWidget* parent, const SkinLayout& look, const QString& name, const QString& toolTip)
{
    const SkinButton* b = findButton(look, name);
    // In debug builds an unknown name stops the program here; otherwise the image control is made
    // with an empty rect.
    Q_ASSERT_X(b, "ui::buttonOver", "no painted button of that name");
    auto* button = new ImageButton(parent, b ? b->rect : QRect(), toolTip);
    button->setObjectName(name);
    return button;
}

} // namespace ui
