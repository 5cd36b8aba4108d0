#pragma once

#include "picture/Picture.h"
#include "picture/StereoCombiner.h"

/// True when `picture` is set and has a side over the large-pair limit: such a picture is not turned by
/// a typed angle.
inline bool HasLargeSide(const Picture &picture)
{
    return !picture.isNull() &&
           (picture.width() > Module1::kLargePairSide || picture.height() > Module1::kLargePairSide);
}

/// True when both views are set and either has a side over the large-pair limit: the pair converts with
/// the options locked and a placeholder in the result area.
inline bool IsLargeDualPair(const Picture &left, const Picture &right)
{
    return !left.isNull() && !right.isNull() && (HasLargeSide(left) || HasLargeSide(right));
}
