// The Type 2 charstring interpreter: the glyphs of a CFF program into the
// textual operation list that the glyph drawer replays (see
// type1_decoder.h). Operators take their operands from the bottom of the
// stack. One interpreter serves one glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/fonts/charstring_ops.h"
#include "pdf/fonts/charstring_program.h"

namespace pdf {

// Hint context of the Type 2 interpreter: one per glyph and per accent
// component; subroutines continue their caller's.
struct THintStack {
  bool FirstClear = true;  // no width taken yet
  int32_t HintCount = 0;   // stem hints declared so far
};

class TPDFType2Interpreter {
 public:
  // Operations are appended to Operations.
  TPDFType2Interpreter(const TPDFCharStringProgram& Program, std::vector<std::string>& Operations)
      : FProgram(Program), FCharStack(Operations) {}

  // Interprets the charstring of glyph Index (a valid index) within Limit
  // steps, subroutines and accent components included; returns the steps
  // taken.
  int64_t Run(int32_t Index, int64_t Limit);

 private:
  struct TType2State;
  using TRunEnd = charstring::TRunEnd;

  // The glyph of Name, whose font dictionary then gives the local Subrs.
  int32_t FindCharString(const std::string& Name);
  TRunEnd RunType2(TType2State& S, const std::string& Code, int32_t Level);
  bool Type2Operator(TType2State& S, int32_t Op, const std::string& Code, size_t& Pos, int32_t Level, TRunEnd& End);
  bool Type2Path(TType2State& S, int32_t Op);
  void Type2Stems(TType2State& S, const char* Name);
  void Type2Mask(TType2State& S, const char* Name, const std::string& Code, size_t& Pos);
  void Type2Escape(TType2State& S, int32_t Op);
  void Type2Flex(TType2State& S, int32_t Op);
  void Type2Component(TType2State& S, int32_t Index);
  void Type2EndChar(TType2State& S);
  const TCharStringList* LocalSubrs() const;

  const TPDFCharStringProgram& FProgram;
  std::vector<std::string>& FCharStack;
  int32_t FFDSel = -1;
};

}  // namespace pdf
