#include "pdf/fonts/type3_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <exception>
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

  size_t Pos() const { return FPos; }
  void SetPos(size_t Pos) { FPos = std::min(Pos, FText.size()); }

  std::string Next() {
    while (FPos < FText.size() && IsWhite(FText[FPos])) ++FPos;
    if (FPos >= FText.size()) return {};
    const size_t start = FPos;
    const char c = FText[FPos++];
    if (c == '(') {
      SkipLiteralString();
    } else if (c == '<') {
      const size_t end = FText.find('>', FPos);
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
    const size_t id = FindOperator("ID", FPos);
    if (id == std::string::npos) return;
    const size_t end = FindOperator("EI", id + 3);
    if (end != std::string::npos) FPos = end + 2;
  }

 private:
  // A backslash escapes the next byte; nested parentheses are counted.
  void SkipLiteralString() {
    int depth = 1;
    while (FPos < FText.size() && depth > 0) {
      const char c = FText[FPos++];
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
      const bool before = at == 0 || IsWhite(FText[at - 1]);
      const bool after = at + Operator.size() >= FText.size() || IsWhite(FText[at + Operator.size()]);
      if (before && after) return at;
    }
    return std::string::npos;
  }

  const std::string& FText;
  size_t FPos = 0;
};

// The operands pushed so far; an operator takes its values from the end. Only
// the latest kKept are kept, so that a procedure of nothing but numbers
// cannot hold a token for each of them.
class TOperands {
 public:
  void Push(std::string Token) {
    if (FItems.size() >= 2 * kKept) FItems.erase(FItems.begin(), FItems.begin() + kKept);
    FItems.push_back(std::move(Token));
  }
  // 0 for an empty list or text that is not a number.
  double Take() {
    if (FItems.empty()) return 0;
    const double value = PDFStrToFloat(FItems.back());
    FItems.pop_back();
    return value;
  }
  TPDFDoublePoint TakePoint() {
    const double y = Take();
    return {Take(), y};
  }

 private:
  static constexpr size_t kKept = 1024;
  std::vector<std::string> FItems;
};

// Carries out a path or matrix operator of a procedure; false for any other
// token. A fill consumes the canvas's path, so the next path operator begins
// a new one (PathOpen).
bool PathOperator(const std::string& Token, TOperands& Operands, TPDFGenericCanvas& Canvas, TPDFXForm& M,
                  bool& PathOpen) {
  const auto openPath = [&] {
    if (!PathOpen) Canvas.BeginPath();
    PathOpen = true;
  };
  if (Token == "m" || Token == "l") {
    const TPDFDoublePoint p = TransformPoint(M, Operands.TakePoint());
    openPath();
    if (Token == "m")
      Canvas.MoveTo(p.X, p.Y);
    else
      Canvas.AddLineToPath(p.X, p.Y);
  } else if (Token == "c") {
    const TPDFDoublePoint end = TransformPoint(M, Operands.TakePoint());
    const TPDFDoublePoint b = TransformPoint(M, Operands.TakePoint());
    const TPDFDoublePoint a = TransformPoint(M, Operands.TakePoint());
    openPath();
    Canvas.AddBezierToPath(a.X, a.Y, b.X, b.Y, end.X, end.Y);
  } else if (Token == "h") {
    openPath();
    Canvas.ClosePath();
  } else if (Token == "f") {
    openPath();
    Canvas.FillPath();
    PathOpen = false;
  } else if (Token == "cm") {
    TPDFXForm step;
    step.eDy = Operands.Take();
    step.eDx = Operands.Take();
    step.eM22 = Operands.Take();
    step.eM21 = Operands.Take();
    step.eM12 = Operands.Take();
    step.eM11 = Operands.Take();
    MultiplyXForm(M, step, M);
  } else {
    return false;
  }
  return true;
}

// The position after an inline image that ParseInlineImage ended at Pos:
// an end found by searching the bytes leaves Pos on its "EI".
size_t PastImageEnd(const std::string& Text, size_t Pos) { return Text.compare(Pos, 2, "EI") == 0 ? Pos + 2 : Pos; }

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

// A procedure's inline image is decoded the first time its glyph is drawn and
// kept; its data is never read as operators.
bool TPDFType3Rasterizer::RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                         const std::string& CharName) {
  auto name = std::find(CharNames.begin(), CharNames.end(), CharName);
  if (name == CharNames.end()) return false;
  const std::string& text = CharProcs[static_cast<size_t>(name - CharNames.begin())];
  TPDFXForm m;
  MultiplyXForm(m, TPDFXForm{1, 0, 0, 1, RX, RY}, Mat);

  TProcedureReader reader(text);
  TOperands operands;
  bool pathOpen = true;
  Canvas.BeginPath();
  for (std::string token = reader.Next(); !token.empty(); token = reader.Next()) {
    if (token == "BI") {
      size_t end = 0;
      if (DrawInlineImage(CharName, text, reader.Pos(), Canvas, m, end))
        reader.SetPos(end);
      else
        reader.SkipInlineImage();
    } else if (!PathOperator(token, operands, Canvas, m, pathOpen)) {
      operands.Push(std::move(token));
    }
  }
  return true;
}

bool TPDFType3Rasterizer::DrawInlineImage(const std::string& CharName, const std::string& Text, size_t Pos,
                                          TPDFGenericCanvas& Canvas, const TPDFXForm& M, size_t& End) {
  const std::pair<std::string, size_t> key(CharName, Pos);
  if (auto cached = InlineImages.find(key); cached != InlineImages.end()) {
    PaintImage(cached->second.Decoder.get(), Canvas, M);
    End = cached->second.End;
    return true;
  }
  TPDFInlineImage image;
  if (!ParseInlineImage(Text, Pos, image, OnFindObject, nullptr)) return false;
  End = PastImageEnd(Text, Pos);
  auto decoder = std::make_unique<TPDFImageDecoder>();
  TPDFImageDecodeOptions options;
  options.OnFindObject = OnFindObject;
  // A glyph's picture is drawn at each showing of the glyph.
  options.KeepBitmapForDrawing = true;
  try {
    decoder->LoadFromInlineImage(image, nullptr, options);
  } catch (const std::exception&) {
    decoder.reset();  // kept as a failure, so that it is not decoded again
  }
  PaintImage(decoder.get(), Canvas, M);
  InlineImages.emplace(key, TInlineImage{std::move(decoder), End});
  return true;
}

void TPDFType3Rasterizer::PaintImage(const TPDFImageDecoder* Decoder, TPDFGenericCanvas& Canvas,
                                     const TPDFXForm& M) const {
  if (Decoder == nullptr) return;
  const auto c = ImageCorners(M);
  // The bitmap painted need not be finer than the device pixels it covers.
  const double drawnWidth = std::max(1.0, std::hypot(c[1].X - c[0].X, c[1].Y - c[0].Y));
  const double drawnHeight = std::max(1.0, std::hypot(c[2].X - c[0].X, c[2].Y - c[0].Y));
  platform::Bitmap bitmap;
  if (!Decoder->DrawableBitmap(FFillColor, bitmap, drawnWidth, drawnHeight)) return;
  Canvas.DrawBitmap(bitmap, c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y);
}

}  // namespace pdf
