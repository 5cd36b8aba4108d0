#pragma once

#include "Picture.h"

#include <array>
#include <functional>
#include <optional>

/// @brief The options of a depth-map conversion, as the window's controls hold them.
struct DepthmapOptions
{
    int glasses = 0;            ///< colour pair code 0 to 4
    int depth = 7;              ///< depth slider 1 to 10; the largest shift is twice this
    bool scaleToPicture = true; ///< stretch the depth map to the picture's size
    bool invert = false;        ///< swap near and far (the midpoint is then ignored)
    int midpoint = 0;           ///< 5 to 255 replaces the levels 0 to 5 by this grey; below 5 nothing
    bool blur = false;          ///< blur the working depth map
    int blurRadius = 1;         ///< 1 to 100 pixels
};

/// How a conversion ended. The missing inputs are tested in this order: the depth map first.
enum class DepthmapOutcome
{
    Converted,
    MissingDepthmap,
    MissingPicture,
    BlurFailed,
};

struct DepthmapResult
{
    DepthmapOutcome outcome = DepthmapOutcome::Converted;
    Picture image; ///< the anaglyph when converted, else nil
};

/// Progress of the walk: `value` from 0 to `maximum` - 1, where `maximum` (at least 1) is the working
/// depth map's width. Called on the calling thread between bands of rows.
using DepthmapProgress = std::function<void(int value, int maximum)>;

/// The level map the options ask for: nothing when the levels stay as they are.
std::optional<std::array<quint8, 256>> DepthmapLevels(const DepthmapOptions &options);

/// The working depth map: the depth map stretched to the picture (or at its own size), levelled or
/// inverted, blurred. Nil only when the blur fails. Neither input is changed.
/// @throws NilObjectException for a nil input.
Picture WorkingDepthmap(const Picture &picture, const Picture &depth, const DepthmapOptions &options);

/// The depth-map anaglyph: each picture pixel covered by the working depth map moves sideways by its
/// depth (DepthShift) into the left-eye channels of the output; the right-eye channels stay the
/// picture's. Where several pixels of a row land on one place, the one furthest right wins. The output
/// has the picture's size; what the depth map does not cover or no pixel lands on is the plain picture.
/// @note A pure function of its arguments: the window and the batch conversion share it.
/// @throws OutOfBoundsException for a picture that cannot be made or options out of range.
DepthmapResult ConvertDepthmap(const Picture &picture, const Picture &depth, const DepthmapOptions &options,
                               const DepthmapProgress &progress = {});
