#include "pdf/fonts/type3_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/images/inline_image.h"

namespace pdf {

namespace {

bool IsWhite(char C) { return C == '\0' || C == '\t' || C == '\n' || C == '\f' || C == '\r' || C == ' '; }
bool EndsToken(char C) { return IsWhite(C) || std::string_view("(/<[]").find(C) != std::string_view::npos; }

// The tokens of a glyph procedure; an empty token marks the end of the text.
class TProcedureReader {
 public:
  explicit TProcedureReader(const std::string& Text) : FText(Text) {}

  const std::string& Text() const { return FText; }
  size_t Pos() const { return FPos; }
  void SetPos(size_t Pos) { FPos = std::min(Pos, FText.size()); }

  std::string Next() {
    while (FPos < FText.size() && IsWhite(FText[FPos])) ++FPos;
    if (FPos >= FText.size()) return {};
    size_t start = FPos;
    char c = FText[FPos++];
    if (c == '(') {
      SkipLiteralString();
    } else if (c == '<') {
      size_t end = FText.find('>', FPos);
      FPos = end == std::string::npos ? FText.size() : end + 1;
    } else if (c != '\'' && c != '[' && c != ']') {
      while (FPos < FText.size() && !EndsToken(FText[FPos])) ++FPos;
    }
    return FText.substr(start, FPos - start);
  }

  // Moves past the data of an inline image whose "BI" was just read: through
  // "ID" and its one whitespace byte, then up to an "EI" that stands alone.
  // Nothing moves when the image has no such end.
  void SkipInlineImage() {
    size_t id = FindOperator("ID", FPos);
    if (id == std::string::npos) return;
    size_t end = FindOperator("EI", id + 3);
    if (end != std::string::npos) FPos = end + 2;
  }

 private:
  // A backslash escapes the next byte; nested parentheses are counted.
  void SkipLiteralString() {
    int depth = 1;
    while (FPos < FText.size() && depth > 0) {
      char c = FText[FPos++];
      if (c == '\\')
        ++FPos;
      else if (c == '(')
        ++depth;
      else if (c == ')')
        --depth;
    }
    FPos = std::min(FPos, FText.size());
  }

  // The position of Operator with whitespace (or the text's end) on both sides.
  size_t FindOperator(std::string_view Operator, size_t From) const {
    for (size_t at = FText.find(Operator, From); at != std::string::npos; at = FText.find(Operator, at + 1)) {
      bool before = at == 0 || IsWhite(FText[at - 1]);
      bool after = at + Operator.size() >= FText.size() || IsWhite(FText[at + Operator.size()]);
      if (before && after) return at;
    }
    return std::string::npos;
  }

  const std::string& FText;
  size_t FPos = 0;
};

// The operands pushed so far; an operator takes its values from the end. Only
// the latest kKept are kept, so that a procedure of nothing but numbers
// cannot hold a token object for each of them.
class TOperands {
 public:
  void Push(std::string Token) {
    if (FItems.size() >= 2 * kKept) FItems.erase(FItems.begin(), FItems.begin() + kKept);
    FItems.push_back(std::move(Token));
  }
  // 0 for an empty list or text that is not a number.
  double Take() {
    if (FItems.empty()) return 0;
    double value = PDFStrToFloat(FItems.back());
    FItems.pop_back();
    return value;
  }
  TPDFDoublePoint TakePoint() {
    double y = Take();
    return {Take(), y};
  }

 private:
  static constexpr size_t kKept = 1024;
  std::vector<std::string> FItems;
};

}  // namespace

TPDFObject* TPDFType3Rasterizer::Resolve(TPDFObject* Obj) const {
  TPDFIndRef* ref = IndRefOf(Obj);
  if (ref == nullptr) return Obj;
  return OnFindObject ? OnFindObject(ref) : ref->Obj();
}

std::string TPDFType3Rasterizer::ReadCharProc(TPDFObject* Value, size_t& Budget) const {
  TPDFIndRef* ref = IndRefOf(Value);
  if (ref == nullptr) return {};
  TPDFStream* stream = StreamOf(Resolve(ref));
  if (stream == nullptr) return {};
  if (OnDecrypt) OnDecrypt(stream, ref);
  // A procedure past the budget is dropped whole: one byte more than the
  // budget shows that without decoding the rest.
  std::string text = stream->GetDecodedStream(Budget + 1);
  if (OnEncrypt) OnEncrypt(stream, ref);
  if (text.size() > Budget) return {};
  Budget -= text.size();
  return text;
}

void TPDFType3Rasterizer::LoadFromPDFDict(TPDFDictionary* Dict) {
  FDict = Dict;
  FontMatrix = {1, 0, 0, 1, 0, 0};
  CharNames.clear();
  CharProcs.clear();
  if (Dict == nullptr) return;

  TPDFArray* matrix = ArrayOf(Resolve(Dict->FindValueByKeyName("FontMatrix", false)));
  if (matrix != nullptr && matrix->Count() == 6) {
    double* entries[6] = {&FontMatrix.eM11, &FontMatrix.eM12, &FontMatrix.eM21,
                          &FontMatrix.eM22, &FontMatrix.eDx,  &FontMatrix.eDy};
    for (int32_t i = 0; i < 6; ++i) {
      if (const TPDFNumeric* item = NumericOf(matrix->GetItem(i))) *entries[i] = item->AsDouble();
    }
  }

  TPDFDictionary* charProcs = DictionaryOf(Resolve(Dict->FindValueByKeyName("CharProcs", false)));
  if (charProcs == nullptr) return;
  size_t budget = kMaxType3ProcedureBytes;
  for (int32_t i = 0; i < charProcs->Count(); ++i) {
    TPDFEntry entry = charProcs->GetEntry(i);
    if (entry.Key == nullptr) continue;
    CharNames.push_back(entry.Key->Name());
    CharProcs.push_back(ReadCharProc(entry.Value, budget));
  }
}

std::string TPDFType3Rasterizer::GetCharProc(const std::string& CharName) const {
  auto name = std::find(CharNames.begin(), CharNames.end(), CharName);
  return name == CharNames.end() ? std::string() : CharProcs[static_cast<size_t>(name - CharNames.begin())];
}

void TPDFType3Rasterizer::DrawInlineImage(const TPDFImageDecoder& Decoder, TPDFGenericCanvas& Canvas,
                                          const TPDFXForm& M) const {
  const TPDFDoublePoint ul = TransformPoint(M, {0, 1});
  const TPDFDoublePoint ur = TransformPoint(M, {1, 1});
  const TPDFDoublePoint ll = TransformPoint(M, {0, 0});
  // The bitmap painted need not be finer than the device pixels it covers.
  const double drawnWidth = std::max(1.0, std::hypot(ur.X - ul.X, ur.Y - ul.Y));
  const double drawnHeight = std::max(1.0, std::hypot(ll.X - ul.X, ll.Y - ul.Y));
  platform::Bitmap bitmap;
  if (!Decoder.DrawableBitmap(FFillColor, bitmap, drawnWidth, drawnHeight)) return;
  Canvas.DrawBitmap(bitmap, ul.X, ul.Y, ur.X, ur.Y, ll.X, ll.Y);
}

// A procedure's inline image is decoded the first time its glyph is drawn and
// kept; its data is never read as operators.
bool TPDFType3Rasterizer::RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                         const std::string& CharName) {
  auto name = std::find(CharNames.begin(), CharNames.end(), CharName);
  if (name == CharNames.end()) return false;
  TPDFXForm m;
  MultiplyXForm(m, TPDFXForm{1, 0, 0, 1, RX, RY}, Mat);

  TProcedureReader reader(CharProcs[static_cast<size_t>(name - CharNames.begin())]);
  TOperands operands;
  // A fill consumes the path; the next path operator begins a new one.
  bool pathOpen = true;
  auto openPath = [&] {
    if (!pathOpen) Canvas.BeginPath();
    pathOpen = true;
  };
  Canvas.BeginPath();
  for (std::string token = reader.Next(); !token.empty(); token = reader.Next()) {
    if (token == "m" || token == "l") {
      TPDFDoublePoint p = TransformPoint(m, operands.TakePoint());
      openPath();
      if (token == "m")
        Canvas.MoveTo(p.X, p.Y);
      else
        Canvas.AddLineToPath(p.X, p.Y);
    } else if (token == "c") {
      TPDFDoublePoint end = TransformPoint(m, operands.TakePoint());
      TPDFDoublePoint b = TransformPoint(m, operands.TakePoint());
      TPDFDoublePoint a = TransformPoint(m, operands.TakePoint());
      openPath();
      Canvas.AddBezierToPath(a.X, a.Y, b.X, b.Y, end.X, end.Y);
    } else if (token == "h") {
      openPath();
      Canvas.ClosePath();
    } else if (token == "f") {
      openPath();
      Canvas.FillPath();
      pathOpen = false;
    } else if (token == "cm") {
      TPDFXForm step;
      step.eDy = operands.Take();
      step.eDx = operands.Take();
      step.eM22 = operands.Take();
      step.eM21 = operands.Take();
      step.eM12 = operands.Take();
      step.eM11 = operands.Take();
      MultiplyXForm(m, step, m);
    } else if (token == "BI") {
      const std::pair<std::string, size_t> key(CharName, reader.Pos());
      auto cached = InlineImages.find(key);
      if (cached == InlineImages.end()) {
        size_t pos = reader.Pos();
        TPDFInlineImage image;
        if (!ParseInlineImage(reader.Text(), pos, image, nullptr, nullptr)) {
          reader.SkipInlineImage();
          continue;
        }
        auto decoder = std::make_unique<TPDFImageDecoder>();
        decoder->LoadFromInlineImage(image, nullptr);
        cached = InlineImages.emplace(key, TInlineImage{std::move(decoder), pos}).first;
      }
      DrawInlineImage(*cached->second.Decoder, Canvas, m);
      reader.SetPos(cached->second.End);
    } else {
      operands.Push(std::move(token));
    }
  }
  return true;
}

}  // namespace pdf
