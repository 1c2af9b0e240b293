// Playing an enhanced metafile into a new one, as a metafile canvas records
// what is played onto it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/drawing/metafile_recorder.h"

namespace platform {

// The enhanced metafile Source played into a new one of Width x Height
// device pixels, the source's picture (its frame on its reference device, or
// its bounds) drawn onto Dest, device pixels of the new picture. Each record
// is recorded as it was played, under one world transform that takes the
// source's logical coordinates to the new picture's pixels: the source's own
// mapping (map mode, window and viewport, world transform, with the states
// it saves and restores) is folded into it, so that the copy draws in plain
// pixels. Clip regions and the bounds of pictures, which the source gives in
// its device's pixels, are moved onto the new picture. An empty Dest stands
// for the picture at its own size, its top-left corner at the origin (a
// metafile whose size was never set). Empty when Source is not an enhanced
// metafile or has no area.
std::string ReplayEnhMetafile(std::string_view Source, int32_t Width, int32_t Height, const TPictureRect& Dest);

}  // namespace platform
