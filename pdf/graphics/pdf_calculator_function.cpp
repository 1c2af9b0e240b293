/*
 * Compiles the text of a PostScript calculator function once into a flat list of instructions and
 * interprets that list at each evaluation. Procedures in braces are stored inline, each behind an
 * instruction that holds the index just past its body, so the interpreter can step over a body and
 * come back to it when if or ifelse selects it. An evaluation starts with the inputs on the stack
 * and takes the outputs from its top. Popping an empty stack gives 0 and is no error, while a full
 * stack or a zero divisor ends the evaluation as failed.
 */
#include "pdf/graphics/pdf_calculator_function.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

#include "pdf/core/numbers.h"

namespace pdf {

namespace {

using TOperator = TPDFType4Function::TOperator;
using TInstruction = TPDFType4Function::TInstruction;
using TInstructionKind = TPDFType4Function::TInstructionKind;

// A function runs once per sample of an image, so its program stays small.
constexpr size_t kMaxProgramBytes = size_t{64} << 10;
// Push and Copy both enforce this bound; passing it fails the evaluation.
constexpr size_t kMaxStack = 1000;
// Integer operands stay where doubles hold every integer, so idiv and mod cannot overflow.
constexpr double kMaxIntegerOperand = 9007199254740992.0;  // 2^53

// Ties a spelling to its operator; the match is exact and case-sensitive. An operator added to the
// table also needs a case in one of the TMachine groups, because StackOp silently ignores what it
// does not know.
struct TOperatorName {
  std::string_view Name;
  TOperator Op;
};

// clang-format off
constexpr TOperatorName kOperators[] = {
    {"add", TOperator::Add},         {"sub", TOperator::Sub},     {"mul", TOperator::Mul},
    {"div", TOperator::Div},         {"idiv", TOperator::Idiv},   {"mod", TOperator::Mod},
    {"neg", TOperator::Neg},         {"abs", TOperator::Abs},     {"ceiling", TOperator::Ceiling},
    {"floor", TOperator::Floor},     {"round", TOperator::Round}, {"cvi", TOperator::Cvi},
    {"truncate", TOperator::Truncate}, {"cvr", TOperator::Cvr},   {"sqrt", TOperator::Sqrt},
    {"ln", TOperator::Ln},           {"log", TOperator::Log},     {"sin", TOperator::Sin},
    {"cos", TOperator::Cos},         {"atan", TOperator::Atan},   {"exp", TOperator::Exp},
    {"eq", TOperator::Eq},           {"ne", TOperator::Ne},       {"gt", TOperator::Gt},
    {"ge", TOperator::Ge},           {"lt", TOperator::Lt},       {"le", TOperator::Le},
    {"and", TOperator::And},         {"or", TOperator::Or},       {"xor", TOperator::Xor},
    {"not", TOperator::Not},         {"bitshift", TOperator::Bitshift}, {"true", TOperator::True},
    {"false", TOperator::False},     {"pop", TOperator::Pop},     {"exch", TOperator::Exch},
    {"dup", TOperator::Dup},         {"copy", TOperator::Copy},   {"index", TOperator::Index},
    {"roll", TOperator::Roll},       {"if", TOperator::If},       {"ifelse", TOperator::IfElse},
};
// clang-format on

bool IsSeparator(char C) { return C == '\0' || C == '\t' || C == '\n' || C == '\f' || C == '\r' || C == ' '; }

// Leading separators are skipped, so that a line break before the opening
// brace does not turn the whole program into one procedure that never runs.
// Then the opening brace goes and the text is cut before its last closing
// brace (without one, its last character is dropped).
std::string_view ProgramBody(std::string_view Text) {
  while (!Text.empty() && IsSeparator(Text.front())) Text.remove_prefix(1);
  // Only the outermost braces go: "{dup 0 lt {neg} if}" becomes "dup 0 lt {neg} if".
  if (!Text.empty() && Text.front() == '{') Text.remove_prefix(1);
  const size_t close = Text.rfind('}');
  if (close != std::string_view::npos) return Text.substr(0, close);
  return Text.empty() ? Text : Text.substr(0, Text.size() - 1);
}

// Rounded half to even, NaN as 0, kept within ±2^53.
int64_t IntegerOperand(double Value) {
  // Clamping lets NaN through, and casting NaN to an integer is undefined, so it is caught first.
  if (std::isnan(Value)) return 0;
  return static_cast<int64_t>(std::clamp(std::nearbyint(Value), -kMaxIntegerOperand, kMaxIntegerOperand));
}

// Bitwise operators work on 32-bit two's complement integers.
uint32_t BitsOf(double Value) { return static_cast<uint32_t>(static_cast<uint64_t>(IntegerOperand(Value))); }
// The top bit becomes the sign again: 0xFFFFFFFF reads as -1.
double FromBits(uint32_t Bits) { return static_cast<double>(static_cast<int32_t>(Bits)); }

double Bitshift(double A, double B) {
  const uint32_t bits = BitsOf(A);
  const int64_t shift = IntegerOperand(B);
  // C++ leaves a 32-bit shift by 32 or more undefined, so such shifts give 0 here. Smaller ones
  // move zeros in from either side: 1 shifted by 4 is 16, and -1 shifted by -28 is 15.
  if (shift >= 32 || shift <= -32) return 0;
  return FromBits(shift >= 0 ? bits << shift : bits >> -shift);
}

double Degrees(double Radians) { return Radians * 180 / std::numbers::pi; }
double Radians(double Degrees) { return Degrees * std::numbers::pi / 180; }

// The angle whose tangent is A / B, in degrees from 0 up to 360.
double Atan(double A, double B) {
  // atan2 gives -180 to 180 degrees; for A = -1 and B = 0 it gives -90, which becomes 270. A tiny
  // negative angle plus 360 can round to exactly 360, which the last line takes back to 0.
  double angle = Degrees(std::atan2(A, B));
  if (angle < 0) angle += 360;
  return angle >= 360 ? angle - 360 : angle;
}

// A half-open range of instruction indexes. In FFrames, Begin also serves as the position of the
// next instruction to run.
struct TSpan {
  uint32_t Begin = 0;
  uint32_t End = 0;
};

// One evaluation: the stack, the procedures waiting for if or ifelse, and
// the bodies being run, innermost last.
class TMachine {
 public:
  // Both references are kept, so the program and the stack must outlive the machine. The stack
  // comes in holding the inputs and goes out holding the results.
  TMachine(const std::vector<TInstruction>& Program, TPDFDoubleArray& Stack) : FProgram(Program), FStack(Stack) {}

  bool Run();

 private:
  double Pop();
  void Push(double Value);
  void Push(bool Value) { Push(Value ? 1.0 : 0.0); }
  void Execute(TOperator Op);
  bool Unary(TOperator Op);
  bool Binary(TOperator Op);
  bool Divide(TOperator Op);
  void StackOp(TOperator Op);
  void Copy();
  void Index();
  void Roll();
  void Choose(TOperator Op);

  const std::vector<TInstruction>& FProgram;
  TPDFDoubleArray& FStack;
  // Procedures met since the last if or ifelse, in the order written.
  std::vector<TSpan> FPending;
  std::vector<TSpan> FFrames;
  // Set by an overflowing stack or a zero divisor; Run looks at it before each further
  // instruction.
  bool FFailed = false;
};

// Runs the innermost body until it is used up and then resumes the one around it. The machine
// keeps its own frames, so nested procedures do not deepen the C++ call stack.
bool TMachine::Run() {
  FFrames.push_back({0, static_cast<uint32_t>(FProgram.size())});
  while (!FFrames.empty() && !FFailed) {
    TSpan& frame = FFrames.back();
    if (frame.Begin >= frame.End) {
      FFrames.pop_back();
      continue;
    }
    // The position moves on before the instruction runs, because Choose may add to FFrames and
    // thereby invalidate frame. After Execute, frame must not be touched.
    const TInstruction& instruction = FProgram[frame.Begin++];
    if (instruction.Kind == TInstructionKind::Number) {
      Push(instruction.Value);
    } else if (instruction.Kind == TInstructionKind::Procedure) {
      // A procedure is not run where it stands: its span is noted and the position jumps past its
      // body.
      FPending.push_back({frame.Begin, instruction.End});
      frame.Begin = instruction.End;
    } else {
      Execute(instruction.Op);
    }
  }
  return !FFailed;
}

// An operator short of operands works with zeros: add on a stack holding only 5 gives 5.
double TMachine::Pop() {
  if (FStack.empty()) return 0;
  const double value = FStack.back();
  FStack.pop_back();
  return value;
}

void TMachine::Push(double Value) {
  if (FStack.size() >= kMaxStack) {
    FFailed = true;
    return;
  }
  FStack.push_back(Value);
}

void TMachine::Execute(TOperator Op) {
  // Each group returns false for a foreign operator before it touches the stack, so trying them in
  // turn has no side effects.
  if (Unary(Op) || Binary(Op) || Divide(Op)) return;
  if (Op == TOperator::If || Op == TOperator::IfElse) {
    Choose(Op);
  } else {
    StackOp(Op);
  }
}

// Picks the function first and pops only once the operator is known to belong here. Results that
// are not finite, such as the square root of -1, go onto the stack like any others and do not fail
// the evaluation.
bool TMachine::Unary(TOperator Op) {
  double (*function)(double) = nullptr;
  switch (Op) {
    case TOperator::Neg: function = [](double X) { return -X; }; break;
    case TOperator::Abs: function = [](double X) { return std::fabs(X); }; break;
    case TOperator::Ceiling: function = [](double X) { return std::ceil(X); }; break;
    case TOperator::Floor: function = [](double X) { return std::floor(X); }; break;
    case TOperator::Round:
    case TOperator::Cvi: function = [](double X) { return std::nearbyint(X); }; break;
    case TOperator::Truncate: function = [](double X) { return std::trunc(X); }; break;
    case TOperator::Cvr: function = [](double X) { return X; }; break;
    case TOperator::Sqrt: function = [](double X) { return std::sqrt(X); }; break;
    case TOperator::Ln: function = [](double X) { return std::log(X); }; break;
    case TOperator::Log: function = [](double X) { return std::log10(X); }; break;
    case TOperator::Sin: function = [](double X) { return std::sin(Radians(X)); }; break;
    case TOperator::Cos: function = [](double X) { return std::cos(Radians(X)); }; break;
    case TOperator::Not: function = [](double X) { return FromBits(~BitsOf(X)); }; break;
    default: return false;
  }
  Push(function(Pop()));
  return true;
}

bool TMachine::Binary(TOperator Op) {
  double (*function)(double, double) = nullptr;
  switch (Op) {
    case TOperator::Add: function = [](double A, double B) { return A + B; }; break;
    case TOperator::Sub: function = [](double A, double B) { return A - B; }; break;
    case TOperator::Mul: function = [](double A, double B) { return A * B; }; break;
    case TOperator::Atan: function = Atan; break;
    case TOperator::Exp: function = [](double A, double B) { return std::pow(A, B); }; break;
    case TOperator::Eq: function = [](double A, double B) { return A == B ? 1.0 : 0.0; }; break;
    case TOperator::Ne: function = [](double A, double B) { return A != B ? 1.0 : 0.0; }; break;
    case TOperator::Gt: function = [](double A, double B) { return A > B ? 1.0 : 0.0; }; break;
    case TOperator::Ge: function = [](double A, double B) { return A >= B ? 1.0 : 0.0; }; break;
    case TOperator::Lt: function = [](double A, double B) { return A < B ? 1.0 : 0.0; }; break;
    case TOperator::Le: function = [](double A, double B) { return A <= B ? 1.0 : 0.0; }; break;
    case TOperator::And: function = [](double A, double B) { return FromBits(BitsOf(A) & BitsOf(B)); }; break;
    case TOperator::Or: function = [](double A, double B) { return FromBits(BitsOf(A) | BitsOf(B)); }; break;
    case TOperator::Xor: function = [](double A, double B) { return FromBits(BitsOf(A) ^ BitsOf(B)); }; break;
    case TOperator::Bitshift: function = Bitshift; break;
    default: return false;
  }
  // The right operand lies on top: for "7 2 sub", b is 2 and a is 7, giving 5.
  const double b = Pop();
  const double a = Pop();
  Push(function(a, b));
  return true;
}

// The operators that may divide by zero: a zero divisor fails the evaluation.
bool TMachine::Divide(TOperator Op) {
  if (Op != TOperator::Div && Op != TOperator::Idiv && Op != TOperator::Mod) return false;
  const double b = Pop();
  const double a = Pop();
  if (Op == TOperator::Div) {
    if (b == 0)
      FFailed = true;
    else
      Push(a / b);
    return true;
  }
  // Operands are rounded before the zero test, so a divisor of 0.4 counts as 0. Division truncates
  // toward zero and the remainder takes the sign of the dividend: -7 and 2 give -3 for idiv and -1
  // for mod.
  const int64_t ia = IntegerOperand(a);
  const int64_t ib = IntegerOperand(b);
  if (ib == 0)
    FFailed = true;
  else
    Push(static_cast<double>(Op == TOperator::Idiv ? ia / ib : ia % ib));
  return true;
}

void TMachine::StackOp(TOperator Op) {
  switch (Op) {
    case TOperator::True: Push(true); break;
    case TOperator::False: Push(false); break;
    case TOperator::Pop: Pop(); break;
    case TOperator::Exch: {
      const double b = Pop();
      const double a = Pop();
      Push(b);
      Push(a);
      break;
    }
    case TOperator::Dup: {
      // Popping and pushing twice also covers an empty stack, which ends up with two zeros.
      const double x = Pop();
      Push(x);
      Push(x);
      break;
    }
    case TOperator::Copy: Copy(); break;
    case TOperator::Index: Index(); break;
    case TOperator::Roll: Roll(); break;
    default: break;
  }
}

// More entries than the stack holds copy the whole stack.
void TMachine::Copy() {
  const int64_t wanted = IntegerOperand(Pop());
  // The count itself has already been popped and is not among the entries copied.
  const int64_t n = std::min<int64_t>(wanted, static_cast<int64_t>(FStack.size()));
  if (n <= 0) return;
  if (FStack.size() + static_cast<size_t>(n) > kMaxStack) {
    FFailed = true;
    return;
  }
  FStack.insert(FStack.end(), FStack.end() - n, FStack.end());
}

// An entry below the bottom of the stack reads as 0, like a pop of an empty stack.
void TMachine::Index() {
  const int64_t n = IntegerOperand(Pop());
  const auto size = static_cast<int64_t>(FStack.size());
  // Counted from the top: on 10 20 30, index 0 gives 30 and index 2 gives 10.
  Push(n >= 0 && n < size ? FStack[static_cast<size_t>(size - 1 - n)] : 0.0);
}

// More entries than the stack holds roll the whole stack.
void TMachine::Roll() {
  // The distance lies above the count, so it is popped first.
  const int64_t j = IntegerOperand(Pop());
  const int64_t wanted = IntegerOperand(Pop());
  const int64_t n = std::min<int64_t>(wanted, static_cast<int64_t>(FStack.size()));
  if (n <= 0) return;
  // Brings any distance, negative ones included, into 0 to n - 1. With n = 3, a distance of 1
  // turns a b c into c a b; -1 becomes 2 and gives b c a.
  const int64_t shift = ((j % n) + n) % n;
  std::rotate(FStack.end() - n, FStack.end() - shift, FStack.end());
}

// The chosen procedure runs next, as if its text stood in place of the operator.
void TMachine::Choose(TOperator Op) {
  const bool condition = Pop() == 1;
  // Stays empty when no procedure was chosen or too few are waiting, and then nothing is run.
  TSpan chosen{0, 0};
  if (Op == TOperator::If && condition && !FPending.empty()) chosen = FPending[0];
  // For ifelse the procedure written first belongs to true, the second to false.
  if (Op == TOperator::IfElse && FPending.size() >= 2) chosen = FPending[condition ? 0 : 1];
  // Dropped whether used or not, so that the next if does not pick up procedures of this one.
  FPending.clear();
  // The frame below already points past the operator, so running resumes there once this body
  // ends.
  if (chosen.Begin < chosen.End) FFrames.push_back(chosen);
}

}  // namespace

TPDFType4Function::TPDFType4Function(TPDFDictionary* Dict, TPDFStream* Stream, TBuild& Build)
    : TPDFFunction(Dict, Build) {
  // One byte more than a program may hold tells one that is too long.
  FUsable = ReadData(Stream, kMaxProgramBytes + 1, Build) && FStream.size() <= kMaxProgramBytes;
  if (FUsable) Compile(FStream);
}

// Translates the text in one pass. "0 gt {1} {2} ifelse" becomes seven instructions: 0 and gt at 0
// and 1, a procedure at 2 ending at 4, another at 4 ending at 6, and ifelse at 6. The number 1
// sits at index 3 and the number 2 at index 5, each inside its procedure's span.
void TPDFType4Function::Compile(const std::string& Text) {
  const std::string_view body = ProgramBody(Text);
  // Procedures still waiting for their closing brace, innermost last. They are kept as indexes
  // because FProgram may move in memory as it grows.
  std::vector<size_t> open;
  size_t pos = 0;
  while (pos < body.size()) {
    const char c = body[pos];
    if (IsSeparator(c)) {
      ++pos;
    } else if (c == '{') {
      open.push_back(FProgram.size());
      // End is not known yet and is filled in at the closing brace; the operator is a placeholder
      // that Run does not read for this kind.
      FProgram.push_back({TInstructionKind::Procedure, TOperator::Add, 0, 0});
      ++pos;
    } else if (c == '}') {
      // A closing brace without an opening one is ignored.
      if (!open.empty()) {
        FProgram[open.back()].End = static_cast<uint32_t>(FProgram.size());
        open.pop_back();
      }
      ++pos;
    } else {
      size_t end = pos;
      while (end < body.size() && !IsSeparator(body[end]) && body[end] != '{' && body[end] != '}') ++end;
      // Never empty, since the character at pos is neither a separator nor a brace; front() is
      // therefore valid and the loop always advances.
      const std::string_view token = body.substr(pos, end - pos);
      if (token.front() >= 'a' && token.front() <= 'z') {
        // Unknown operators are ignored.
        for (const TOperatorName& entry : kOperators)
          if (entry.Name == token) FProgram.push_back({TInstructionKind::Operator, entry.Op, 0, 0});
      } else {
        // A token that does not begin with a lowercase letter is taken as a number, which covers
        // forms such as -3 and .5.
        FProgram.push_back({TInstructionKind::Number, TOperator::Add, PDFStrToFloat(std::string(token)), 0});
      }
      pos = end;
    }
  }
  // A procedure left open runs to the end of the program.
  for (size_t index : open) FProgram[index].End = static_cast<uint32_t>(FProgram.size());
}

// Evaluates on the member FStack, so one function object cannot serve two evaluations at the same
// time.
bool TPDFType4Function::RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) {
  FStack = X;
  TMachine machine(FProgram, FStack);
  if (!machine.Run()) return Fail(Y);
  Y.resize(static_cast<size_t>(FOutputValueCount));
  // Filled from the last output backwards, because the last result is on top. With three outputs,
  // a stack of 9 1 2 3 gives 1, 2, 3 and the 9 is ignored; with two outputs, a stack holding only
  // 5 gives 0, 5.
  for (size_t k = Y.size(); k-- > 0;) {
    Y[k] = FStack.empty() ? 0.0 : FStack.back();
    if (!FStack.empty()) FStack.pop_back();
  }
  return true;
}

}  // namespace pdf
