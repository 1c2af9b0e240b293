// The picture a tiling pattern whose cell is one image shows over an upright
// rectangle of the page: the cell's image repeated at the pattern's steps,
// cut to the rectangle, at a modest resolution. The image list hands it out
// in place of the cell, which stretched over the area would show something
// the page does not.
#pragma once

#include <cstdint>

#include "pdf/graphics/pattern.h"
#include "pdf/render/image_list.h"
#include "pdf/render/listed_picture.h"

namespace pdf {

// Pixels per point of a tiled picture: at least the lower bound, so that a
// coarse image keeps sharp edges when it is scaled up, at most the upper.
inline constexpr double kMinTiledPixelsPerPoint = 2;
inline constexpr double kMaxTiledPixelsPerPoint = 4;
// Pixels of one tiled picture at most; a larger area is tiled coarser.
inline constexpr int64_t kMaxTiledPixels = int64_t{1} << 22;
// The cell image kept for tiling: its longest side and its pixels at most.
inline constexpr int32_t kMaxCellImageSide = 2048;
inline constexpr int64_t kMaxCellImagePixels = int64_t{1} << 22;

// Makes Item the picture Pattern's cell image shows over Area (default user
// space; the pattern's matrix maps pattern space there). Budget, the pixels
// the page may still spend on such pictures, bounds the picture and is
// reduced by it. False, Item untouched, when the pattern has no cell image,
// a matrix is singular, a step is zero or the area or budget is empty.
bool TiledPicture(const RADOPattern& Pattern, const TPDFPageArea& Area, int64_t& Budget, TPDFImageListItem& Item);

}  // namespace pdf
