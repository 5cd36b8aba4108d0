#pragma once

#include "picture/Picture.h"

#include <QRectF>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

/// @brief The working core of the card layout editor, with no widget in sight: the presets, the size
///        checks and their messages, the empty card of the preview, its placement in the preview area,
///        and the low-resolution warning.

/// The colour both swatches take from a 4 x 6 inch preset, and the editor's first colour.
constexpr QRgb kLayoutKhaki = qRgb(0xAF, 0xAF, 0x80);

/// What the editor's controls hold apart from the preset popup: the six size texts as typed, the two
/// swatch colours and the four options with the colour-change kind.
struct LayoutEditorState
{
    /// Card width, card height, box width, box height, divider width, resolution.
    std::array<QString, 6> sizes{QStringLiteral("432"), QStringLiteral("288"), QStringLiteral("198"),
                                 QStringLiteral("230"), QStringLiteral("10"),  QStringLiteral("72")};
    QRgb backColor = kLayoutKhaki;
    QRgb dividerColor = kLayoutKhaki;
    bool cardBorder = false;
    bool pictureBorder = false;
    bool colorChange = false;
    bool roundedCorners = false;
    /// 0 black and white, 1 sepia.
    int colorChangeType = 0;

    bool operator==(const LayoutEditorState &) const = default;
};

/// The preset popup's rows in order; row 0, "Custom", keeps whatever the controls hold.
QStringList LayoutPresetNames();

/// The controls after choosing preset `row` (1 to 6) over `controls`: the six sizes, both colours and the
/// four options set; the colour-change kind kept. Row 0 and rows out of range change nothing.
LayoutEditorState ApplyLayoutPreset(LayoutEditorState controls, int row);

/// The five sizes the preview is drawn from, read from their fields as whole numbers.
struct LayoutSizes
{
    int cardWidth = 0;
    int cardHeight = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int dividerWidth = 0;
};

/// The five size texts (the resolution is never read) as whole numbers, with IntFromText.
LayoutSizes ReadLayoutSizes(const std::array<QString, 6> &sizes);

/// The first size check that `sizes` fail, as the message the user is shown; nothing when all pass.
/// Card sides 10 to 4000, boxes at least 5 and no wider than half the card nor higher than it, the
/// divider 0 to 150, checked in that order.
std::optional<QString> FirstLayoutSizeProblem(const LayoutSizes &sizes);

/// The empty card the preview shows: the card in the background colour, white boxes (with the corner
/// mask drawn over them and their frames as the options say), the divider, and the card frame, placed
/// as the composer places a card's parts.
/// @note The sizes must have passed FirstLayoutSizeProblem.
Picture DrawEmptyCard(const LayoutSizes &sizes, const LayoutEditorState &controls);

/// Where the preview card lies in the preview area: its own size centred when it fits inside strictly,
/// else reduced by steps of 1 % on real numbers until it does (or both sides are down to 1) and placed
/// at whole pixels.
struct LayoutPreviewFit
{
    QRectF place;
    bool scaled = false;
    int steps = 0;
};
LayoutPreviewFit FitLayoutPreview(QSize card, QSizeF area);

/// True when the typed box width or height (read as real numbers) exceeds the card maker's left
/// picture of `left`; never when there is no left picture (a height of 0 or less).
bool LowResolutionWarning(const QString &pictureWidth, const QString &pictureHeight, QSize left);
