// Draws the pictures that ship with Quendrel (resources/pictures/*.png).
//
// The PNG files are committed; the build makes this program (target make_pictures) only so that it keeps
// compiling. Run it again when the artwork changes, from the repository root:
//
//   QT_QPA_PLATFORM=offscreen build/make_pictures resources/pictures
//
// One look for the whole set: a dark slate tile, light strokes of one weight, and the two anaglyph colours
// as accents. Where a shape is drawn "in stereo", a red copy shifted left and a cyan copy shifted right
// are added together, so that they meet in white exactly as the two views of an anaglyph do.

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

// Each picture has a function that paints it in code and returns a finished QImage; main runs
// these from one table and saves each result as a PNG under its table name. The icon functions
// share helpers: NewLayer gives a transparent canvas, Prepare sets the painter up, Tile lays the
// background, and glyph helpers take a colour so that Stereo can call them once for each eye. The
// two font families are globals that main fills after creating the QGuiApplication and before it
// draws the first picture, because the functions that draw text read them.
const QColor kSlate(0x1F, 0x26, 0x33);
const QColor kSlateRaised(0x34, 0x3F, 0x50);
const QColor kInk(0xEE, 0xF1, 0xF5);
const QColor kInkDim(0x9A, 0xA6, 0xB8);
// Red and cyan together reach 255 in each channel: E5+1F is 260, 48+C0 is 264 and 4D+D6 is 291,
// all clamped to 255. A change to either must keep this, or overlaps drawn with Plus are no longer
// white.
const QColor kRed(0xE5, 0x48, 0x4D);
const QColor kCyan(0x1F, 0xC0, 0xD6);
const QColor kAmber(0xF5, 0xA6, 0x23);
const QColor kGreen(0x2F, 0xA8, 0x6A);

// Stroke weights: 2 px on the 32 px launcher icons, scaled with the picture elsewhere.
constexpr double kIconStroke = 2.0;
// The thinner weight belongs to the 20 px selection tool icons.
constexpr double kToolStroke = 1.5;

// Both families are empty until main has run LoadFamily, so a picture with text must not be drawn
// before that.
QString gHeadingFamily;
QString gTextFamily;

QImage NewLayer(int w, int h)
{
    // A QImage made from a size has undefined pixels, so the transparent fill is required before
    // anything is blended onto it.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Prepare(QPainter &p)
{
    // Render hints belong to the painter and not to the image, so every new QPainter needs this
    // call, also one opened on a picture that was painted before.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPen Stroke(const QColor &colour, double width)
{
    // Round caps reach half the width beyond both ends: a 2 px line from 10 to 20 covers 9 to 21.
    // Callers that dash the pen switch to flat caps for this reason.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Tile(QPainter &p, const QRectF &rect, double radius, const QColor &colour = kSlate)
{
    // The painter is left with no pen and the tile's brush, so whoever draws next must set both.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(rect, radius, radius);
}

// Draws `shape` twice into a layer of the picture's size, red shifted left and cyan shifted right, added
// together, then lays the layer over the picture.
void Stereo(QPainter &target, QSize size, double shift, const std::function<void(QPainter &, const QColor &)> &shape)
{
    // The copies are added on a separate transparent layer because Plus directly on the picture
    // would add the tile's colour to them too.
    QImage layer = NewLayer(size.width(), size.height());
    {
        // The inner block ends this painter before the layer is drawn onto the picture.
        QPainter p(&layer);
        Prepare(p);
        // Plus also adds a shape to itself, so parts of one glyph that overlap would change its
        // colour.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.translate(-shift, 0);
        shape(p, kRed);
        // Translations accumulate: with a shift of 1.5 the first moves to -1.5 and this one by +3
        // to +1.5, so the copies lie 3 px apart. The shape must therefore leave the transform as
        // it found it, and set its own pen and brush on each call.
        p.translate(2 * shift, 0);
        shape(p, kCyan);
    }
    target.drawImage(0, 0, layer);
}

// A framed landscape: the common "picture" glyph.
void PictureGlyph(QPainter &p, const QRectF &frame, const QColor &colour, double stroke, bool withFrame = true)
{
    // The save and the restore at the end hand the painter back unchanged, which Stereo relies on
    // when it calls the glyph twice.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(colour, stroke));
    if (withFrame)
        p.drawRoundedRect(frame, stroke, stroke);
    const double l = frame.left(), t = frame.top(), w = frame.width(), h = frame.height();
    // The frame's stroke reaches half its width inwards, so an inset of 1.25 strokes leaves a gap
    // of 0.75: at stroke 2 the line ends at 1 and the hills begin at 2.5. Frame and hills then
    // never overlap in a Plus layer.
    const double inset = withFrame ? stroke * 1.25 : 0.0;
    QPainterPath hills;
    // The 11.5 px frames of DualImageIcon get the single peak, the 18 px frame of SingleImageIcon
    // gets the ridge.
    if (w < 14) {
        // Too small for a ridge: one clean peak reads better.
        hills.moveTo(l + inset, t + h - inset);
        hills.lineTo(l + w * 0.42, t + h * 0.42);
        hills.lineTo(l + w - inset, t + h - inset);
        hills.closeSubpath();
    } else {
        hills.moveTo(l + inset, t + h * 0.80);
        hills.lineTo(l + w * 0.38, t + h * 0.44);
        hills.lineTo(l + w * 0.56, t + h * 0.64);
        hills.lineTo(l + w * 0.70, t + h * 0.50);
        hills.lineTo(l + w - inset, t + h * 0.76);
        hills.lineTo(l + w - inset, t + h - inset);
        hills.lineTo(l + inset, t + h - inset);
        hills.closeSubpath();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(hills);
    // The floor keeps the sun visible in small frames: a width of 18 would give 1.53 and is raised
    // to 1.6, while a width of 76 gives 6.46.
    const double sun = std::max(1.6, w * 0.085);
    p.drawEllipse(QPointF(l + w * 0.74, t + h * 0.27), sun, sun);
    p.restore();
}

// A grey depth map: black far, white near, a round near object in the middle.
void DepthFill(QPainter &p, const QRectF &area, double radius)
{
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(area, radius, radius);
    // The clip trims the square gradient fill to the rounded corners; the restore below removes it
    // again.
    p.setClipPath(clip);
    QLinearGradient floor(area.topLeft(), area.bottomLeft());
    floor.setColorAt(0.0, QColor(0x10, 0x10, 0x10));
    floor.setColorAt(1.0, QColor(0x70, 0x70, 0x70));
    p.fillRect(area, floor);
    const QPointF centre(area.center().x() + area.width() * 0.05, area.center().y() + area.height() * 0.05);
    // The smaller side decides, so the object stays round in any area: 16 by 14 gives a radius of
    // 5.88.
    const double r = std::min(area.width(), area.height()) * 0.42;
    QRadialGradient blob(centre, r);
    blob.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    blob.setColorAt(0.55, QColor(0xC8, 0xC8, 0xC8));
    // The grey stays the same and only its opacity falls to zero, so the rim melts into the floor
    // gradient from 55% of the radius outwards.
    blob.setColorAt(1.0, QColor(0xC8, 0xC8, 0xC8, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(blob);
    p.drawEllipse(centre, r, r);
    p.restore();
}

QImage SingleImageIcon()
{
    QImage image = NewLayer(32, 32);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, 32, 32), 7);
    // With the shift of 1.5 and half a stroke of 1, the frame from 7 to 25 covers 4.5 to 27.5 and
    // stays inside the 32 px tile.
    Stereo(p, image.size(), 1.5,
           [](QPainter &q, const QColor &c) { PictureGlyph(q, QRectF(7, 8, 18, 16), c, kIconStroke); });
    return image;
}

QImage DualImageIcon()
{
    QImage image = NewLayer(32, 32);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, 32, 32), 7);
    QImage layer = NewLayer(32, 32);
    {
        QPainter q(&layer);
        Prepare(q);
        // The frames' facing strokes overlap from x 15.5 to 16.5, and Plus turns that seam white.
        q.setCompositionMode(QPainter::CompositionMode_Plus);
        PictureGlyph(q, QRectF(4, 10, 11.5, 12), kRed, kIconStroke);
        PictureGlyph(q, QRectF(16.5, 10, 11.5, 12), kCyan, kIconStroke);
    }
    p.drawImage(0, 0, layer);
    return image;
}

QImage SingleDepthmapIcon()
{
    QImage image = NewLayer(32, 32);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, 32, 32), 7);
    const QRectF frame(7, 8, 18, 16);
    // The depth map goes down first and 1 px inside the frame, so that the outlines drawn next lie
    // over it.
    DepthFill(p, frame.adjusted(1, 1, -1, -1), 1.5);
    // The copies are 3 px apart and the stroke is 2 px wide, so the upright sides show as separate
    // red and cyan lines while the top and bottom edges mostly coincide in white.
    Stereo(p, image.size(), 1.5, [&](QPainter &q, const QColor &c) {
        q.setBrush(Qt::NoBrush);
        q.setPen(Stroke(c, kIconStroke));
        q.drawRoundedRect(frame, kIconStroke, kIconStroke);
    });
    return image;
}

// The classic stereo view card: two arched pictures side by side on a light card.
void HolmesCardGlyph(QPainter &p, const QRectF &card, bool withHills)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(card, 2, 2);
    const double gap = card.width() * 0.06;
    const double margin = card.width() * 0.08;
    // What remains after two margins and the gap is split evenly. A 24 px card has margins of 1.92
    // and a gap of 1.44, which leaves 9.36 for each picture.
    const double w = (card.width() - 2 * margin - gap) / 2;
    const double top = card.top() + card.height() * 0.2;
    const double h = card.height() * 0.64;
    const QColor tints[2] = {kRed, kCyan};
    for (int i = 0; i < 2; ++i) {
        const double l = card.left() + margin + i * (w + gap);
        QPainterPath window;
        window.moveTo(l, top + h);
        window.lineTo(l, top + w / 2);
        // Qt counts angles anticlockwise from three o'clock, so this starts at the left end and
        // sweeps clockwise over the top. The line before ends exactly where the arc begins, at
        // half the width below the top; the height must exceed that half for the sides to run
        // downwards.
        window.arcTo(QRectF(l, top, w, w), 180, -180);
        window.lineTo(l + w, top + h);
        window.closeSubpath();
        p.setBrush(kSlate);
        p.drawPath(window);
        if (withHills) {
            // The clip must end with this picture, or the second window would be drawn inside the
            // first one's clip and vanish.
            p.save();
            p.setClipPath(window);
            QPainterPath hill;
            // The hill starts 1 px outside the window on both sides and is cut by the clip, so no
            // gap shows at the edges.
            hill.moveTo(l - 1, top + h);
            hill.lineTo(l + w * 0.45, top + h * 0.52);
            hill.lineTo(l + w + 1, top + h * 0.9);
            hill.lineTo(l + w + 1, top + h);
            hill.closeSubpath();
            p.setBrush(tints[i]);
            p.drawPath(hill);
            p.restore();
        }
    }
    p.restore();
}

QImage HolmesIcon()
{
    QImage image = NewLayer(32, 32);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, 32, 32), 7);
    HolmesCardGlyph(p, QRectF(4, 8, 24, 16), true);
    return image;
}

QImage SequentialIcon()
{
    QImage image = NewLayer(32, 32);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, 32, 32), 7);
    // A film strip of three frames; each frame is seen with the next, so neighbours share a colour.
    const QRectF strip(3, 9, 26, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(strip, 1.5, 1.5);
    p.setBrush(kSlate);
    for (int i = 0; i < 6; ++i) {
        // The holes have a pitch of 4.1 px: the first starts at x 5.3 and the sixth ends at 27.6,
        // inside the strip's right edge at 29.
        const double x = strip.left() + 2.3 + i * 4.1;
        p.drawRect(QRectF(x, strip.top() + 1.2, 1.8, 1.6));
        p.drawRect(QRectF(x, strip.bottom() - 2.8, 1.8, 1.6));
    }
    const QColor frames[3] = {kRed, kInk, kCyan};
    for (int i = 0; i < 3; ++i) {
        // Frames 7 px wide at a pitch of 8 leave 1 px between them and 1.5 px at each end of the
        // 26 px strip.
        const QRectF frame(strip.left() + 1.5 + i * 8.0, strip.top() + 4, 7.0, 6);
        p.setBrush(kSlate);
        p.drawRect(frame);
        p.setBrush(frames[i]);
        p.drawRect(frame.adjusted(1.2, 1.2, -1.2, -1.2));
    }
    return image;
}

QImage DualSequentialIcon()
{
    QImage image = NewLayer(32, 32);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, 32, 32), 7);
    const QRectF left(4, 13, 10.5, 11), right(16, 13, 10.5, 11);
    for (const QRectF &front : {left, right}) {
        p.setBrush(Qt::NoBrush);
        p.setPen(Stroke(kInkDim, kIconStroke * 0.75));
        // The furthest sheet is drawn first. Each sheet is shifted right and up, so only its top
        // and right edges are drawn, as the rest would be behind the one in front.
        for (int i = 2; i >= 1; --i) {
            const QRectF sheet = front.translated(1.6 * i, -1.6 * i);
            p.drawLine(QPointF(sheet.left(), sheet.top()), QPointF(sheet.right(), sheet.top()));
            p.drawLine(QPointF(sheet.right(), sheet.top()), QPointF(sheet.right(), sheet.bottom()));
        }
    }
    // The front pictures come after all the sheets, so their strokes lie on top.
    PictureGlyph(p, left, kRed, kIconStroke);
    PictureGlyph(p, right, kCyan, kIconStroke);
    return image;
}

QImage SequentialDepthmapIcon()
{
    QImage image = NewLayer(32, 32);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, 32, 32), 7);
    const QRectF front(5, 11, 17, 15);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(kInkDim, kIconStroke * 0.75));
    for (int i = 2; i >= 1; --i) {
        const QRectF sheet = front.translated(2.4 * i, -2.4 * i);
        p.drawLine(QPointF(sheet.left(), sheet.top()), QPointF(sheet.right(), sheet.top()));
        p.drawLine(QPointF(sheet.right(), sheet.top()), QPointF(sheet.right(), sheet.bottom()));
    }
    DepthFill(p, front.adjusted(1, 1, -1, -1), 1.5);
    // The shift is smaller here, but 2.4 px between the copies is still more than the 2 px stroke,
    // so the upright sides stay separate.
    Stereo(p, image.size(), 1.2, [&](QPainter &q, const QColor &c) {
        q.setBrush(Qt::NoBrush);
        q.setPen(Stroke(c, kIconStroke));
        q.drawRoundedRect(front, kIconStroke, kIconStroke);
    });
    return image;
}

// The selection tool icons share one small tile; the pressed line tool turns it cyan.
QImage ToolTile(const QColor &colour)
{
    QImage image = NewLayer(20, 20);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, 20, 20), 4.5, colour);
    return image;
}

QImage RectToolIcon()
{
    QImage image = ToolTile(kSlate);
    QPainter p(&image);
    Prepare(p);
    QPen pen = Stroke(kInk, kToolStroke);
    // Dash lengths count in pen widths, so at 1.5 px these are dashes of 3 px and gaps of 2.1 px.
    // Round caps would add 0.75 px at both ends of each dash and nearly close the gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({2.0, 1.4});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 5.5, 11, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(kCyan);
    // This handle is centred on the rectangle's lower right corner at (15.5, 14.5), so it moves
    // with the rectangle.
    p.drawRect(QRectF(14, 13, 3, 3));
    return image;
}

QImage LassoToolIcon()
{
    QImage image = ToolTile(kSlate);
    QPainter p(&image);
    Prepare(p);
    p.setPen(Stroke(kInk, kToolStroke));
    p.setBrush(Qt::NoBrush);
    QPainterPath loop;
    loop.moveTo(6.0, 12.6);
    loop.cubicTo(2.0, 10.5, 3.5, 4.0, 10.5, 4.0);
    loop.cubicTo(16.5, 4.0, 17.5, 9.0, 14.5, 11.0);
    // The last curve returns to the starting point (6.0, 12.6). The tail starts there as well and
    // the cyan dot covers the join, so the three must be moved together.
    loop.cubicTo(12.0, 12.8, 8.5, 13.2, 6.0, 12.6);
    p.drawPath(loop);
    QPainterPath tail;
    tail.moveTo(6.0, 12.6);
    tail.cubicTo(7.2, 14.2, 5.5, 15.2, 4.6, 16.6);
    p.drawPath(tail);
    p.setPen(Qt::NoPen);
    p.setBrush(kCyan);
    p.drawEllipse(QPointF(6.0, 12.6), 1.5, 1.5);
    return image;
}

// The order matters: LineToolDownIcon takes index 3 as the newest vertex and index 4 as the
// pointer's position. Both icons use fixed counts and indexes, so adding a point means changing
// them too.
const QPointF kLinePolygon[] = {{4.5, 14.5}, {6.0, 5.0}, {14.5, 4.0}, {15.5, 11.0}, {9.5, 15.5}};

QImage LineToolIcon()
{
    QImage image = ToolTile(kSlate);
    QPainter p(&image);
    Prepare(p);
    p.setPen(Stroke(kInk, kToolStroke));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(kLinePolygon, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(kCyan);
    for (const QPointF &vertex : kLinePolygon)
        p.drawEllipse(vertex, 1.5, 1.5);
    return image;
}

// While a line polygon is open: its last side still follows the pointer (dashed), the newest vertex is lit.
QImage LineToolDownIcon()
{
    QImage image = ToolTile(kCyan);
    QPainter p(&image);
    Prepare(p);
    p.setPen(Stroke(kSlate, kToolStroke));
    p.setBrush(Qt::NoBrush);
    // Four points give three finished sides. The dashed line adds the fourth, and nothing joins
    // the last point to the first, which keeps the polygon open.
    p.drawPolyline(kLinePolygon, 4);
    QPen rubber = Stroke(kSlate, kToolStroke);
    rubber.setCapStyle(Qt::FlatCap);
    rubber.setDashPattern({1.0, 0.9});
    p.setPen(rubber);
    p.drawLine(kLinePolygon[3], kLinePolygon[4]);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(kLinePolygon[i], 1.5, 1.5);
    p.drawEllipse(kLinePolygon[4], 1.0, 1.0);
    p.setPen(QPen(kSlate, 1.0));
    p.setBrush(kInk);
    // The newest vertex is drawn last so that its light disc covers the ends of the solid and the
    // dashed line that meet there.
    p.drawEllipse(kLinePolygon[3], 1.9, 1.9);
    return image;
}

QPainterPath RoundedTriangle(const QPointF &apex, const QPointF &right, const QPointF &left)
{
    // The path itself has sharp corners; the rounding comes from the wide pen with round joins
    // that WarningTriangle strokes it with.
    QPainterPath path;
    path.moveTo(apex);
    path.lineTo(right);
    path.lineTo(left);
    path.closeSubpath();
    return path;
}

void WarningTriangle(QPainter &p, const QRectF &box)
{
    // The corners are pulled in by this much and the pen is twice as wide, so the stroke grows
    // back out to the box without passing it. A 24 px box gives 2.88 and a pen of 5.76.
    const double round = box.width() * 0.12;
    const QPainterPath triangle = RoundedTriangle(QPointF(box.center().x(), box.top() + round),
                                                  QPointF(box.right() - round, box.bottom() - round),
                                                  QPointF(box.left() + round, box.bottom() - round));
    p.setPen(QPen(kAmber, 2 * round, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kAmber);
    p.drawPath(triangle);
    const double cx = box.center().x();
    const double bar = box.width() * 0.11;
    p.setPen(QPen(kSlate, bar, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx, box.top() + box.height() * 0.36), QPointF(cx, box.top() + box.height() * 0.62));
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawEllipse(QPointF(cx, box.top() + box.height() * 0.77), bar * 0.6, bar * 0.6);
}

QImage SizeWarningIcon()
{
    QImage image = NewLayer(25, 25);
    QPainter p(&image);
    Prepare(p);
    WarningTriangle(p, QRectF(0.5, 1.0, 24, 23));
    return image;
}

// Big blocky pixels with a warning badge: the picture is too small for the card's resolution.
QImage LowResIcon()
{
    QImage image = NewLayer(24, 24);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, 24, 24), 5);
    static const int shades[4][4] = {
        {0x4A, 0x5C, 0x70, 0x8A},
        {0x5C, 0x8A, 0xB4, 0x70},
        {0x8A, 0xC8, 0x8A, 0x5C},
        {0x5C, 0x70, 0x4A, 0x3C},
    };
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const int g = shades[row][col];
            // Blue is 14 above the shade, so a shade may be at most 241; QColor is invalid with a
            // component over 255.
            p.setBrush(QColor(g, g + 6, g + 14));
            p.drawRect(QRectF(3 + col * 4.5, 3 + row * 4.5, 4.5, 4.5));
        }
    p.setPen(QPen(kSlate, 2));
    p.setBrush(Qt::NoBrush);
    // This outline sets the badge off from the pixels and must come before it. Its right and
    // bottom sides lie at 25, beyond the 24 px canvas, so only the top and left sides show.
    p.drawRoundedRect(QRectF(12, 11, 13, 14), 3, 3);
    WarningTriangle(p, QRectF(12.5, 11.5, 11.5, 11.5));
    return image;
}

QImage MarkDisc(const QColor &colour, const std::function<void(QPainter &)> &mark)
{
    QImage image = NewLayer(64, 64);
    QPainter p(&image);
    Prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(4, 4, 56, 56));
    p.setPen(Stroke(Qt::white, 6.5));
    // The mark is called with a white stroke and no brush already set. The tick depends on this,
    // since an open path drawn with a brush would be filled as a triangle.
    p.setBrush(Qt::NoBrush);
    mark(p);
    return image;
}

QImage RedXIcon()
{
    return MarkDisc(kRed, [](QPainter &p) {
        p.drawLine(QPointF(23, 23), QPointF(41, 41));
        p.drawLine(QPointF(41, 23), QPointF(23, 41));
    });
}

QImage GreenCheckIcon()
{
    return MarkDisc(kGreen, [](QPainter &p) {
        QPainterPath tick;
        tick.moveTo(20.5, 33);
        tick.lineTo(28.5, 41);
        tick.lineTo(44, 24.5);
        p.drawPath(tick);
    });
}

// Front view of a pair of anaglyph glasses, centred on `centre`, `width` wide.
void Glasses(QPainter &p, const QPointF &centre, double width, double stroke)
{
    // All parts are shares of the width: lenses and bridge take 0.82 and the two side stubs 0.07
    // each, 0.96 together, which leaves room for the stroke's round ends. At 150 a lens is 54 by
    // 37.5 and the bridge 15.
    const double lensW = width * 0.36, lensH = width * 0.25;
    const double bridge = width * 0.10;
    const QRectF left(centre.x() - bridge / 2 - lensW, centre.y() - lensH / 2, lensW, lensH);
    const QRectF right(centre.x() + bridge / 2, centre.y() - lensH / 2, lensW, lensH);
    const double r = lensH * 0.32;
    p.save();
    p.setPen(Qt::NoPen);
    QColor red = kRed, cyan = kCyan;
    // Slightly see-through lenses let a little of the background show in them.
    red.setAlpha(235);
    cyan.setAlpha(235);
    p.setBrush(red);
    p.drawRoundedRect(left, r, r);
    p.setBrush(cyan);
    p.drawRoundedRect(right, r, r);
    // A soft highlight on each lens.
    p.setBrush(QColor(255, 255, 255, 46));
    for (const QRectF &lens : {left, right}) {
        QPainterPath glint;
        glint.moveTo(lens.left() + lensW * 0.18, lens.bottom() - lensH * 0.2);
        glint.lineTo(lens.left() + lensW * 0.42, lens.top() + lensH * 0.16);
        glint.lineTo(lens.left() + lensW * 0.58, lens.top() + lensH * 0.16);
        glint.lineTo(lens.left() + lensW * 0.34, lens.bottom() - lensH * 0.2);
        glint.closeSubpath();
        p.drawPath(glint);
    }
    // The outlines follow the fills and highlights so that they cover the lens edges.
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(kInk, stroke));
    p.drawRoundedRect(left, r, r);
    p.drawRoundedRect(right, r, r);
    QPainterPath bridgePath;
    bridgePath.moveTo(left.right(), centre.y() - lensH * 0.18);
    // A quadratic curve reaches only halfway to its control point, so the bridge peaks at 0.30 of
    // the lens height above the centre, not at 0.42.
    bridgePath.quadTo(centre.x(), centre.y() - lensH * 0.42, right.left(), centre.y() - lensH * 0.18);
    p.drawPath(bridgePath);
    p.drawLine(QPointF(left.left(), left.top() + r * 0.6), QPointF(left.left() - width * 0.07, left.top() - r * 0.2));
    p.drawLine(QPointF(right.right(), right.top() + r * 0.6),
               QPointF(right.right() + width * 0.07, right.top() - r * 0.2));
    p.restore();
}

QFont Font(const QString &family, double pixelSize, int weight, double spacing = 0)
{
    QFont font(family);
    // Pixels rather than points keep the text size independent of the screen's resolution. Pixel
    // sizes are whole numbers, so 10.5 is rounded to 11.
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QImage Splash()
{
    const int side = 225;
    QImage image = NewLayer(side, side);
    QPainter p(&image);
    Prepare(p);
    Tile(p, QRectF(0, 0, side, side), 22);

    // A floor of receding lines under the glasses gives the flat tile a little depth.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), 22, 22);
    // Without this clip the lower fade, which runs past the bottom edge, would square off the
    // tile's rounded corners.
    p.setClipPath(clip);
    const QPointF vanish(side / 2.0, 52);
    p.setPen(QPen(kSlateRaised, 1.0));
    // The 13 lines end 44 px apart; the outer ones end well outside the tile and are cut by the
    // clip.
    for (int i = -6; i <= 6; ++i)
        p.drawLine(vanish, QPointF(side / 2.0 + i * 44.0, 132));
    // The gaps of 12, 14 and 16 px grow towards the viewer, which makes the floor recede.
    for (double y : {84.0, 96.0, 110.0, 126.0})
        p.drawLine(QPointF(0, y), QPointF(side, y));
    // This is laid over the lines: solid slate at the top hides where they converge, and the cover
    // thins out until they show fully at y 132.
    QLinearGradient fade(QPointF(0, 50), QPointF(0, 132));
    fade.setColorAt(0.0, kSlate);
    fade.setColorAt(0.55, QColor(kSlate.red(), kSlate.green(), kSlate.blue(), 90));
    fade.setColorAt(1.0, QColor(kSlate.red(), kSlate.green(), kSlate.blue(), 0));
    p.fillRect(QRectF(0, 50, side, 83), fade);
    // The second fade hides the lines' lower ends. It is solid from y 140 on, because a gradient
    // continues its last colour, which leaves a plain ground for most of the text area.
    QLinearGradient below(QPointF(0, 126), QPointF(0, 140));
    below.setColorAt(0.0, QColor(kSlate.red(), kSlate.green(), kSlate.blue(), 0));
    below.setColorAt(1.0, kSlate);
    p.fillRect(QRectF(0, 126, side, 100), below);
    p.restore();

    Glasses(p, QPointF(side / 2.0, 86), 150, 4.0);

    Stereo(p, image.size(), 2.0, [](QPainter &q, const QColor &c) {
        q.setPen(c);
        q.setFont(Font(gHeadingFamily, 35, QFont::DemiBold, 0.5));
        // The text box repeats the side of 225 as a number, so the two must change together. The
        // shapes passed to Stereo may draw text because it hands them a painter with the text
        // hints set.
        q.drawText(QRectF(0, 134, 225, 46), Qt::AlignCenter, QStringLiteral("Quendrel"));
    });
    p.setPen(kInkDim);
    p.setFont(Font(gTextFamily, 10.5, QFont::Normal, 2.2));
    p.drawText(QRectF(0, 180, side, 20), Qt::AlignCenter, QStringLiteral("STEREOSCOPIC 3D"));
    return image;
}

QImage MakerLogo()
{
    // Multiply needs the opaque white ground: white leaves each ink as it is, and red over cyan
    // gives about (28, 54, 65), close to slate.
    QImage image(140, 36, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    Prepare(p);
    // Printed anaglyph: the two coloured copies multiply where they overlap.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    const QFont font = Font(gHeadingFamily, 30, QFont::DemiBold, 2.0);
    p.setFont(font);
    p.setPen(kRed);
    p.drawText(QRectF(4 - 1.8, 0, 80, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("TLX"));
    p.setPen(kCyan);
    p.drawText(QRectF(4 + 1.8, 0, 80, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("TLX"));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(kSlate, 1.5));
    p.drawLine(QPointF(76.5, 8), QPointF(76.5, 28));
    p.setPen(kSlate);
    p.setFont(Font(gTextFamily, 10, QFont::DemiBold, 1.4));
    p.drawText(QRectF(84, 6, 56, 12), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("STEREO"));
    p.setFont(Font(gTextFamily, 10, QFont::Normal, 1.4));
    p.drawText(QRectF(84, 18, 56, 12), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("IMAGING"));
    return image;
}

// Black on pure white: the white is see-through wherever the mark is drawn.
QImage ConvertError()
{
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    Prepare(p);
    const QRectF frame(62, 18, 76, 60);
    PictureGlyph(p, frame, Qt::black, 5.0);
    p.setPen(QPen(Qt::white, 13, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(54, 86), QPointF(146, 10));
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(54, 86), QPointF(146, 10));
    p.setPen(Qt::black);
    p.setFont(Font(gTextFamily, 19, QFont::Bold));
    p.drawText(QRectF(0, 96, 200, 36), Qt::AlignCenter, QStringLiteral("Conversion Error"));
    return image;
}

QImage Converting()
{
    const int w = 300, h = 200;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kSlate);
    QPainter p(&image);
    Prepare(p);
    Glasses(p, QPointF(w / 2.0, 70), 110, 3.0);
    p.setPen(kInk);
    p.setFont(Font(gHeadingFamily, 22, QFont::DemiBold));
    p.drawText(QRectF(0, 104, w, 34), Qt::AlignCenter, QStringLiteral("Converting..."));
    const QRectF track(70, 150, 160, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlateRaised);
    p.drawRoundedRect(track, 3, 3);
    p.setBrush(kCyan);
    // The bar is a fixed 62% of the track, 99.2 of 160 px; it is part of a still picture and
    // measures nothing.
    p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * 0.62, track.height()), 3, 3);
    return image;
}

// Grey mask stretched over each card picture: black shows the picture, white lets the card through.
QImage HolmesCardMask()
{
    const int side = 200;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    Prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const double radius = side * 0.12;
    // The radius is 24 px. Antialiasing gives the curve grey levels between black and white, so
    // the mask's edge is soft.
    p.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
    return image;
}

QString LoadFamily(const QString &file, const QString &fallback)
{
    // A font that cannot be loaded gives the id -1, for which the list of families is empty, so
    // the fallback is returned. The font database needs the QGuiApplication to exist.
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? fallback : families.first();
}

} // namespace

// The exit code is 2 for a wrong number of arguments, 1 when at least one picture could not be
// written, and 0 otherwise.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: make_pictures <output folder>\n";
        return 2;
    }
    gHeadingFamily = LoadFamily(QStringLiteral("/usr/share/fonts/opentype/urw-base35/URWGothic-Demi.otf"),
                                QStringLiteral("Sans Serif"));
    gTextFamily =
        LoadFamily(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), QStringLiteral("Sans Serif"));
    // Only the loading counts here, so the result is dropped: it makes the bold face available to
    // the text that asks for heavier weights.
    LoadFamily(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), QString());

    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Each name becomes the file's base name, so changing one changes which file is written.
    const std::pair<const char *, std::function<QImage()>> pictures[] = {
        {"pSingleImage", SingleImageIcon},
        {"pDualImage", DualImageIcon},
        {"pSingleDepthmap", SingleDepthmapIcon},
        {"pHolmesImage", HolmesIcon},
        {"pSingleSequencial", SequentialIcon},
        {"pDualSequencial", DualSequentialIcon},
        {"pSequencialDepthmap", SequentialDepthmapIcon},
        {"MainSplash2", Splash},
        {"TLXLogo2x1", MakerLogo},
        {"pConvertErrorOrig", ConvertError},
        {"RectPict", RectToolIcon},
        {"LassoPict", LassoToolIcon},
        {"LineToolPict", LineToolIcon},
        {"LineToolDownPict", LineToolDownIcon},
        {"pSizeWarning", SizeWarningIcon},
        {"pConverting", Converting},
        {"HolmesCardMask", HolmesCardMask},
        {"LowRes24", LowResIcon},
        {"pRedX", RedXIcon},
        {"pGreenCheck", GreenCheckIcon},
    };
    int failures = 0;
    for (const auto &[name, draw] : pictures) {
        QImage image = draw();
        // PNG stores colours not multiplied by alpha, so the premultiplied layers are converted
        // first. The opaque RGB32 pictures skip this.
        if (image.hasAlphaChannel())
            image = image.convertToFormat(QImage::Format_ARGB32);
        const QString path = out.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!image.save(path, "PNG")) {
            QTextStream(stderr) << "cannot write " << path << "\n";
            // A failed write is counted and the loop goes on, so one run reports every picture
            // that could not be saved.
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
