#include "pdf/graphics/pdf_function.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "pdf/core/object_cast.h"
#include "pdf/core/stream_use.h"
#include "pdf/graphics/pdf_calculator_function.h"
#include "platform/runtime/checked_number.h"

namespace pdf {

namespace {

// A stitching function may name itself through a reference, and sibling
// references may share one deep function: both depth and the number of
// functions built are bounded, and so is the stream data they hold together.
constexpr int32_t kMaxDepth = 16;
constexpr int32_t kMaxFunctions = 1024;
constexpr size_t kMaxDataBytes = size_t{256} << 20;
// The largest sample table read: 256 MiB of samples.
constexpr uint64_t kMaxSampleBits = uint64_t{8} << 28;

double At(const TPDFDoubleArray& Values, size_t Index, double Default) {
  return Index < Values.size() ? Values[Index] : Default;
}

// Written out rather than std::clamp: a malformed array may give Low > High.
double Clip(double Value, double Low, double High) {
  if (Value < Low) Value = Low;
  if (Value > High) Value = High;
  return Value;
}

// (Value − From0) mapped from [From0, From1] onto [To0, To1]; an empty source interval gives To0.
double Interpolate(double Value, double From0, double From1, double To0, double To1) {
  if (From1 == From0) return To0;
  return To0 + (Value - From0) * (To1 - To0) / (From1 - From0);
}

int32_t SaturatedSum(int32_t A, int32_t B) {
  const int64_t sum = int64_t{A} + B;
  return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(sum);
}

}  // namespace

struct TPDFFunction::TBuild {
  TPDFFindObjectEvent OnFindObject;
  int32_t Depth = 0;
  int32_t Functions = 0;
  size_t DataBytes = 0;
};

std::unique_ptr<TPDFFunction> TPDFFunction::FunctionFactory(TPDFObject* Source,
                                                            const TPDFFindObjectEvent& OnFindObject) {
  TBuild build;
  build.OnFindObject = OnFindObject;
  return Make(Source, build);
}

std::unique_ptr<TPDFFunction> TPDFFunction::Make(TPDFObject* Source, TBuild& Build) {
  if (TPDFIndRef* ref = IndRefOf(Source)) Source = Build.OnFindObject ? Build.OnFindObject(ref) : ref->Obj();
  if (Source == nullptr || Build.Depth >= kMaxDepth || Build.Functions >= kMaxFunctions) return nullptr;
  // Only the kinds that read a stream's data decode it, each as far as it
  // can use it.
  TPDFStream* stream = StreamOf(Source);
  TPDFDictionary* dict = stream != nullptr ? stream->Dictionary() : DictionaryOf(Source);
  if (dict == nullptr) return nullptr;
  TPDFObject* typeValue = dict->FindValueByKeyName("FunctionType", false);
  if (TPDFIndRef* ref = IndRefOf(typeValue)) typeValue = Build.OnFindObject ? Build.OnFindObject(ref) : ref->Obj();
  const TPDFNumeric* type = NumericOf(typeValue);
  if (type == nullptr) return nullptr;

  ++Build.Functions;
  ++Build.Depth;
  std::unique_ptr<TPDFFunction> result;
  switch (type->AsInteger()) {
    case 0: result = std::make_unique<TPDFType0Function>(dict, stream, Build); break;
    case 2: result = std::make_unique<TPDFType2Function>(dict, Build); break;
    case 3: result = std::make_unique<TPDFType3Function>(dict, Build); break;
    case 4: result = std::make_unique<TPDFType4Function>(dict, stream, Build); break;
    default: break;
  }
  --Build.Depth;
  if (result != nullptr && !result->Usable()) result.reset();
  return result;
}

TPDFFunction::TPDFFunction(TPDFDictionary* Dict, TBuild& Build) : FDict(Dict), FOnFindObject(Build.OnFindObject) {
  FDomain = ReadArray("Domain");
  FRange = ReadArray("Range");
  FInputValueCount = static_cast<int32_t>(FDomain.size() / 2);
  FOutputValueCount = static_cast<int32_t>(FRange.size() / 2);
}

TPDFObject* TPDFFunction::Resolve(TPDFObject* Obj) const {
  TPDFIndRef* ref = IndRefOf(Obj);
  if (ref == nullptr) return Obj;
  return FOnFindObject ? FOnFindObject(ref) : ref->Obj();
}

TPDFDoubleArray TPDFFunction::ReadArray(const std::string& Key) const {
  const TPDFArray* array = ArrayOf(Resolve(FDict->FindValueByKeyName(Key, false)));
  if (array == nullptr) return {};
  TPDFDoubleArray result(static_cast<size_t>(array->Count()), 0.0);
  for (int32_t i = 0; i < array->Count(); ++i)
    if (const TPDFNumeric* number = NumericOf(Resolve(array->GetItem(i))))
      result[static_cast<size_t>(i)] = number->AsDouble();
  return result;
}

double TPDFFunction::ReadNumber(const std::string& Key, double Default) const {
  const TPDFNumeric* number = NumericOf(Resolve(FDict->FindValueByKeyName(Key, false)));
  return number != nullptr ? number->AsDouble() : Default;
}

int32_t TPDFFunction::ReadInteger(const std::string& Key, int32_t Default) const {
  const TPDFNumeric* number = NumericOf(Resolve(FDict->FindValueByKeyName(Key, false)));
  return number != nullptr ? number->AsInteger() : Default;
}

bool TPDFFunction::Fail(TPDFDoubleArray& Y) const {
  Y.assign(static_cast<size_t>(FOutputValueCount), 0.0);
  return false;
}

bool TPDFFunction::ReadData(TPDFStream* Stream, size_t MaxSize, TBuild& Build) {
  if (Stream == nullptr) return true;
  FStream = Stream->GetDecodedStream(MaxSize);
  if (FStream.size() > kMaxDataBytes - Build.DataBytes) return false;
  Build.DataBytes += FStream.size();
  return true;
}

// ---- Type 0 ----

TPDFType0Function::TPDFType0Function(TPDFDictionary* Dict, TPDFStream* Stream, TBuild& Build)
    : TPDFFunction(Dict, Build) {
  FSize = ReadArray("Size");
  FBitsPerSample = ReadInteger("BitsPerSample", 0);
  // Order is left unread: the nearest sample is taken whatever the order.
  FEncode = ReadArray("Encode");
  FDecode = ReadArray("Decode");
  // The samples past the table are never read.
  const std::optional<size_t> tableBytes = ReadTable();
  FUsable = tableBytes.has_value() && ReadData(Stream, UseRequest(*tableBytes), Build);
  if (FUsable && Stream != nullptr)
    FStream = KeepUsedPart(std::move(FStream), *tableBytes, *Stream, "Function sample table");
  if (!FSize.empty()) FSteps = platform::RoundSaturated(FSize[0]);
  // Values missing at the end of Encode and Decode take those of their defaults.
  const size_t inputs = FSampleCounts.size();
  for (size_t j = FEncode.size(); j < 2 * inputs; ++j)
    FEncode.push_back(j % 2 == 0 ? 0.0 : static_cast<double>(FSampleCounts[j / 2] - 1));
  for (size_t j = FDecode.size(); j < FRange.size(); ++j) FDecode.push_back(FRange[j]);
}

// The table must be addressable: a sample width of 1 to 32 bits, a whole size
// of at least 1 per input, and no more sample bits than the cap.
std::optional<size_t> TPDFType0Function::ReadTable() {
  if (FBitsPerSample < 1 || FBitsPerSample > 32) return std::nullopt;
  const auto bits = static_cast<uint64_t>(FBitsPerSample);
  uint64_t samples = static_cast<uint64_t>(FOutputValueCount);
  for (size_t i = 0; i < static_cast<size_t>(FInputValueCount); ++i) {
    const double size = std::nearbyint(At(FSize, i, 0));
    if (!(size >= 1 && size <= static_cast<double>(kMaxSampleBits))) return std::nullopt;
    const auto count = static_cast<uint64_t>(size);
    if (samples > kMaxSampleBits / count) return std::nullopt;
    samples *= count;
    FSampleCounts.push_back(count);
  }
  if (samples > kMaxSampleBits / bits) return std::nullopt;
  return static_cast<size_t>((samples * bits + 7) / 8);
}

bool TPDFType0Function::RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) {
  Y.assign(static_cast<size_t>(FOutputValueCount), 0.0);
  const auto bits = static_cast<uint64_t>(FBitsPerSample);
  uint64_t offset = SampleIndex(X) * bits;
  const double maxSample = std::ldexp(1.0, FBitsPerSample) - 1;
  for (size_t k = 0; k < Y.size(); ++k, offset += bits) {
    const double value = Interpolate(ReadSample(offset), 0, maxSample, FDecode[2 * k], FDecode[2 * k + 1]);
    Y[k] = Clip(value, FRange[2 * k], FRange[2 * k + 1]);
  }
  return true;
}

// The nearest sample: the first input varies fastest, the outputs of one sample are consecutive.
uint64_t TPDFType0Function::SampleIndex(const TPDFDoubleArray& X) const {
  uint64_t index = 0;
  uint64_t stride = static_cast<uint64_t>(FOutputValueCount);
  for (size_t i = 0; i < FSampleCounts.size(); ++i) {
    const double low = FDomain[2 * i];
    const double high = FDomain[2 * i + 1];
    const double x = Clip(At(X, i, 0), low, high);
    double e = Interpolate(x, low, high, FEncode[2 * i], FEncode[2 * i + 1]);
    const auto last = static_cast<double>(FSampleCounts[i] - 1);
    if (!(e > 0)) e = 0;  // also NaN
    if (e > last) e = last;
    index += static_cast<uint64_t>(std::nearbyint(e)) * stride;
    stride *= FSampleCounts[i];
  }
  return index;
}

// Samples are packed most significant bit first; bytes past the data read as 0.
uint32_t TPDFType0Function::ReadSample(uint64_t BitOffset) const {
  const uint64_t first = BitOffset / 8;
  uint64_t window = 0;
  for (uint64_t b = first; b < first + 5; ++b)
    window = (window << 8) | (b < FStream.size() ? static_cast<uint8_t>(FStream[b]) : 0u);
  const auto shift = static_cast<int>(40 - BitOffset % 8 - static_cast<uint64_t>(FBitsPerSample));
  const uint64_t mask = (uint64_t{1} << FBitsPerSample) - 1;
  return static_cast<uint32_t>((window >> shift) & mask);
}

// ---- Type 2 ----

TPDFType2Function::TPDFType2Function(TPDFDictionary* Dict, TBuild& Build) : TPDFFunction(Dict, Build) {
  FC0 = ReadArray("C0");
  if (FC0.empty()) FC0 = {0.0};
  FC1 = ReadArray("C1");
  if (FC1.empty()) FC1 = {1.0};
  FN = ReadNumber("N", 1);
  if (FRange.empty()) FOutputValueCount = static_cast<int32_t>(FC0.size());
}

// C0 and C1 shorter than the outputs count as their defaults 0 and 1 there.
bool TPDFType2Function::RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) {
  Y.resize(static_cast<size_t>(FOutputValueCount));
  const double power = std::pow(At(X, 0, 0), FN);
  for (size_t j = 0; j < Y.size(); ++j) {
    const double c0 = At(FC0, j, 0);
    Y[j] = c0 + power * (At(FC1, j, 1) - c0);
  }
  return true;
}

// ---- Type 3 ----

TPDFType3Function::TPDFType3Function(TPDFDictionary* Dict, TBuild& Build) : TPDFFunction(Dict, Build) {
  FBounds = ReadArray("Bounds");
  FBounds.push_back(At(FDomain, 1, 0));
  FEncode = ReadArray("Encode");
  if (FEncode.empty()) FEncode = {0.0, 1.0};
  ReadFunctions(Build);
}

void TPDFType3Function::ReadFunctions(TBuild& Build) {
  const TPDFArray* array = ArrayOf(Resolve(FDict->FindValueByKeyName("Functions", false)));
  if (array == nullptr) return;
  for (int32_t i = 0; i < array->Count(); ++i) {
    FNArray.push_back(Make(array->GetItem(i), Build));
    if (FNArray.back() != nullptr) FSteps = SaturatedSum(FSteps, FNArray.back()->Steps());
  }
}

// A subdomain without a sub-function fails; missing Encode pairs count as [0 1].
bool TPDFType3Function::RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) {
  double lower = At(FDomain, 0, 0);
  const double x = Clip(At(X, 0, 0), lower, At(FDomain, 1, 0));
  for (size_t i = 0; i < FBounds.size(); lower = FBounds[i++]) {
    if (!(lower <= x && x <= FBounds[i])) continue;
    if (i >= FNArray.size() || FNArray[i] == nullptr) return Fail(Y);
    const double encoded = Interpolate(x, lower, FBounds[i], At(FEncode, 2 * i, 0), At(FEncode, 2 * i + 1, 1));
    return FNArray[i]->RunFunction({encoded}, Y);
  }
  return Fail(Y);
}

}  // namespace pdf
