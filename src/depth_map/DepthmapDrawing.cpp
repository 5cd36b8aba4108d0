#include "DepthmapDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

void DrawObject(QPainter &g, const cDMObject &obj, QRgb color)
{
    const QColor colour = QColor::fromRgb(color);
    const int s = obj.ToolSize;
    switch (obj.ToolType) {
    case 1:
        g.fillRect(obj.X, obj.Y, s, s, colour);
        break;
    case 2:
        // A real half of an odd size puts the box on half pixels, where the painter decides the edge.
        g.setPen(Qt::NoPen);
        g.setBrush(colour);
        g.drawEllipse(QRectF(obj.X - s / 2.0, obj.Y - s / 2.0, s, s));
        break;
    case 3:
        // Row by row from the apex: row r is 2 (r - Y) + 1 pixels wide, centred on X.
        for (int r = obj.Y; r <= obj.Y + s; ++r) {
            const int half = r - obj.Y;
            g.fillRect(obj.X - half, r, 2 * half + 1, 1, colour);
        }
        break;
    case 4: {
        // The size is in points at 72 dots per inch, as everywhere in the program: a pixel size of S.
        // Without anti-aliasing a caption stays one grey, that is one depth.
        QFont font = g.font();
        font.setPixelSize(std::max(1, s));
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        g.setFont(font);
        g.setPen(colour);
        g.drawText(QPointF(obj.X, obj.Y), obj.Caption);
        break;
    }
    default:
        break;
    }
}

int ToolTypeOf(bool square, bool circle, bool triangle, bool text, bool pointer)
{
    int type = 0;
    if (square)
        type = 1;
    if (circle)
        type = 2;
    if (triangle)
        type = 3;
    if (text)
        type = 4;
    if (pointer)
        type = 0;
    return type;
}

Picture StretchedPicture(const Picture &picture, QSize size)
{
    Picture stretched = NewPicture(size.width(), size.height());
    stretched.fill(qRgb(0, 0, 0));
    QPainter g(&stretched);
    g.drawImage(QRect(QPoint(0, 0), size), picture);
    return stretched;
}

void BlendOverlay(Picture &drawing, const Picture &overlay)
{
    // (85 o + 170 d + 127) / 255 is (o + 2 d + 1) / 3 for every pair of levels. Byte by byte, the
    // opaque alpha of both pictures stays opaque, and the loop is plain enough to vectorise.
    const int bytes = drawing.width() * int(sizeof(QRgb));
    for (int y = 0; y < drawing.height(); ++y) {
        uchar *out = drawing.scanLine(y);
        const uchar *over = overlay.constScanLine(y);
        for (int i = 0; i < bytes; ++i)
            out[i] = uchar((over[i] + 2 * out[i] + 1) / 3);
    }
}

Picture HandBackPicture(const Picture &drawing, bool pad, QRgb ambient)
{
    if (!pad) {
        Picture copy = NewPictureToOverwrite(drawing.width(), drawing.height());
        for (int y = 0; y < drawing.height(); ++y)
            std::memcpy(copy.scanLine(y), drawing.constScanLine(y), size_t(drawing.width()) * sizeof(QRgb));
        return copy;
    }
    Picture padded = NewPictureToOverwrite(drawing.width() + 2 * kPadBand, drawing.height());
    padded.fill(ambient);
    for (int y = 0; y < drawing.height(); ++y)
        std::memcpy(reinterpret_cast<QRgb *>(padded.scanLine(y)) + kPadBand, drawing.constScanLine(y),
                    size_t(drawing.width()) * sizeof(QRgb));
    return padded;
}

DepthmapDrawing::DepthmapDrawing()
{
    myBackground = NewPictureToOverwrite(kDrawingWidth, kDrawingHeight);
    myBackground.fill(qRgb(0, 0, 0));
}

void DepthmapDrawing::SetUseBackground(bool use)
{
    if (use != myUseBackground)
        myBase = Picture();
    myUseBackground = use;
}

void DepthmapDrawing::SetAmbient(QRgb ambient)
{
    if (ambient != myAmbient)
        myBase = Picture();
    myAmbient = ambient;
}

void DepthmapDrawing::DrawOverBackground(const Picture &picture)
{
    QPainter g(&myBackground);
    g.drawImage(QRect(0, 0, kDrawingWidth, kDrawingHeight), picture);
    myBase = Picture();
}

void DepthmapDrawing::SetOverlay(const Picture &picture)
{
    myOverlay = StretchedPicture(picture, QSize(kDrawingWidth, kDrawingHeight));
}

void DepthmapDrawing::Stamp(const cDMObject &obj)
{
    myObjects.push_back(obj);
    // A stamp lies on top of everything before it, so the base takes it without being rebuilt.
    if (!myBase.isNull()) {
        QPainter g(&myBase);
        DrawObject(g, obj, obj.ToolColor);
    }
}

Picture DepthmapDrawing::CleanRender()
{
    if (myBase.isNull()) {
        Picture base = NewPictureToOverwrite(kDrawingWidth, kDrawingHeight);
        if (myUseBackground) {
            for (int y = 0; y < kDrawingHeight; ++y)
                std::memcpy(base.scanLine(y), myBackground.constScanLine(y), kDrawingWidth * sizeof(QRgb));
        } else {
            base.fill(myAmbient);
        }
        QPainter g(&base);
        for (const cDMObject &obj : myObjects)
            DrawObject(g, obj, obj.ToolColor);
        g.end();
        myBase = base;
    }
    return myBase;
}

Picture DepthmapDrawing::Render(const cDMObject *preview, QRgb previewColor, bool overlayOn)
{
    Picture image = CleanRender();
    if (preview && preview->ToolType >= 1 && preview->ToolType <= 4) {
        QPainter g(&image);
        DrawObject(g, *preview, previewColor);
    }
    if (overlayOn && HasOverlay())
        BlendOverlay(image, myOverlay);
    return image;
}
