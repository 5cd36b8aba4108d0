#pragma once

#include "picture/Picture.h"

#include <QString>

#include <vector>

class QPainter;

/// The creator's drawing is always this size, whatever it was handed or opens.
constexpr int kDrawingWidth = 640;
constexpr int kDrawingHeight = 480;
/// The band of ambient grey that "Pad Depthmap" adds at each side of the handed-back drawing.
constexpr int kPadBand = 72;

/// @brief One shape of the depth-map creator: a stamped one, or the preview that follows the mouse.
/// @note The anchor (X, Y) is the square's top-left corner, the circle's centre, the triangle's apex and
///       the left end of the text's baseline.
class cDMObject
{
public:
    int ToolType = 0; ///< 0 none, 1 square, 2 circle, 3 triangle, 4 text; any other value draws nothing
    int ToolSize = 0; ///< side, diameter, height, or text size
    int X = 0;
    int Y = 0;
    QRgb ToolColor = qRgb(0, 0, 0);
    QString Caption; ///< what a text shape writes
};

/// Draws `obj` on `g` in `color`. Shapes that reach beyond the surface are cut at its edges.
void DrawObject(QPainter &g, const cDMObject &obj, QRgb color);

/// The shape code that the five tool buttons select: each later button overrides the earlier ones, so
/// Pointer wins over Text, Triangle, Circle and Square, in that order; no button down gives 0.
int ToolTypeOf(bool square, bool circle, bool triangle, bool text, bool pointer);

/// @brief The creator's drawing, apart from any window: a background (the ambient grey, or another
///        depth map), the stamped shapes in stamping order, and what a render adds on top of them.
/// @note The background and the shapes are kept rendered as a base layer, so that a render that only
///       moves the preview costs one copy of the base, not a redraw of every shape.
class DepthmapDrawing
{
public:
    /// A new drawing: the ambient grey and the other depth map both black, no shapes, no overlay.
    DepthmapDrawing();

    /// true: the background is the other depth map; false: the ambient grey.
    void SetUseBackground(bool use);
    void SetAmbient(QRgb ambient);
    QRgb Ambient() const { return myAmbient; }

    /// Draws `picture` over the other depth map, stretched to the drawing's size in each direction
    /// apart. What it leaves transparent keeps what the background held.
    void DrawOverBackground(const Picture &picture);
    const Picture &Background() const { return myBackground; }

    /// Keeps `picture`, stretched to the drawing's size, as the overlay a render may blend in.
    void SetOverlay(const Picture &picture);
    bool HasOverlay() const { return !myOverlay.isNull(); }

    void Stamp(const cDMObject &obj);
    const std::vector<cDMObject> &Objects() const { return myObjects; }

    /// The background and the stamped shapes, nothing else: what the drawing hands back and saves.
    Picture CleanRender();
    /// The clean render, with `preview` (when given) drawn on top in `previewColor`, and the overlay
    /// blended over everything at one third when `overlayOn` and there is one.
    Picture Render(const cDMObject *preview, QRgb previewColor, bool overlayOn);

private:
    Picture myBackground;
    Picture myOverlay;
    QRgb myAmbient = qRgb(0, 0, 0);
    bool myUseBackground = false;
    std::vector<cDMObject> myObjects;
    /// Background and shapes, rebuilt when it is null.
    Picture myBase;
};

/// A new 32-bit picture of `size` with the whole of `picture` drawn into it, stretched in each direction
/// apart (the proportions are not kept), over black.
Picture StretchedPicture(const Picture &picture, QSize size);

/// Blends `overlay` over `drawing` in place, one third overlay and two thirds drawing per channel.
/// Both pictures are the same size, 32-bit and opaque.
void BlendOverlay(Picture &drawing, const Picture &overlay);

/// The picture the creator hands back: `drawing` as it is, or padded with a band of `ambient` at each
/// side, the drawing at (kPadBand, 0).
Picture HandBackPicture(const Picture &drawing, bool pad, QRgb ambient);
