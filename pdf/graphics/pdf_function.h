// PDF functions: numbers in, numbers out, built once from a function
// dictionary or stream and run many times by colour spaces and shadings.
// Sampled (type 0), exponential (type 2) and stitching (type 3) functions
// live here; the calculator (type 4) has its own unit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/core/pdf_objects.h"

namespace pdf {

using TPDFDoubleArray = std::vector<double>;

class TPDFFunction {
 public:
  TPDFFunction(const TPDFFunction&) = delete;
  TPDFFunction& operator=(const TPDFFunction&) = delete;
  virtual ~TPDFFunction() = default;

  // Source is a function dictionary or stream (a reference is resolved first);
  // its FunctionType picks the kind. Null for any other object, an unknown
  // type, a sampled function whose table cannot be read, or a function beyond
  // the nesting and size limits. OnFindObject resolves the references met on
  // the way; when it is empty a reference resolves itself.
  static std::unique_ptr<TPDFFunction> FunctionFactory(TPDFObject* Source, const TPDFFindObjectEvent& OnFindObject);

  // Evaluates the function at X (missing inputs read as 0); Y is resized to
  // the outputs. False when the evaluation fails (a calculator error, a
  // stitching function without a usable sub-function); Y then holds
  // OutputValueCount zeros. Outputs of types 2 and 4 are neither clipped nor
  // guaranteed finite.
  virtual bool RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) = 0;

  int32_t InputValueCount() const { return FInputValueCount; }
  int32_t OutputValueCount() const { return FOutputValueCount; }
  // How many samples a shading should take of this function.
  int32_t Steps() const { return FSteps; }
  const TPDFDoubleArray& Domain() const { return FDomain; }
  const TPDFDoubleArray& Range() const { return FRange; }

 protected:
  // Limits shared by one FunctionFactory call and every sub-function it builds.
  struct TBuild;

  TPDFFunction(TPDFDictionary* Dict, TBuild& Build);

  static std::unique_ptr<TPDFFunction> Make(TPDFObject* Source, TBuild& Build);
  // Whether the kind could read what it needs to evaluate.
  virtual bool Usable() const { return true; }

  TPDFObject* Resolve(TPDFObject* Obj) const;
  // Every item as a number (non-numbers as 0); empty when absent or not an array.
  TPDFDoubleArray ReadArray(const std::string& Key) const;
  double ReadNumber(const std::string& Key, double Default) const;
  int32_t ReadInteger(const std::string& Key, int32_t Default) const;
  // The failure result of RunFunction.
  bool Fail(TPDFDoubleArray& Y) const;
  // Decodes no more than MaxSize bytes of Stream (none of a dictionary
  // function) into FStream, within the data the functions of one build may
  // hold together; false past that.
  bool ReadData(TPDFStream* Stream, size_t MaxSize, TBuild& Build);

  TPDFDictionary* FDict;
  std::string FStream;
  TPDFDoubleArray FDomain;
  TPDFDoubleArray FRange;
  int32_t FInputValueCount = 0;
  int32_t FOutputValueCount = 0;
  int32_t FSteps = 2;
  TPDFFindObjectEvent FOnFindObject;
};

// Type 0: the nearest sample of a table, decoded and clipped to Range.
class TPDFType0Function : public TPDFFunction {
 public:
  TPDFType0Function(TPDFDictionary* Dict, TPDFStream* Stream, TBuild& Build);
  bool RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) override;

 protected:
  bool Usable() const override { return FUsable; }

 private:
  // The bytes of the sample table; none when it cannot be addressed.
  std::optional<size_t> ReadTable();
  uint64_t SampleIndex(const TPDFDoubleArray& X) const;
  uint32_t ReadSample(uint64_t BitOffset) const;

  TPDFDoubleArray FSize;
  int32_t FBitsPerSample = 0;
  TPDFDoubleArray FEncode;
  TPDFDoubleArray FDecode;
  // Size per input as whole numbers, once checked.
  std::vector<uint64_t> FSampleCounts;
  bool FUsable = false;
};

// Type 2: C0 + x^N · (C1 − C0) per output.
class TPDFType2Function : public TPDFFunction {
 public:
  TPDFType2Function(TPDFDictionary* Dict, TBuild& Build);
  bool RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) override;

 private:
  TPDFDoubleArray FC0;
  TPDFDoubleArray FC1;
  double FN = 1;
};

// Type 3: one sub-function per subdomain between the bounds.
class TPDFType3Function : public TPDFFunction {
 public:
  TPDFType3Function(TPDFDictionary* Dict, TBuild& Build);
  bool RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) override;

 private:
  void ReadFunctions(TBuild& Build);

  // Bounds with the domain's upper end appended: one upper bound per subdomain.
  TPDFDoubleArray FBounds;
  TPDFDoubleArray FEncode;
  // A null entry stands for a sub-function that could not be built.
  std::vector<std::unique_ptr<TPDFFunction>> FNArray;
};

}  // namespace pdf
