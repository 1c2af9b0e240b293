/*
 * Turns the Type 2 charstring of one glyph into a list of textual operations. RunType2 decodes
 * numbers onto an operand stack and passes the remaining bytes to Type2Operator, which hands them
 * on to the handlers for stems, masks, escapes, paths and endchar. Subroutine calls re-enter
 * RunType2 with the same state, so the stack, the hint count and the step count carry across them.
 * Accent components share that state too, except for a hint context of their own. FFDSel must be
 * set before decoding starts, because local subroutines are looked up through it.
 */
#include "pdf/fonts/type2_interpreter.h"

#include "platform/runtime/checked_number.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pdf {

using charstring::AppendOperation;
using charstring::Normalized;

namespace {

// Subroutines nest up to ten levels below the charstring (level 0).
constexpr int32_t kMaxType2Level = 10;
// Valid indices are 0 to 32. Type2Escape ignores a store outside them, and pushes nothing for such
// a load.
constexpr int32_t kTransientSize = 33;
// Far above the 96 stem hints a charstring may declare; it bounds the
// length of a mask entry.
constexpr int32_t kMaxHints = 1 << 12;

// A call operand is the subroutine's index minus this bias, so that negative numbers are useful
// too: with 100 subroutines, operand -107 calls entry 0 and -8 calls entry 99.
int32_t SubrBias(size_t Count) {
  if (Count < 1240) return 107;
  if (Count < 33900) return 1131;
  return 32768;
}

}  // namespace

struct TPDFType2Interpreter::TType2State {
  std::vector<double> Stack;
  std::array<double, kTransientSize> Transient{};
  THintStack Hint;
  double Width = 0;  // taken from the operands, not used
  // Set while the components are drawn, so that an endchar with four operands inside one cannot
  // start another accented character.
  bool InSeac = false;
  // Counts decoded tokens, plus the operands of stems and the bits of masks, so that long entries
  // are charged for their length.
  int64_t Steps = 0;
  int64_t Limit = 0;
  // Must not be 0, since the shifts and xors of the random operator would then give 0 for good.
  // The fixed start makes each run repeat the same numbers.
  uint32_t Seed = 0x9E3779B9u;

  void Push(double V) {
    // Operands past the cap are dropped and the earlier ones stay.
    if (Stack.size() < charstring::kMaxOperands) Stack.push_back(Normalized(V));
  }
  double Pop() {
    if (Stack.empty()) return 0;
    const double v = Stack.back();
    Stack.pop_back();
    return v;
  }
  // Missing operands read as 0, so handlers need not check the count before building an operation.
  double At(size_t I) const { return I < Stack.size() ? Stack[I] : 0; }
  // The width rule: while no width has been taken, the first stack-clearing
  // operator with an extra operand gives up its bottom operand as the width.
  void TakeWidth(bool Extra) {
    if (!Hint.FirstClear) return;
    // Cleared even when there was no extra operand; otherwise a later operator would lose a real
    // operand as the width.
    Hint.FirstClear = false;
    if (Extra && !Stack.empty()) {
      Width = Stack.front();
      Stack.erase(Stack.begin());
    }
  }
};

const TCharStringList* TPDFType2Interpreter::LocalSubrs() const {
  if (FFDSel < 0) return &FProgram.Subrs;
  const auto fd = static_cast<size_t>(FFDSel);
  // Null for a dictionary index beyond the list; the call operator then does nothing but consume
  // its operand.
  return fd < FProgram.CIDSubrs.size() ? FProgram.CIDSubrs[fd].get() : nullptr;
}

int64_t TPDFType2Interpreter::Run(int32_t Index, int64_t Limit) {
  FFDSel = FProgram.FontDictOf(Index);
  TType2State state;
  state.Limit = Limit;
  RunType2(state, FProgram.CharStringValues[static_cast<size_t>(Index)], 0);
  // Can exceed Limit: the count is raised before it is compared, and stems and masks add theirs in
  // bulk.
  return state.Steps;
}

// Changes FFDSel even when the name is not found, which is why Type2EndChar saves and restores it.
int32_t TPDFType2Interpreter::FindCharString(const std::string& Name) {
  const int32_t index = FProgram.FindCharString(Name);
  FFDSel = FProgram.FontDictOf(index);
  return index;
}

// A number cut off by the end of the code stops the loop and gives reEnd, the same as running out
// of bytes. A calling level carries on after reEnd or reReturn, while reEndChar and reAbort unwind
// through every level.
TPDFType2Interpreter::TRunEnd TPDFType2Interpreter::RunType2(TType2State& S, const std::string& Code, int32_t Level) {
  size_t pos = 0;
  while (pos < Code.size()) {
    if (++S.Steps > S.Limit || FCharStack.size() > charstring::kMaxOperations) return TRunEnd::reAbort;
    const auto v = static_cast<uint8_t>(Code[pos++]);
    if (v >= 32 && v <= 246) {
      // One byte covers -107 to 107; 139 stands for 0.
      S.Push(v - 139);
    } else if (v >= 247 && v <= 254) {
      if (pos >= Code.size()) break;
      const auto w = static_cast<uint8_t>(Code[pos++]);
      // Two bytes continue where one stops: 247 0 gives 108, 250 255 gives 1131, 251 0 gives -108
      // and 254 255 gives -1131.
      S.Push(v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108);
    } else if (v == 28) {
      if (pos + 2 > Code.size()) break;
      // The cast to 16 bits restores the sign: FF FE gives -2.
      S.Push(static_cast<int16_t>((static_cast<uint8_t>(Code[pos]) << 8) | static_cast<uint8_t>(Code[pos + 1])));
      pos += 2;
    } else if (v == 255) {
      if (pos + 4 > Code.size()) break;
      uint32_t u = 0;
      for (int k = 0; k < 4; ++k) u = (u << 8) | static_cast<uint8_t>(Code[pos++]);
      // Signed 16.16 fixed point: 00 01 80 00 gives 1.5 and FF FF 80 00 gives -0.5.
      S.Push(static_cast<int32_t>(u) / 65536.0);
    } else {
      TRunEnd end = TRunEnd::reEnd;
      if (!Type2Operator(S, v, Code, pos, Level, end)) return end;
    }
  }
  return TRunEnd::reEnd;
}

// Returns false when the current charstring must stop, with the reason in End. Pos already stands
// after the operator and moves on only for masks and escapes, which read further bytes.
bool TPDFType2Interpreter::Type2Operator(TType2State& S, int32_t Op, const std::string& Code, size_t& Pos,
                                         int32_t Level, TRunEnd& End) {
  switch (Op) {
    case 1:
    case 18: Type2Stems(S, "hstem"); return true;
    case 3:
    case 23: Type2Stems(S, "vstem"); return true;
    case 19: Type2Mask(S, "hintmask", Code, Pos); return true;
    case 20: Type2Mask(S, "cntrmask", Code, Pos); return true;
    case 10:
    case 29: {
      const TCharStringList* subrs = Op == 10 ? LocalSubrs() : &FProgram.GlobalSubrs;
      // Widened to 64 bits so that adding the bias to a saturated operand cannot overflow.
      const int64_t index = int64_t{platform::RoundSaturated(S.Pop())} +
                            (subrs == nullptr ? 0 : SubrBias(subrs->size()));
      // A call that cannot be made is skipped, and decoding goes on with the next byte.
      if (subrs == nullptr || Level >= kMaxType2Level || index < 0 || static_cast<size_t>(index) >= subrs->size())
        return true;
      const TRunEnd sub = RunType2(S, (*subrs)[static_cast<size_t>(index)], Level + 1);
      if (sub == TRunEnd::reEndChar || sub == TRunEnd::reAbort) {
        End = sub;
        return false;
      }
      return true;
    }
    case 11: End = TRunEnd::reReturn; return false;
    case 14:
      Type2EndChar(S);
      End = TRunEnd::reEndChar;
      return false;
    case 12:
      if (Pos < Code.size()) Type2Escape(S, static_cast<uint8_t>(Code[Pos++]));
      return true;
    default:
      // Type2Path leaves the stack alone when it returns false, so an unknown operator keeps its
      // operands for the next one.
      if (!Type2Path(S, Op)) FCharStack.push_back("Unknown: " + std::to_string(Op));
      return true;
  }
}

// Moves, lines and curves; false for an operator that is none of them.
bool TPDFType2Interpreter::Type2Path(TType2State& S, int32_t Op) {
  std::vector<std::string>& out = FCharStack;
  // k is a cursor over the operands: left() counts those from k on, and a(I) reads relative to it.
  size_t k = 0;
  const auto left = [&] { return S.Stack.size() - std::min(k, S.Stack.size()); };
  const auto a = [&](size_t I) { return S.At(k + I); };
  const auto curve = [&](std::initializer_list<double> Args, const char* Tag) {
    AppendOperation(out, "rrcurveto", std::span<const double>(Args.begin(), Args.size()), Tag);
  };
  const auto line = [&](double DX, double DY, const char* Tag) {
    const double args[] = {DX, DY};
    AppendOperation(out, "rlineto", args, Tag);
  };
  switch (Op) {
    case 21: {
      S.TakeWidth(S.Stack.size() % 2 == 1);
      // Applies when the width was taken earlier: an odd count still gives up its bottom operand.
      if (S.Stack.size() % 2 == 1) S.Stack.erase(S.Stack.begin());
      const double args[] = {S.At(0), S.At(1)};
      AppendOperation(out, "rmoveto", args);
      break;
    }
    case 22:
    case 4: {
      // These moves need one operand, so an even count signals a width.
      S.TakeWidth(S.Stack.size() % 2 == 0);
      const std::string d = charstring::NumberText(S.At(0));
      out.push_back(Op == 22 ? "rmoveto(" + d + ",0)" : "rmoveto(0, " + d + ")");
      break;
    }
    case 5:
      for (; left() >= 2; k += 2) line(a(0), a(1), "");
      break;
    case 6:
    case 7:
      // The direction flips with each operand: 10 20 30 after operator 6 draws (10,0), (0,20) and
      // (30,0).
      for (bool horizontal = Op == 6; left() >= 1; ++k, horizontal = !horizontal)
        horizontal ? line(a(0), 0, "") : line(0, a(0), "");
      break;
    case 8:
      for (; left() >= 6; k += 6) curve({a(0), a(1), a(2), a(3), a(4), a(5)}, " rr");
      // Only whole curves are removed; up to five operands left over stay on the stack, whereas
      // the other drawing cases clear it.
      S.Stack.erase(S.Stack.begin(), S.Stack.begin() + static_cast<std::ptrdiff_t>(k));
      return true;
    case 24:
      // Eight, not six, so that two operands remain for the closing line: 14 operands give two
      // curves and a line.
      for (; left() >= 8; k += 6) curve({a(0), a(1), a(2), a(3), a(4), a(5)}, "");
      if (left() >= 2) line(a(0), a(1), " cl");
      break;
    case 25:
      // The mirror case: lines are drawn while a full curve would still remain, so 10 operands
      // give two lines and a curve.
      for (; left() >= 8; k += 2) line(a(0), a(1), "");
      if (left() >= 6) curve({a(0), a(1), a(2), a(3), a(4), a(5)}, " lc");
      break;
    case 26:
    case 27: {
      double first = 0;
      // An odd count puts the first curve's start offset on the other axis at the bottom; later
      // curves use 0.
      if (S.Stack.size() % 2 == 1) first = S.At(k++);
      for (; left() >= 4; k += 4, first = 0) {
        if (Op == 26)
          curve({first, a(0), a(1), a(2), 0, a(3)}, " vv");
        else
          curve({a(0), first, a(1), a(2), a(3), 0}, " hh");
      }
      break;
    }
    case 30:
    case 31: {
      // Curves alternate between starting vertical and starting horizontal;
      // the odd last operand belongs to the last curve.
      const size_t n = S.Stack.size();
      // Must be read before k advances: five operands left means this is the last curve and the
      // fifth is its end offset on the other axis.
      const auto e = [&] { return left() == 5 ? a(4) : 0.0; };
      const auto vertical = [&](const char* Tag, bool LastFree) {
        curve({0, a(0), a(1), a(2), a(3), LastFree ? e() : 0.0}, Tag);
        k += 4;
      };
      const auto horizontal = [&](const char* Tag, bool LastFree) {
        curve({a(0), 0, a(1), a(2), LastFree ? e() : 0.0, a(3)}, Tag);
        k += 4;
      };
      const bool v = Op == 30;
      // An odd number of curves: one, then pairs. With 13 operands the curves take 4, 4 and 5.
      if (n >= 4 && (n - 4) % 8 <= 1) {
        v ? vertical(" vh1", true) : horizontal(" hv1", true);
        while (left() >= 8) {
          v ? horizontal(" vh2", false) : vertical(" hv2", false);
          v ? vertical(" vh3", true) : horizontal(" hv3", true);
        }
      } else if (n >= 8 && n % 8 <= 1) {
        // An even number of curves: 17 operands make four, the last taking 5. Counts that fit
        // neither form, such as 6, draw nothing.
        while (left() >= 8) {
          v ? vertical(" vh4", false) : horizontal(" hv4", false);
          v ? horizontal(" vh5", true) : vertical(" hv5", true);
        }
      }
      break;
    }
    default: return false;
  }
  S.Stack.clear();
  return true;
}

void TPDFType2Interpreter::Type2Stems(TType2State& S, const char* Name) {
  S.TakeWidth(S.Stack.size() % 2 == 1);
  AppendOperation(FCharStack, Name, S.Stack);
  // Two operands make one stem. Five operands at the first clearing operator are a width and two
  // stems.
  S.Hint.HintCount = std::min<int32_t>(S.Hint.HintCount + static_cast<int32_t>(S.Stack.size() / 2), kMaxHints);
  S.Steps += static_cast<int64_t>(S.Stack.size());
  S.Stack.clear();
}

// One mask bit per declared stem, read from the bytes after the operator.
void TPDFType2Interpreter::Type2Mask(TType2State& S, const char* Name, const std::string& Code, size_t& Pos) {
  // Operands still waiting before a mask are vertical stems without an operator of their own, and
  // must be counted before the mask's length is known.
  if (!S.Stack.empty()) Type2Stems(S, "vstem");
  const auto count = static_cast<size_t>(S.Hint.HintCount);
  std::string entry = std::string(Name) + "(";
  for (size_t i = 0; i < count; ++i) {
    const size_t at = Pos + i / 8;
    // The highest bit comes first, and bits past the end of the code read as 0: three stems and
    // the byte A0 give 1,0,1.
    const bool set = at < Code.size() && (static_cast<uint8_t>(Code[at]) & (0x80 >> (i % 8))) != 0;
    if (i > 0) entry += ',';
    entry += set ? '1' : '0';
  }
  FCharStack.push_back(entry + ")");
  S.Steps += static_cast<int64_t>(count);
  // Rounded up to whole bytes: 9 stems take 2.
  size_t skip = (count + 7) / 8;
  if (skip == 0 && Name[0] == 'h') skip = 1;
  Pos = std::min(Pos + skip, Code.size());
}

void TPDFType2Interpreter::Type2Escape(TType2State& S, int32_t Op) {
  if (Op >= 34 && Op <= 37) {
    Type2Flex(S, Op);
    return;
  }
  switch (Op) {
    case 3:
    case 4: {
      // The declarators run left to right, so b receives the top operand and a the one below it.
      const double b = S.Pop(), a = S.Pop();
      S.Push(Op == 3 ? (a != 0 && b != 0) : (a != 0 || b != 0));
      break;
    }
    case 5: S.Push(S.Pop() == 0); break;
    case 9: S.Push(std::fabs(S.Pop())); break;
    case 10:
    case 11:
    case 12:
    case 24: {
      const double b = S.Pop(), a = S.Pop();
      S.Push(Op == 10 ? a + b : Op == 11 ? a - b : Op == 24 ? a * b : (b == 0 ? 0 : a / b));
      break;
    }
    case 14: S.Push(-S.Pop()); break;
    case 15: {
      const double b = S.Pop(), a = S.Pop();
      S.Push(a == b);
      break;
    }
    case 18: S.Pop(); break;
    case 20: {
      const int32_t b = platform::RoundSaturated(S.Pop());
      const double a = S.Pop();
      if (b >= 0 && b < kTransientSize) S.Transient[static_cast<size_t>(b)] = a;
      break;
    }
    case 21: {
      const int32_t b = platform::RoundSaturated(S.Pop());
      if (b >= 0 && b < kTransientSize) S.Push(S.Transient[static_cast<size_t>(b)]);
      break;
    }
    case 22: {
      const double q = S.Pop(), p = S.Pop(), s2 = S.Pop(), s1 = S.Pop();
      // The operands from the bottom are s1 s2 p q: 5 7 1 2 leaves 5.
      S.Push(p <= q ? s1 : s2);
      break;
    }
    case 23:
      S.Seed ^= S.Seed << 13;
      S.Seed ^= S.Seed >> 17;
      S.Seed ^= S.Seed << 5;
      // The result lies from 0.000001 to 1 and is never 0.
      S.Push((S.Seed % 1000000 + 1) / 1e6);
      break;
    case 26: {
      const double b = S.Pop();
      S.Push(b < 0 ? 0 : std::sqrt(b));
      break;
    }
    case 27: {
      const double b = S.Pop();
      S.Push(b);
      S.Push(b);
      break;
    }
    case 28: {
      const double b = S.Pop(), a = S.Pop();
      S.Push(b);
      S.Push(a);
      break;
    }
    case 29: {
      const int32_t i = platform::RoundSaturated(S.Pop());
      const size_t n = S.Stack.size();
      // A negative index copies the top operand: with 10 20 30 on the stack, -1 gives 30 and 1
      // gives 20.
      const size_t back = i < 0 ? 0 : static_cast<size_t>(i);
      S.Push(back < n ? S.Stack[n - 1 - back] : 0);
      break;
    }
    case 30: {
      const int32_t j = platform::RoundSaturated(S.Pop()), count = platform::RoundSaturated(S.Pop());
      if (count <= 0 || S.Stack.size() < 2) break;
      const auto n = static_cast<int64_t>(std::min<size_t>(static_cast<size_t>(count), S.Stack.size()));
      // Brings a negative shift into 0 to n-1: -1 with n = 3 becomes 2.
      const int64_t shift = ((j % n) + n) % n;
      // A positive shift moves operands from the top to the bottom of the group: 1 2 3 rolled by 1
      // becomes 3 1 2.
      std::rotate(S.Stack.end() - n, S.Stack.end() - shift, S.Stack.end());
      break;
    }
    default: break;
  }
}

// flex, hflex, hflex1 and flex1 as one "t2flex" operation of twelve values
// and the depth.
void TPDFType2Interpreter::Type2Flex(TType2State& S, int32_t Op) {
  const auto a = [&S](size_t I) { return S.At(I); };
  std::array<double, 13> v{};
  if (Op == 35) {
    for (size_t i = 0; i < 13; ++i) v[i] = a(i);
  } else if (Op == 34) {
    // The curve leaves and rejoins the same horizontal line, so the second curve undoes the first
    // one's rise, a(2).
    v = {a(0), 0, a(1), a(2), a(3), 0, a(4), 0, a(5), -a(2), a(6), 0, 50};
  } else if (Op == 36) {
    v = {a(0), a(1), a(2), a(3), a(4), 0, a(5), 0, a(6), a(7), a(8), -(a(1) + a(3) + a(7)), 50};
  } else {
    double dx = 0, dy = 0;
    for (size_t i = 0; i < 10; i += 2) {
      v[i] = a(i);
      v[i + 1] = a(i + 1);
      dx += a(i);
      dy += a(i + 1);
    }
    // The eleventh operand runs along the longer axis and the other axis returns to its start:
    // sums of 100 and 10 give an end step of (a(10), -10).
    const bool wide = std::fabs(dx) > std::fabs(dy);
    v[10] = wide ? a(10) : -dx;
    v[11] = wide ? -dy : a(10);
    v[12] = 50;
  }
  // The negated and summed values did not pass through Push.
  for (double& x : v) x = Normalized(x);
  AppendOperation(FCharStack, "t2flex", v);
  S.Stack.clear();
}

// A seac component in a hint context of its own.
void TPDFType2Interpreter::Type2Component(TType2State& S, int32_t Index) {
  // The caller must have selected the component's font dictionary. Steps is not reset, so after
  // the base overruns the limit the accent stops at its first byte.
  const THintStack outer = S.Hint;
  S.Hint = THintStack();
  S.Stack.clear();
  RunType2(S, FProgram.CharStringValues[static_cast<size_t>(Index)], 0);
  S.Hint = outer;
}

// endchar, with the accented-character form when four operands remain.
void TPDFType2Interpreter::Type2EndChar(TType2State& S) {
  // endchar takes no operands or four, so one or five means a width.
  S.TakeWidth(S.Stack.size() == 1 || S.Stack.size() == 5);
  if (S.Stack.size() > 4) S.Stack.erase(S.Stack.begin(), S.Stack.end() - 4);
  if (S.Stack.size() == 4 && !S.InSeac) {
    const double adx = S.At(0), ady = S.At(1);
    const std::string base = charstring::StandardGlyphName(platform::RoundSaturated(S.At(2)));
    const std::string accent = charstring::StandardGlyphName(platform::RoundSaturated(S.At(3)));
    const int32_t outerFD = FFDSel;
    // Both glyphs are looked up before anything is drawn, so a missing one leaves out the whole
    // accented character.
    const int32_t baseIndex = base.empty() ? -1 : FindCharString(base);
    const int32_t accentIndex = accent.empty() ? -1 : FindCharString(accent);
    if (baseIndex >= 0 && accentIndex >= 0) {
      S.InSeac = true;
      // The lookup of the accent left FFDSel on its dictionary, so the base must be selected
      // again.
      FindCharString(base);
      Type2Component(S, baseIndex);
      const double args[] = {0, adx, ady};
      AppendOperation(FCharStack, "seac", args);
      FindCharString(accent);
      Type2Component(S, accentIndex);
      S.InSeac = false;
    }
    FFDSel = outerFD;
  }
  S.Stack.clear();
  // Components pass through here as well, so an accented glyph can list endchar after the base,
  // after the accent and at its own end.
  FCharStack.emplace_back("endchar");
}

}  // namespace pdf
