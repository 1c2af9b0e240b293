#include "pdf/render/plain_text_extractor.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <set>

#include "pdf/core/content_limits.h"
#include "pdf/core/content_tokenizer.h"
#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/graphics/matrix.h"
#include "pdf/images/inline_image.h"

namespace pdf {

namespace {

constexpr TPDFXForm kIdentity{1, 0, 0, 1, 0, 0};
// Operands kept before an operator; no text operator takes more.
constexpr size_t kMaxOperands = 16;

TPDFXForm Translate(double X, double Y) { return TPDFXForm{1, 0, 0, 1, X, Y}; }

TPDFXForm Times(const TPDFXForm& A, const TPDFXForm& B) {
  TPDFXForm result;
  MultiplyXForm(result, A, B);
  return result;
}

// What q and Q save and restore of the text: the transformation and the
// text state, with the font entry that Tf chose.
struct TTextState {
  TPDFXForm CTM = kIdentity;
  double CharSpacing = 0;
  double WordSpacing = 0;
  double Scaling = 100;
  double Leading = 0;
  double Rise = 0;
  double Size = 0;
  TPDFObject* Font = nullptr;
  TPDFFontCollectionData* Record = nullptr;
};

class TPlainReader {
 public:
  explicit TPlainReader(TPDFFontCollection& Fonts) : FFonts(Fonts) {}

  std::vector<TPDFPlainGlyph> Read(std::string_view Content, TPDFDictionary* Resources) {
    try {
      Interpret(Content, Resources);
    } catch (const std::exception&) {
      // Damaged content or a font that cannot be read ends the reading; what
      // was found before it is still the page's text.
    }
    return std::move(FGlyphs);
  }

 private:
  TPDFObject* Follow(TPDFObject* Obj) const {
    TPDFIndRef* ref = IndRefOf(Obj);
    if (ref == nullptr) return Obj;
    return FFonts.OnFindObject ? FFonts.OnFindObject(ref) : ref->Obj();
  }

  TPDFDictionary* ResourceDict(const char* Category) const {
    return FResources != nullptr ? DictionaryOf(Follow(FResources->FindValueByKeyName(Category, false))) : nullptr;
  }

  void Interpret(std::string_view Content, TPDFDictionary* Resources) {
    if (Content.size() > FBytesLeft) Content = Content.substr(0, FBytesLeft);
    FBytesLeft -= Content.size();
    TPDFDictionary* outer = FResources;
    FResources = Resources;
    TPDFContentTokenizer tokens(Content);
    for (std::string_view token = tokens.NextToken(); !token.empty() && FGlyphs.size() < kOldPlainGlyphs;
         token = tokens.NextToken()) {
      Dispatch(tokens, token);
    }
    FResources = outer;
  }

  static bool IsOperand(std::string_view Token) {
    return Token.size() > 3 || std::string_view("0123456789+-./(<").find(Token[0]) != std::string_view::npos;
  }

  void Dispatch(TPDFContentTokenizer& Tokens, std::string_view Token) {
    if (IsOperand(Token)) {
      if (FOperands.size() >= kMaxOperands) FOperands.erase(FOperands.begin());
      FOperands.push_back(Token);
      return;
    }
    if (Token == "[") {
      CollectArray(Tokens);
      return;
    }
    if (Token == "BI") {
      size_t pos = Tokens.Position();
      TPDFInlineImage image;
      ParseInlineImage(Tokens.Text(), pos, image, FFonts.OnFindObject, FResources);
      Tokens.SetPosition(pos);
    } else if (!TextOperator(Token)) {
      GraphicsOperator(Token);
    }
    FOperands.clear();
    FArray.clear();
  }

  void CollectArray(TPDFContentTokenizer& Tokens) {
    FArray.clear();
    for (std::string_view token = Tokens.NextToken(); !token.empty() && token != "]"; token = Tokens.NextToken()) {
      if (FArray.size() < kOldPlainArrayItems) FArray.push_back(token);
    }
  }

  // The operand N places from the last (0 the last); 0 or empty when missing.
  std::string_view Operand(size_t N) const {
    return N < FOperands.size() ? FOperands[FOperands.size() - 1 - N] : std::string_view();
  }
  double Number(size_t N) const {
    const std::string_view token = Operand(N);
    return token.empty() ? 0.0 : PDFStrToFloat(std::string(token));
  }
  TPDFXForm MatrixOperand() const { return {Number(5), Number(4), Number(3), Number(2), Number(1), Number(0)}; }

  void GraphicsOperator(std::string_view Op) {
    if (Op == "q") {
      if (FStates.size() < kOldPlainStateDepth) {
        FStates.push_back(FState);
      } else {
        ++FStateOverflow;
      }
    } else if (Op == "Q") {
      if (FStateOverflow > 0) {
        --FStateOverflow;
      } else if (!FStates.empty()) {
        FState = FStates.back();
        FStates.pop_back();
      }
    } else if (Op == "cm") {
      FState.CTM = Times(MatrixOperand(), FState.CTM);
    } else if (Op == "Do") {
      DoXObject(Operand(0));
    }
  }

  // True when Op is a text operator (and has been carried out).
  bool TextOperator(std::string_view Op) {
    TTextState& s = FState;
    if (Op == "BT") {
      FTM = FTLM = kIdentity;
    } else if (Op == "Tf") {
      s.Size = Number(0);
      SelectFont(Operand(1));
    } else if (Op == "Tm") {
      FTM = FTLM = MatrixOperand();
    } else if (Op == "Td" || Op == "TD") {
      if (Op == "TD") s.Leading = -Number(0);
      FTLM = Times(Translate(Number(1), Number(0)), FTLM);
      FTM = FTLM;
    } else if (Op == "T*") {
      NextLine();
    } else if (Op == "Tc" || Op == "Tw" || Op == "Tz" || Op == "TL" || Op == "Ts") {
      double& field = Op == "Tc"   ? s.CharSpacing
                      : Op == "Tw" ? s.WordSpacing
                      : Op == "Tz" ? s.Scaling
                      : Op == "TL" ? s.Leading
                                   : s.Rise;
      field = Number(0);
    } else if (Op == "Tj") {
      Show(std::vector<std::string_view>{Operand(0)});
    } else if (Op == "TJ") {
      Show(FArray);
    } else if (Op == "'") {
      NextLine();
      Show(std::vector<std::string_view>{Operand(0)});
    } else if (Op == "\"") {
      NextLine();
      s.WordSpacing = Number(2);
      s.CharSpacing = Number(1);
      Show(std::vector<std::string_view>{Operand(0)});
    } else {
      return false;
    }
    return true;
  }

  void NextLine() {
    FTLM = Times(Translate(0, -FState.Leading), FTLM);
    FTM = FTLM;
  }

  void SelectFont(std::string_view Name) {
    FState.Font = nullptr;
    FState.Record = nullptr;
    TPDFDictionary* fonts = ResourceDict("Font");
    if (fonts == nullptr || Name.size() < 2 || Name[0] != '/') return;
    FState.Font = fonts->FindValueByKeyName(std::string(Name.substr(1)), false);
    MakeFontCurrent();
  }

  // Makes the font of the text state the collection's current one (q and Q
  // or a form may have left another current) and answers its record.
  TPDFFontCollectionData* MakeFontCurrent() {
    if (FState.Font == nullptr) return nullptr;
    if (FState.Record != nullptr && FFonts.FoundFontData() == FState.Record) return FState.Record;
    if (TPDFIndRef* ref = IndRefOf(FState.Font)) {
      FFonts.GetFontData(ref);
    } else if (TPDFDictionary* dict = DictionaryOf(FState.Font)) {
      FFonts.GetFontDataFromDict(dict);
    } else {
      return nullptr;
    }
    FState.Record = FFonts.FoundFontData();
    return FState.Record;
  }

  struct TShown {
    uint16_t Code = 0;
    bool IsCode = false;
    double Adjustment = 0;
  };

  // The codes and adjustments of a show, as many codes as glyphs may still
  // be gathered: what lies beyond never reaches the text, and a show of one
  // huge string costs no more than the glyphs it can give.
  std::vector<TShown> ShownItems(const std::vector<std::string_view>& Items, const TPDFFontCollectionData& Font) const {
    std::vector<TShown> shown;
    size_t codesLeft = kOldPlainGlyphs - FGlyphs.size();
    for (const std::string_view token : Items) {
      if (token.empty()) continue;
      if (token[0] != '(' && token[0] != '<') {
        shown.push_back({0, false, PDFStrToFloat(std::string(token))});
        continue;
      }
      std::string bytes = token[0] == '(' ? TPDFStructure::DecodeString(token) : TPDFStructure::DecodeHex(token);
      // No code is longer than four bytes.
      if (bytes.size() / 4 > codesLeft) bytes.resize(codesLeft * 4);
      TZadevORECodeList codes;
      if (Font.IsComposite) {
        FFonts.GetCodeList(bytes, codes);
      } else {
        for (const unsigned char c : bytes) codes.push_back(c);
      }
      if (codes.size() > codesLeft) codes.resize(codesLeft);
      codesLeft -= codes.size();
      for (const uint16_t code : codes) shown.push_back({code, true, 0});
    }
    return shown;
  }

  // Text space units per unit of the font's widths: a Type 3 font's glyph
  // space is scaled by its font matrix.
  static double WidthScale(const TPDFType3Rasterizer* Type3) {
    return Type3 != nullptr ? Type3->FontMatrix.eM11 : 0.001;
  }

  // How far one code moves the pen along the line or down the column, in
  // text space: the glyph's own width, and the character and word spacing
  // after it, which lie outside the glyph (spacing as wide as a blank parts
  // words as a blank does).
  struct TAdvance {
    double Glyph = 0;
    double Spacing = 0;
  };

  TAdvance CodeAdvance(const TPDFFontCollectionData& Font, const TShown& Item, bool Vertical,
                       const TPDFType3Rasterizer* Type3) const {
    const TTextState& s = FState;
    if (Vertical) {
      const std::optional<TPDFCIDVerticalMetric> metric = FFonts.GetCIDVerticalMetric(Item.Code);
      return {(metric ? metric->W1 : Font.DW2_w1) / 1000.0 * s.Size, s.CharSpacing};
    }
    double width = 1.0;
    if (Font.IsComposite) {
      if (const std::optional<int32_t> w = FFonts.GetCIDWidth(Item.Code)) width = *w / 1000.0;
    } else {
      width = Font.Widths[static_cast<uint8_t>(Item.Code)] * WidthScale(Type3);
    }
    const double word = !Font.IsComposite && Item.Code == 32 ? s.WordSpacing : 0.0;
    return {width * s.Size * s.Scaling / 100.0, (s.CharSpacing + word) * s.Scaling / 100.0};
  }

  void Show(const std::vector<std::string_view>& Items) {
    TPDFFontCollectionData* font = MakeFontCurrent();
    if (font == nullptr || FState.Size == 0) return;
    const TTextState& s = FState;
    const auto* type3 = dynamic_cast<const TPDFType3Rasterizer*>(font->Rasterizer.get());
    const bool vertical = font->IsVertical();
    const TPDFXForm m = Times(FTM, s.CTM);
    // The writing direction and the height across it, per text space unit:
    // a text space unit is the text size, whatever the font's kind.
    double dx = vertical ? -m.eM21 : m.eM11;
    double dy = vertical ? -m.eM22 : m.eM12;
    const double length = std::hypot(dx, dy);
    const double across = vertical ? std::hypot(m.eM11, m.eM12) : std::hypot(m.eM21, m.eM22);
    const double size = std::fabs(s.Size) * across;
    if (length > 0) {
      dx /= length;
      dy /= length;
    }
    double pen = 0;
    for (const TShown& item : ShownItems(Items, *font)) {
      if (!item.IsCode) {
        const double move = item.Adjustment / 1000.0 * s.Size;
        pen -= vertical ? move : move * s.Scaling / 100.0;
        continue;
      }
      const TAdvance advance = CodeAdvance(*font, item, vertical, type3);
      std::u16string text = FFonts.GetShownText(item.Code);
      if (!text.empty() && FGlyphs.size() < kOldPlainGlyphs) {
        const TPDFDoublePoint at = TransformPoint(m, vertical ? TPDFDoublePoint{0, pen} : TPDFDoublePoint{pen, s.Rise});
        // Down a column the pen moves by a negative advance.
        const double reach = (vertical ? -advance.Glyph : advance.Glyph) * length;
        FGlyphs.push_back({std::move(text), at.X, at.Y, dx, dy, reach, size});
      }
      pen += advance.Glyph + advance.Spacing;
    }
    FTM = Times(vertical ? Translate(0, pen) : Translate(pen, 0), FTM);
  }

  void DoXObject(std::string_view Name) {
    TPDFDictionary* xobjects = ResourceDict("XObject");
    if (xobjects == nullptr || Name.size() < 2 || Name[0] != '/') return;
    TPDFObject* entry = xobjects->FindValueByKeyName(std::string(Name.substr(1)), false);
    TPDFStream* form = StreamOf(Follow(entry));
    if (form == nullptr || FFormDepth >= kOldPlainFormDepth || FActiveForms.count(form) > 0) return;
    TPDFDictionary* dict = form->Dictionary();
    TPDFName* subtype = NameOf(Follow(dict->FindValueByKeyName("Subtype", false)));
    if (subtype == nullptr || subtype->Name() != "Form") return;
    // Decoding is work too: the encoded bytes are charged before they are
    // decoded, so that a form used over and over cannot cost more than the
    // bound allows even when it decodes to nothing.
    if (form->Stream().size() >= FBytesLeft) {
      FBytesLeft = 0;
      return;
    }
    FBytesLeft -= form->Stream().size();
    const std::string content = FormContent(form, IndRefOf(entry));
    TPDFDictionary* resources = DictionaryOf(Follow(dict->FindValueByKeyName("Resources", false)));
    const TTextState saved = FState;
    const TPDFXForm savedTM = FTM, savedTLM = FTLM;
    FState.CTM = Times(FormMatrix(dict), FState.CTM);
    FActiveForms.insert(form);
    ++FFormDepth;
    Interpret(content, resources != nullptr ? resources : FResources);
    --FFormDepth;
    FActiveForms.erase(form);
    FState = saved;
    FTM = savedTM;
    FTLM = savedTLM;
  }

  TPDFXForm FormMatrix(TPDFDictionary* Form) const {
    TPDFArray* matrix = ArrayOf(Follow(Form->FindValueByKeyName("Matrix", false)));
    if (matrix == nullptr || matrix->Count() != 6) return kIdentity;
    double m[6];
    for (int32_t i = 0; i < 6; ++i) {
      TPDFNumeric* n = NumericOf(Follow(matrix->GetItem(i)));
      if (n == nullptr) return kIdentity;
      m[i] = n->AsDouble();
    }
    return {m[0], m[1], m[2], m[3], m[4], m[5]};
  }

  std::string FormContent(TPDFStream* Form, TPDFIndRef* Ref) const {
    if (Ref != nullptr && FFonts.OnDecrypt) FFonts.OnDecrypt(Form, Ref);
    // Bytes past what is left to read would be dropped unread: they are not decoded.
    std::string data = Form->GetDecodedStream(std::min(kMaxContentStreamSize, FBytesLeft));
    if (Ref != nullptr && FFonts.OnEncrypt) FFonts.OnEncrypt(Form, Ref);
    return data;
  }

  TPDFFontCollection& FFonts;
  std::vector<TPDFPlainGlyph> FGlyphs;
  TPDFDictionary* FResources = nullptr;
  TTextState FState;
  std::vector<TTextState> FStates;
  size_t FStateOverflow = 0;
  TPDFXForm FTM = kIdentity;
  TPDFXForm FTLM = kIdentity;
  std::vector<std::string_view> FOperands;
  std::vector<std::string_view> FArray;
  std::set<const TPDFStream*> FActiveForms;
  int32_t FFormDepth = 0;
  size_t FBytesLeft = kOldPlainContentBytes;
};

}  // namespace

std::vector<TPDFPlainGlyph> ReadPlainGlyphsByOwnLoop(std::string_view Content, TPDFDictionary* Resources,
                                            TPDFFontCollection& Fonts) {
  return TPlainReader(Fonts).Read(Content, Resources);
}

std::u16string ExtractPlainTextByOwnLoop(TPDFDictionary* Resources, TPDFFontCollection& Fonts, std::string_view Content) {
  return LayOutPlainText(ReadPlainGlyphsByOwnLoop(Content, Resources, Fonts));
}

}  // namespace pdf
