// The glyph drawer's side of the decoder: the Type 1 charstring interpreter,
// the hand-over of CFF glyphs to the Type 2 interpreter, the operation-list
// and shape caches, and the replay of operation lists into shapes.
#include <algorithm>
#include <array>
#include <cmath>

#include "pdf/core/byte_string.h"
#include "pdf/fonts/charstring_ops.h"
#include "pdf/fonts/type1_decoder.h"
#include "pdf/fonts/type2_interpreter.h"
#include "platform/runtime/checked_number.h"

namespace pdf {

using charstring::AppendOperation;
using charstring::Normalized;

namespace {

// Subroutine calls nest up to this level, the charstring itself being 1.
constexpr int32_t kMaxType1Level = 19;

TPDFXForm Translation(double X, double Y) { return {1, 0, 0, 1, X, Y}; }

}  // namespace

// Operand stack, othersubr results and flex state of one glyph.
struct TPDFType1Decoder::TType1State {
  // One state object is passed down through subroutine calls and seac components, so operands
  // pushed by a caller are there for the subroutine, and results left by it are there for the
  // caller.
  std::vector<double> Stack;
  std::vector<double> OtherResults;
  bool FlexOn = false;
  int32_t FlexCount = 0;
  // Seven (dx,dy) pairs: the move to the flex reference point, then the six deltas of the two
  // curves. Pair n sits at indexes 2n and 2n+1.
  std::array<double, 14> Flex{};
  bool InSeac = false;
  // Counts bytes that start a number or an operator, over the whole glyph including subroutines
  // and components, so nesting cannot restart the count.
  int64_t Steps = 0;
  int64_t Limit = 0;

  void Push(double V) {
    // A full stack drops its oldest operand instead of failing, which keeps the newest ones for
    // the next operator.
    if (Stack.size() >= charstring::kMaxOperands) Stack.erase(Stack.begin());
    Stack.push_back(Normalized(V));
  }
  double Pop() {
    // Underflow reads as zero, so a charstring with too few operands still yields an operation.
    if (Stack.empty()) return 0;
    const double v = Stack.back();
    Stack.pop_back();
    return v;
  }
  // The last Count operands in the order they were pushed.
  template <size_t Count>
  std::array<double, Count> PopN() {
    std::array<double, Count> values{};
    // Filled from the back because the top of the stack is the last operand. With a single 5 on
    // the stack, PopN<2> gives {0, 5}: the missing values are the leading ones.
    for (size_t i = Count; i-- > 0;) values[i] = Pop();
    return values;
  }
};

std::string TPDFType1Decoder::GetCharStringName(int32_t Index) const {
  if (Index < 0 || Index >= CharStringCount()) return {};
  return FProgram.CharStringNames[static_cast<size_t>(Index)];
}

const std::string* TPDFType1Decoder::FindSubr(int32_t Number) const {
  const TCharStringList& subrs = FProgram.Subrs;
  const std::vector<int32_t>& numbers = FProgram.SubrNumbers;
  // Subrs and SubrNumbers run in parallel. When the entries are numbered without gaps from 0, the
  // position equals the number and this test answers at once; otherwise the search below finds the
  // first entry with that number.
  if (Number >= 0 && static_cast<size_t>(Number) < subrs.size() && numbers[static_cast<size_t>(Number)] == Number)
    return &subrs[static_cast<size_t>(Number)];
  const auto it = std::find(numbers.begin(), numbers.end(), Number);
  return it == numbers.end() ? nullptr : &subrs[static_cast<size_t>(it - numbers.begin())];
}

// Once FWorkLeft is zero or negative, the limit is too, and RunType1 aborts on its first step.
// Later Type 1 glyphs then decode to an empty list.
int64_t TPDFType1Decoder::GlyphStepLimit() const { return std::min(charstring::kMaxSteps, FWorkLeft); }

void TPDFType1Decoder::ChargeGlyph(int64_t Steps) {
  // The charge includes the length of the current list, so this has to run after interpretation
  // and before FCharStack is replaced. The balance may go below zero.
  FWorkLeft -= Steps + charstring::kOperationCost * static_cast<int64_t>(FCharStack.size());
}

bool TPDFType1Decoder::CacheHasRoom(size_t Bytes) {
  // FCacheBytes stays at or below the maximum, so the subtraction cannot wrap. A refused entry
  // leaves the total unchanged, and a smaller one may still fit later. Both caches draw on this
  // total.
  if (Bytes > charstring::kMaxCacheBytes - FCacheBytes) return false;
  FCacheBytes += Bytes;
  return true;
}

bool TPDFType1Decoder::DecodeCharstring(const std::string& Name) {
  // A hit replaces FCharStack as a fresh decode would, and costs no work budget. Failures are
  // cached too, with Found false.
  if (const auto it = FDecodedCharStrings.find(Name); it != FDecodedCharStrings.end()) {
    FCharStack = it->second.Operations;
    return it->second.Found;
  }
  const bool result = FProgram.CharStringType == 2 ? DecodeType2Charstring(Name) : DecodeType1Charstring(Name);
  size_t bytes = Name.size() + 64;
  for (const std::string& entry : FCharStack) bytes += entry.size() + sizeof(std::string);
  // When the cache is full the result is still good for this call; the glyph is merely interpreted
  // and charged again next time. Found says that a charstring was run, not that it got as far as
  // endchar.
  if (CacheHasRoom(bytes)) FDecodedCharStrings.emplace(Name, TCachedOperations{FCharStack, result});
  return result;
}

bool TPDFType1Decoder::DecodeType2Charstring(const std::string& Name) {
  // The list opens with a zero side bearing, which makes the replay start at the origin. This
  // entry is all that remains when the glyph is missing or empty.
  FCharStack.assign(1, "hsbw(0,0)");
  const int32_t index = FProgram.FindCharString(Name);
  if (index < 0 || FProgram.CharStringValues[static_cast<size_t>(index)].empty()) return false;
  TPDFType2Interpreter interpreter(FProgram, FCharStack);
  ChargeGlyph(interpreter.Run(index, GlyphStepLimit()));
  return true;
}

bool TPDFType1Decoder::DecodeType1Charstring(const std::string& Name) {
  FCharStack.clear();
  const int32_t index = FProgram.FindCharString(Name);
  if (index < 0) return false;
  const std::string plain = DecryptCharString(FProgram.CharStringValues[static_cast<size_t>(index)]);
  if (plain.empty()) return false;
  TType1State state;
  state.Limit = GlyphStepLimit();
  // The result is ignored: operations gathered before an abort stay in the list, and the absence
  // of endchar is what later tells the replay that the glyph is incomplete.
  RunType1(state, plain, 1);
  ChargeGlyph(state.Steps);
  return true;
}

TPDFType1Decoder::TRunEnd TPDFType1Decoder::RunType1(TType1State& S, const std::string& Plain, int32_t Level) {
  size_t pos = 0;
  while (pos < Plain.size()) {
    if (++S.Steps > S.Limit || FCharStack.size() > charstring::kMaxOperations) return TRunEnd::reAbort;
    const auto v = static_cast<uint8_t>(Plain[pos++]);
    if (v >= 32) {
      // One-byte numbers cover -107 (byte 32) to 107 (byte 246).
      if (v <= 246) {
        S.Push(v - 139);
      } else if (v <= 254) {
        if (pos >= Plain.size()) break;
        const auto w = static_cast<uint8_t>(Plain[pos++]);
        // Two-byte numbers continue on both sides of that range: 247,0 gives 108 and 250,255 gives
        // 768 + 255 + 108 = 1131, while 251,0 gives -108 and 254,255 gives -1131.
        S.Push(v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108);
      } else {
        // Byte 255 introduces a signed 32-bit number, high byte first. A number cut off by the end
        // of the data ends the run without an endchar.
        if (pos + 4 > Plain.size()) break;
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u = (u << 8) | static_cast<uint8_t>(Plain[pos++]);
        S.Push(static_cast<int32_t>(u));
      }
      continue;
    }
    TRunEnd end = TRunEnd::reEnd;
    if (!Type1Operator(S, v, Plain, pos, Level, end)) return end;
  }
  return TRunEnd::reEnd;
}

// False when interpretation of this charstring stops, with End telling why.
bool TPDFType1Decoder::Type1Operator(TType1State& S, int32_t Op, const std::string& Plain, size_t& Pos, int32_t Level,
                                     TRunEnd& End) {
  const auto moveTo = [&](double DX, double DY) {
    // Between othersubrs 1 and 0, moves are recorded as flex points rather than emitted, since an
    // rmoveto in the list would close the subpath in the replay. The count is advanced by
    // othersubr 2, not here.
    if (S.FlexOn && S.FlexCount >= 0 && S.FlexCount <= 6) {
      S.Flex[static_cast<size_t>(S.FlexCount) * 2] = DX;
      S.Flex[static_cast<size_t>(S.FlexCount) * 2 + 1] = DY;
      return;
    }
    const double args[] = {DX, DY};
    AppendOperation(FCharStack, "rmoveto", args);
  };
  switch (Op) {
    case 1: AppendOperation(FCharStack, "hstem", S.PopN<2>()); break;
    case 3: AppendOperation(FCharStack, "vstem", S.PopN<2>()); break;
    case 4: moveTo(0, S.Pop()); break;
    case 5: AppendOperation(FCharStack, "rlineto", S.PopN<2>()); break;
    case 6: {
      const double args[] = {S.Pop(), 0};
      AppendOperation(FCharStack, "rlineto", args);
      break;
    }
    case 7: {
      const double args[] = {0, S.Pop()};
      AppendOperation(FCharStack, "rlineto", args);
      break;
    }
    case 8: AppendOperation(FCharStack, "rrcurveto", S.PopN<6>(), " rr"); break;
    case 9: FCharStack.emplace_back("closepath"); break;
    case 10: {
      const int32_t number = platform::RoundSaturated(S.Pop());
      // At the deepest level, or for an unknown number, the call is skipped and interpretation
      // goes on after it; the number has already been popped.
      const std::string* subr = Level < kMaxType1Level ? FindSubr(number) : nullptr;
      if (subr == nullptr) break;
      const TRunEnd sub = RunType1(S, DecryptCharString(*subr), Level + 1);
      // An endchar or an abort inside a subroutine must stop all its callers as well. A return, or
      // simply running out of bytes, resumes the caller.
      if (sub == TRunEnd::reEndChar || sub == TRunEnd::reAbort) {
        End = sub;
        return false;
      }
      break;
    }
    case 11: End = TRunEnd::reReturn; return false;
    case 13: AppendOperation(FCharStack, "hsbw", S.PopN<2>()); break;
    case 14:
      FCharStack.emplace_back("endchar");
      End = TRunEnd::reEndChar;
      return false;
    case 21: {
      const auto d = S.PopN<2>();
      moveTo(d[0], d[1]);
      break;
    }
    case 22: moveTo(S.Pop(), 0); break;
    case 30: {
      const auto a = S.PopN<4>();
      // The curve starts vertical and ends horizontal, so the first dx and last dy are filled in
      // as zero: 10 20 30 40 becomes 0,10,20,30,40,0. The next case mirrors this and gives
      // 10,0,20,30,0,40.
      const double args[] = {0, a[0], a[1], a[2], a[3], 0};
      AppendOperation(FCharStack, "rrcurveto", args, " vh");
      break;
    }
    case 31: {
      const auto a = S.PopN<4>();
      const double args[] = {a[0], 0, a[1], a[2], 0, a[3]};
      AppendOperation(FCharStack, "rrcurveto", args, " hv");
      break;
    }
    case 12: {
      if (Pos >= Plain.size()) break;
      const int32_t escape = static_cast<uint8_t>(Plain[Pos++]);
      // An accented character ends its charstring here without an endchar of its own; the entries
      // come from its components.
      if (escape == 6) {
        Type1Seac(S);
        End = TRunEnd::reEndChar;
        return false;
      }
      Type1Escape(S, escape);
      break;
    }
    default: break;
  }
  return true;
}

void TPDFType1Decoder::Type1Escape(TType1State& S, int32_t Op) {
  switch (Op) {
    case 0: FCharStack.emplace_back("dotsection"); break;
    case 1: FCharStack.emplace_back("vstem3"); break;
    case 2: FCharStack.emplace_back("hstem3"); break;
    case 7: AppendOperation(FCharStack, "sbw", S.PopN<4>()); break;
    case 12: {
      // The divisor is on top: 10 20 div pushes 0.5. Division by zero pushes 0.
      const double b = S.Pop(), a = S.Pop();
      S.Push(b == 0 ? 0 : a / b);
      break;
    }
    case 16: Type1OtherSubr(S); break;
    case 17:
      if (S.OtherResults.empty()) {
        S.Push(0);
      } else {
        S.Push(S.OtherResults.back());
        S.OtherResults.pop_back();
      }
      break;
    case 33: AppendOperation(FCharStack, "setcurrentpoint", S.PopN<2>()); break;
    default: break;
  }
}

// The othersubrs of flex (0, 1, 2) and hint replacement (3); the arguments of
// the others stay on the stack.
void TPDFType1Decoder::Type1OtherSubr(TType1State& S) {
  const int32_t number = platform::RoundSaturated(S.Pop());
  S.Pop();  // the argument count
  switch (number) {
    case 0: {
      const double endY = S.Pop(), endX = S.Pop();
      S.Pop();  // flex height
      // Emitted when exactly seven points were counted; with another count the recorded moves are
      // dropped.
      if (S.FlexCount == 7) AppendOperation(FCharStack, "flex", S.Flex);
      S.FlexOn = false;
      S.FlexCount = 0;
      if (S.OtherResults.size() < charstring::kMaxOperands) {
        // Results come back last in, first out, so Y goes in first: two pops then push X and Y in
        // the order setcurrentpoint takes them.
        S.OtherResults.push_back(endY);
        S.OtherResults.push_back(endX);
      }
      break;
    }
    case 1:
      S.FlexOn = true;
      S.FlexCount = 0;
      break;
    case 2:
      if (S.FlexCount <= 7) ++S.FlexCount;
      break;
    case 3:
      // In the usual sequence "pop callsubr" follows, so this answer makes it call subroutine 3
      // instead of the hint subroutine that was passed as argument.
      if (S.OtherResults.size() < charstring::kMaxOperands) S.OtherResults.push_back(3);
      break;
    default: break;
  }
}

// Base glyph, then the "seac" operation, then the accent, each interpreted
// in place. An accented character inside a component is refused.
void TPDFType1Decoder::Type1Seac(TType1State& S) {
  // The operands were pushed as asb, adx, ady, bchar, achar, hence this reverse order.
  const int32_t achar = platform::RoundSaturated(S.Pop()), bchar = platform::RoundSaturated(S.Pop());
  const double ady = S.Pop(), adx = S.Pop(), asb = S.Pop();
  const std::string base = charstring::StandardGlyphName(bchar);
  const std::string accent = charstring::StandardGlyphName(achar);
  if (S.InSeac || base.empty() || accent.empty()) return;
  S.InSeac = true;
  const auto component = [&](const std::string& Name) {
    const int32_t index = FProgram.FindCharString(Name);
    if (index < 0) return;
    // Leftover operands of the composite or the base glyph must not reach the next component.
    // Steps and Limit carry on, so both components share the glyph's allowance.
    S.Stack.clear();
    RunType1(S, DecryptCharString(FProgram.CharStringValues[static_cast<size_t>(index)]), 1);
  };
  component(base);
  const double args[] = {asb, adx, ady};
  AppendOperation(FCharStack, "seac", args);
  component(accent);
  S.InSeac = false;
}

// Pen and side-bearing point in glyph units; the seac flag stops hsbw and
// sbw from moving the pen, so that the accent starts where seac put it.
void TPDFType1Decoder::ReplayOperations(TPDFGenericShape& Shape, bool& Complete) const {
  double penX = 0, penY = 0, sbX = 0, sbY = 0;
  bool seac = false, open = false;
  Complete = false;
  const auto closeSubpath = [&] {
    if (open) Shape.ClosePath();
    open = false;
  };
  const auto ensureOpen = [&] {
    // Drawing may resume after a closepath without a move; the new subpath then begins at the
    // current pen position.
    if (!open) Shape.MoveTo(penX, penY);
    open = true;
  };
  const auto curve = [&](const double* D) {
    ensureOpen();
    // Each control point is relative to the one before it, and the pen ends on the curve's end
    // point, ready for the next operation.
    const double ax = penX + D[0], ay = penY + D[1];
    const double bx = ax + D[2], by = ay + D[3];
    penX = bx + D[4];
    penY = by + D[5];
    Shape.AddBezierToPath(ax, ay, bx, by, penX, penY);
  };
  double a[14];
  for (const std::string& entry : FCharStack) {
    std::string_view name;
    charstring::ParseOperation(entry, name, a, 14);
    if (name == "rrcurveto") {
      curve(a);
    } else if (name == "rlineto") {
      ensureOpen();
      penX += a[0];
      penY += a[1];
      Shape.AddLineToPath(penX, penY);
    } else if (name == "rmoveto" || name == "hmoveto" || name == "vmoveto") {
      closeSubpath();
      penX += name == "vmoveto" ? 0 : a[0];
      // The single argument of vmoveto is a dy and sits in a[0]; hmoveto leaves Y alone.
      penY += name == "rmoveto" ? a[1] : name == "vmoveto" ? a[0] : 0;
      Shape.MoveTo(penX, penY);
      open = true;
    } else if (name == "hsbw" || name == "sbw") {
      sbX = a[0];
      if (name == "sbw") sbY = a[1];
      if (!seac) {
        penX = sbX;
        penY = name == "sbw" ? sbY : 0;
      }
    } else if (name == "setcurrentpoint") {
      penX = a[0];
      penY = a[1];
    } else if (name == "flex") {
      // The reference point is passed over, not drawn to.
      const double first[] = {a[0] + a[2], a[1] + a[3], a[4], a[5], a[6], a[7]};
      curve(first);
      curve(a + 8);
    } else if (name == "t2flex") {
      curve(a);
      curve(a + 6);
    } else if (name == "closepath") {
      closeSubpath();
    } else if (name == "endchar") {
      closeSubpath();
      // The replay does not stop here, because in an accented glyph the base's endchar comes
      // before the seac entry and the accent's outline.
      Complete = true;
    } else if (name == "seac") {
      closeSubpath();
      // The accent starts at the side-bearing point last set, moved by adx and ady; a[0], the asb
      // operand, is not used.
      penX = sbX + a[1];
      penY = sbY + a[2];
      seac = true;
    }
  }
}

bool TPDFType1Decoder::RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                      const std::string& CharName) {
  TPDFXForm m = Mat;
  if (FProgram.FontMatrixScaling != 1.0) {
    const TPDFXForm scale{FProgram.FontMatrixScaling, 0, 0, FProgram.FontMatrixScaling, 0, 0};
    MultiplyXForm(m, scale, m);
  }
  MultiplyXForm(m, Translation(RX, RY), m);
  if (const auto it = FCharShapes.find(CharName); it != FCharShapes.end()) {
    // A hit skips decoding, so CharStack still holds the operations of whichever glyph was decoded
    // last. The shape is kept in glyph units, and one entry serves every matrix.
    Canvas.DrawShape(it->second->Shape, m);
    return it->second->Drawn;
  }
  auto cached = std::make_unique<TCachedShape>();
  // The result can be ignored: a glyph without a charstring replays to an empty shape with Drawn
  // false. An incomplete glyph is drawn as far as it got, and the caller learns of it from the
  // return value.
  DecodeCharstring(CharName);
  ReplayOperations(cached->Shape, cached->Drawn);
  Canvas.DrawShape(cached->Shape, m);
  // Read before the move below, after which cached may no longer own the shape.
  const bool drawn = cached->Drawn;
  const size_t bytes = CharName.size() + 96 +
                       static_cast<size_t>(cached->Shape.CommandSize()) * sizeof(TPDFGenericShapeCommand);
  if (CacheHasRoom(bytes)) FCharShapes.emplace(CharName, std::move(cached));
  return drawn;
}

}  // namespace pdf
