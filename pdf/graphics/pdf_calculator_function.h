// Type 4: the PostScript calculator function. The program text is compiled
// once into a flat instruction list; a procedure is an instruction that names
// the end of its body, so running never recurses and each body runs at most
// once per evaluation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/graphics/pdf_function.h"

namespace pdf {

class TPDFType4Function : public TPDFFunction {
 public:
  TPDFType4Function(TPDFDictionary* Dict, TPDFStream* Stream, TBuild& Build);
  // Fails on a zero divisor in div, idiv or mod and when the stack would
  // outgrow its limit.
  bool RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) override;

  // clang-format off
  enum class TOperator : uint8_t {
    Add, Sub, Mul, Div, Idiv, Mod, Neg, Abs, Ceiling, Floor, Round, Cvi, Truncate, Cvr,
    Sqrt, Ln, Log, Sin, Cos, Atan, Exp, Eq, Ne, Gt, Ge, Lt, Le, And, Or, Xor, Not, Bitshift,
    True, False, Pop, Exch, Dup, Copy, Index, Roll, If, IfElse
  };
  // clang-format on
  enum class TInstructionKind : uint8_t { Number, Operator, Procedure };
  struct TInstruction {
    TInstructionKind Kind = TInstructionKind::Number;
    TOperator Op = TOperator::Add;
    double Value = 0;
    // For a procedure: the index just past its body.
    uint32_t End = 0;
  };

 protected:
  bool Usable() const override { return FUsable; }

 private:
  void Compile(const std::string& Text);

  TPDFDoubleArray FStack;
  std::vector<TInstruction> FProgram;
  bool FUsable = false;
};

}  // namespace pdf
