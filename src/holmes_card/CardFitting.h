#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

/// @brief The stepwise fits of the card maker and its dialogs: each keeps its own factor, stop test and
///        truncation, and no side ever goes below 1. The two previews keep shrinking the longer side
///        once the other is down to 1, so that a very flat picture still fits; the others stop there.

/// How the card preview shows a card on a canvas of `canvas` pixels.
struct CardPreviewFit
{
    /// True: the card is drawn stretched over the whole canvas (it is at least as large both ways).
    bool fillsCanvas = false;
    /// Otherwise the card's size after the 0.95 steps, drawn centred on white.
    QSize size;
};
/// Steps of 0.95 (both sides truncated at every step) until the canvas is larger than the card both
/// ways; no step when the card is at least as large as the canvas both ways.
CardPreviewFit FitCardPreview(QSize card, QSizeF canvas);

/// The size a source picture is shown at in its 320 x 240 area, and whether it is stretched over the
/// whole area instead (a picture at least as large as the area both ways).
struct SourcePreviewFit
{
    bool fillsArea = false;
    QSize size;
};
/// Steps of 0.95 (truncated) until the picture is smaller than the area both ways.
SourcePreviewFit FitSourcePreview(QSize picture, QSizeF area);

/// The offset dialog's canvas: the box reduced by steps of 0.98 (truncated) until it fits 198 x 230.
QSize OffsetCanvasSize(QSize box);
/// The offset dialog's previews: the left picture reduced by steps of 0.98 (truncated) until one side
/// is no longer than the canvas's; no side is raised afterwards.
QSize OffsetPreviewSize(QSize picture, QSize canvas);
/// A slider position for a percent: Int(maximum x (percent / 100)).
int OffsetSliderValue(int maximum, qint64 percent);
/// A percent for a slider position: Int(value / maximum x 100), 0 for a maximum of 0 or less.
int OffsetPercent(int value, int maximum);

/// Source pixels per canvas pixel of the alignment preview: side / canvas side, truncated, at least 1.
int AlignmentScale(int pictureSide, int canvasSide);
/// The label of an alignment slider: "0", "+5", "-5".
QString AlignmentLabel(int value);

/// The print resolution of a custom layout: below 72 becomes 72, above 1200 becomes 1200.
qint64 ClampPrintResolution(qint64 resolution);
