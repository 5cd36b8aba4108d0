#pragma once

#include <QStringList>

#include <array>

/// @brief The glasses codes: the output a stereo conversion makes, 0 to 4 the colour pairs, 5 to 10
///        the side-by-side and top/bottom layouts.
/// @note A window passes the index of the selected row of its glasses pop-up menu as the code, so the
///       order here is the order of every glasses menu; fill the menus from GlassesMenuCaptions().
enum class GlassesCode : int
{
    RedBlue = 0,
    YellowBlue = 1,
    BlueRed = 2,
    BlueYellow = 3,
    GreenMagenta = 4,
    SideBySideParallelFull = 5,
    SideBySideCrossFull = 6,
    SideBySideParallelHalfWidth = 7,
    SideBySideCrossHalfWidth = 8,
    TopAndBottomHalf = 9,
    TopAndBottomFull = 10,
};

/// The single-image window's sixth row: it paints depth as grey instead of a colour pair. The colour
/// rule passes its first colour through unchanged for this code.
constexpr int kGrayFillCode = 5;

/// Highest code of the colour pairs; codes above it are layouts (or grey fill in the single-image window).
constexpr int kLastColourPairCode = 4;

struct GlassesCaption
{
    const char *full;
    const char *shortForm; ///< the single-image window's row, or nullptr where it has none
};

// clang-format off
/// Captions by code. The double blank in the yellow row is the program's own and must stay.
inline constexpr std::array<GlassesCaption, 11> kGlassesCaptions = {{
    {"Red / Blue (Left Eye Red)",           "Red / Blue"},
    {"Yellow / Blue  (Left Eye Yellow)",    "Yellow / Blue"},
    {"Blue / Red (Left Eye Blue)",          "Blue / Red"},
    {"Blue / Yellow (Left Eye Blue)",       "Blue / Yellow"},
    {"Green / Magenta (Left Eye Green)",    "Green / Magenta"},
    {"Side-By-Side Parallel - Full",        "Gray Fill"},
    {"Side-By-Side Cross - Full",           nullptr},
    {"Side-By-Side Parallel - Half Width",  nullptr},
    {"Side-By-Side Cross - Half Width",     nullptr},
    {"Top and Bottom - Half",               nullptr},
    {"Top and Bottom - Full",               nullptr},
}};
// clang-format on

/// Which rows a glasses menu offers.
enum class GlassesMenu
{
    AllLayouts,      ///< the stereo-pair workspace: codes 0 to 10
    BatchStereo,     ///< the batch stereo-pair and sequence windows: codes 0 to 8
    ColourPairsOnly, ///< the depth-map anaglyph workspace and batch depth maps: codes 0 to 4
    SingleImage,     ///< the single-image window: the five short colour rows and "Gray Fill"
};

/// The captions of a glasses menu, row i being code i.
inline QStringList GlassesMenuCaptions(GlassesMenu menu)
{
    int lastCode = 10;
    switch (menu) {
    case GlassesMenu::AllLayouts:
        lastCode = 10;
        break;
    case GlassesMenu::BatchStereo:
        lastCode = 8;
        break;
    case GlassesMenu::ColourPairsOnly:
        lastCode = kLastColourPairCode;
        break;
    case GlassesMenu::SingleImage:
        lastCode = kGrayFillCode;
        break;
    }
    QStringList captions;
    for (int code = 0; code <= lastCode; ++code) {
        const GlassesCaption &row = kGlassesCaptions[code];
        captions << QString::fromUtf8(menu == GlassesMenu::SingleImage ? row.shortForm : row.full);
    }
    return captions;
}
