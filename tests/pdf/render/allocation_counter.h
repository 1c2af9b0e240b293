// Counts the bytes this test program holds through operator new, so that a
// test can bound the memory a piece of work takes without timing it or
// lowering the process's limits. Memory from malloc (the drawing and codec
// libraries) is not counted.
#pragma once

#include <cstdint>

namespace rendertest {

// Bytes allocated through operator new and not yet freed.
int64_t LiveBytes();
// The most bytes live at once since the last ResetPeakBytes.
int64_t PeakBytes();
// Starts a new peak from the bytes live now.
void ResetPeakBytes();

}  // namespace rendertest
