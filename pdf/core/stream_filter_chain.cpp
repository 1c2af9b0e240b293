// TPDFStream::GetDecodedStream: the stream's content through the filters its
// dictionary names. Image filters are left to the image decoders, and no
// decryption happens here.
#include <algorithm>
#include <string>
#include <vector>

#include "pdf/core/ascii85.h"
#include "pdf/core/ascii_hex.h"
#include "pdf/core/flate.h"
#include "pdf/core/lzw.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/pdf_warnings.h"

namespace pdf {

namespace {

struct TFilterStep {
  std::string Name;
  const TPDFDictionary* Parms = nullptr;
};

// The filter names in order; array items that are not names (references
// included) are skipped.
std::vector<TFilterStep> FilterNames(const TPDFDictionary& Dict) {
  std::vector<TFilterStep> steps;
  const TPDFObject* filter = Dict.FindValueByKeyName("Filter", true);
  if (const TPDFName* name = NameOf(filter)) {
    steps.push_back({name->Name()});
  } else if (const TPDFArray* items = ArrayOf(filter)) {
    for (int32_t i = 0; i < items->Count(); ++i) {
      if (const TPDFName* item = NameOf(items->GetItem(i))) steps.push_back({item->Name()});
    }
  }
  return steps;
}

// /DecodeParms, or /DP when there is no /DecodeParms: one dictionary for the
// first filter, or an array whose dictionaries go to the filters in order.
void AttachParms(const TPDFDictionary& Dict, std::vector<TFilterStep>& Steps) {
  const char* key = Dict.FindIndexByKeyName("DecodeParms") >= 0 ? "DecodeParms" : "DP";
  const TPDFObject* parms = Dict.FindValueByKeyName(key, true);
  if (parms == nullptr || Steps.empty()) return;
  if (const TPDFDictionary* dict = DictionaryOf(parms)) {
    Steps[0].Parms = dict;
  } else if (const TPDFArray* items = ArrayOf(parms)) {
    for (size_t i = 0; i < Steps.size() && i < size_t(items->Count()); ++i)
      Steps[i].Parms = DictionaryOf(items->GetItem(static_cast<int32_t>(i)));
  }
}

TPDFFlateParms PredictorParms(const TPDFDictionary* Parms) {
  TPDFFlateParms result;
  if (Parms == nullptr) return result;
  result.Colors = Parms->IntValue("Colors", 1);
  result.BitsPerComponent = Parms->IntValue("BitsPerComponent", 8);
  result.Columns = Parms->IntValue("Columns", 1);
  result.Predictor = Parms->IntValue("Predictor", 1);
  return result;
}

std::string DecodeFlate(const std::string& Data, const TPDFDictionary* Parms, TPDFDecodeEnd& End, size_t MaxSize) {
  if (Parms == nullptr) return FlateDecodeString(Data, &End, MaxSize);
  const TPDFFlateParms parms = PredictorParms(Parms);
  return parms.Predictor < 2 ? FlateDecodeString(Data, &End, MaxSize)
                             : FlateDecodeWithPredictor(Data, parms, &End, MaxSize);
}

std::string DecodeLzw(const std::string& Data, const TPDFDictionary* Parms, TPDFDecodeEnd& End) {
  TPDFLZWDecompressor decompressor;
  decompressor.FillOrder = TPDFLZWFillOrder::foTop;
  decompressor.InitialCodeSize = 9;
  decompressor.EarlyChange = Parms == nullptr || Parms->IntValue("EarlyChange", 1) == 1;
  std::string out = decompressor.Decompress(Data, PredictorParms(Parms));
  End = decompressor.End;
  return out;
}

// Flate stops at MaxSize itself; the other decoders are cut afterwards, their
// own caps bounding what they cost.
std::string ApplyFilter(const TFilterStep& Step, std::string Data, TPDFDecodeEnd& End, size_t MaxSize) {
  if (Step.Name == "FlateDecode" || Step.Name == "Fl") return DecodeFlate(Data, Step.Parms, End, MaxSize);
  if (Step.Name == "ASCII85Decode" || Step.Name == "A85") return ASCII85DecodeString(Data, &End);
  if (Step.Name == "ASCIIHexDecode") return ASCIIHexDecodeString("<" + Data + ">");
  if (Step.Name == "LZWDecode") return DecodeLzw(Data, Step.Parms, End);
  return Data;
}

// The filter as a warning names it: "Flate", "ASCII85", "LZW".
std::string CodingName(const std::string& Filter) {
  if (Filter == "FlateDecode" || Filter == "Fl") return "Flate";
  if (Filter == "ASCII85Decode" || Filter == "A85") return "ASCII85";
  return Filter == "LZWDecode" ? "LZW" : Filter;
}

std::string DecodeEndText(const std::string& Filter, TPDFDecodeEnd End, size_t Kept) {
  const std::string coding = CodingName(Filter);
  const std::string kept = std::to_string(Kept) + " bytes decoded";
  switch (End) {
    case TPDFDecodeEnd::deDataError:
      return coding + " data damaged; the stream keeps the " + kept + " before the fault";
    case TPDFDecodeEnd::deTruncated: return coding + " data ends early; the stream keeps the " + kept;
    case TPDFDecodeEnd::deCapped: return coding + " output reached the size cap; the stream keeps the " + kept;
    case TPDFDecodeEnd::deComplete: break;
  }
  return {};
}

}  // namespace

std::string TPDFStream::GetDecodedStream(size_t MaxSize) {
  std::vector<TFilterStep> steps = FilterNames(*FDictionary);
  AttachParms(*FDictionary, steps);
  // Only the last step's output is what the caller reads: the steps before
  // it hold encoded data, which may need more room than the result.
  std::string data = steps.empty() ? FStream.substr(0, MaxSize) : FStream;
  const size_t lastMax = std::min(MaxSize, kMaxDecodedStreamSize);
  for (size_t i = 0; i < steps.size(); ++i) {
    const size_t stepMax = i + 1 == steps.size() ? lastMax : kMaxDecodedStreamSize;
    TPDFDecodeEnd end = TPDFDecodeEnd::deComplete;
    data = ApplyFilter(steps[i], std::move(data), end, stepMax);
    if (data.size() > stepMax) data.resize(stepMax);
    // A result cut to the caller's own bound is the caller's to tell about.
    if (end != TPDFDecodeEnd::deComplete && !(end == TPDFDecodeEnd::deCapped && stepMax < kMaxDecodedStreamSize)) {
      AddWarning(this, TPDFWarningKind::wkFilter, DecodeEndText(steps[i].Name, end, data.size()));
    }
  }
  return data;
}

}  // namespace pdf
