// Shared by the two charstring interpreters and the replay of their
// operation lists: the bounds that keep a hostile font program finite, and
// the text form of one drawing operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdf::charstring {

// Bytes interpreted per glyph, subroutines included: subroutines that call
// one another many times over would otherwise take exponential time.
inline constexpr int64_t kMaxSteps = int64_t{1} << 16;
// Operations one glyph may produce.
inline constexpr size_t kMaxOperations = size_t{1} << 13;
// Work of all glyphs of one decoder, in bytes interpreted plus kOperationCost
// per operation produced: tens of thousands of ordinary glyphs, but only a
// few hundred that run into the limits above. Glyphs met after it is spent
// draw nothing.
inline constexpr int64_t kMaxDecoderWork = int64_t{1} << 25;
inline constexpr int64_t kOperationCost = 8;
// Operand stack depth; deeper pushes are refused (Type 2) or push the oldest
// operand out (Type 1, whose othersubr arguments stay behind on the stack).
inline constexpr size_t kMaxOperands = 513;
// Operation lists and shapes kept per decoder.
inline constexpr size_t kMaxCacheBytes = size_t{64} << 20;

// What ends the interpretation of one charstring or subroutine.
enum class TRunEnd { reEnd, reReturn, reEndChar, reAbort };

// Decimal integers, or at most six decimals with "." for other values.
std::string NumberText(double Value);
// Value rounded to six decimals, as it reads back from its text; values
// that are not finite become 0 and magnitudes are held below 2^31.
double Normalized(double Value);

// The name the Adobe standard encoding gives Code, as the accented-character
// operators use it; empty for codes it leaves free and outside 0-255.
std::string StandardGlyphName(int32_t Code);

// Appends "Name(a,b,...)" followed by Tag (a blank and letters, or empty).
void AppendOperation(std::vector<std::string>& Out, std::string_view Name, std::span<const double> Args,
                     std::string_view Tag = {});

// Splits an operation into its name and up to Max arguments; a missing or
// malformed argument reads as 0. Returns the number of arguments present.
size_t ParseOperation(std::string_view Entry, std::string_view& Name, double* Args, size_t Max);

}  // namespace pdf::charstring
