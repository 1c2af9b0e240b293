// A picture of one-byte levels stretched smoothly over a whole one-byte
// surface, computed here to the byte the drawing layer gives: its generic
// resampler fetches and weighs every tap of every pixel anew, four channels
// at a time, where the weights here are worked out once per phase and only
// the one channel is summed.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Writes the SourceWidth levels of the picture's row Y into To.
using TLevelRowSource = std::function<void(int32_t Y, uint8_t* To)>;

// Takes row Y of the result: Width levels, and the Width coverages the same
// drawing of a picture covered everywhere leaves.
using TLevelRowSink = std::function<void(int32_t Y, const uint8_t* Levels, const uint8_t* Coverage)>;

// Gives Take, row by row from the top, what the drawing layer leaves on a
// cleared one-byte surface of Width x Height when it draws a one-byte
// picture of SourceWidth x SourceHeight, whose rows Rows writes, smoothly
// filtered and stretched over the whole surface, pixel centres at the
// halves. Rows is asked for each source row about once, in order. False,
// without a call, for a drawing computed otherwise by the drawing layer
// (the picture kept at its size) or past the sizes it takes.
bool StretchLevels(int32_t SourceWidth, int32_t SourceHeight, const TLevelRowSource& Rows, int32_t Width,
                   int32_t Height, const TLevelRowSink& Take);

}  // namespace platform
