// The font resources of an engine document: standard-14 fonts made for new
// text, and the font dictionaries already in the file, each listed once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/pdf_objects.h"

namespace pdf {

class TPDFDocument;

enum class TPDFStdFont {
  sfCourier,
  sfCourierBold,
  sfCourierBoldOblique,
  sfCourierOblique,
  sfHelvetica,
  sfHelveticaBold,
  sfHelveticaBoldOblique,
  sfHelveticaOblique,
  sfTimesRoman,
  sfTimesBold,
  sfTimesItalic,
  sfTimesBoldItalic,
  sfSymbol,
  sfZapfDingbats
};

// The base-font name of a standard font ("Courier" ... "ZapfDingbats"); empty outside the enumeration.
std::string StdFontBaseName(TPDFStdFont StdFont);

// One font resource of the document under its resource name.
class TPDFFont {
 public:
  explicit TPDFFont(std::string AName) : FName(std::move(AName)) {}
  TPDFFont(const TPDFFont&) = delete;
  TPDFFont& operator=(const TPDFFont&) = delete;

  // Makes this the standard font Number (1 Courier ... 14 ZapfDingbats).
  void SetStandardFont(std::string ABaseFont, int32_t Number);
  // Makes this the font of the dictionary Ref stands for, with its BaseFont.
  void SetFontRef(TPDFIndRef* Ref);

  const std::string& Name() const { return FName; }
  const std::string& BaseFont() const { return FBaseFont; }
  // 1..14 for a standard font, else 0.
  int32_t StandardFont() const { return FStandardFont; }
  // The font dictionary in the file; null for a font made by the document.
  TPDFIndRef* FontRef() const { return FFontRef; }

 private:
  std::string FName;
  std::string FBaseFont;
  int32_t FStandardFont = 0;
  TPDFIndRef* FFontRef = nullptr;
};

// The document's list of fonts, which owns them.
class TPDFFontList {
 public:
  int32_t FontCount() const { return static_cast<int32_t>(FFonts.size()); }
  // The font at 0-based Index, null outside the list.
  TPDFFont* Font(int32_t Index) const;
  bool IsFont(const TPDFFont* Font) const;
  // Some listed font stands for the object ObjNum GenNum.
  bool FontExists(int32_t ObjNum, int32_t GenNum) const;
  // A new standard font appended to the list; null for a value outside the enumeration.
  TPDFFont* NewStdFont(TPDFStdFont StdFont);
  // Lists every font dictionary among the document's indirect objects that is
  // not listed yet; the number of fonts added.
  int32_t FindFonts(TPDFDocument& Doc);
  // Forgets every font; pointers to them become invalid.
  void Clear();

  // Fonts made by this list so far.
  int32_t IndexCount = 0;

 private:
  // A new font under a fresh resource name, appended to the list.
  TPDFFont* AddFont();

  std::vector<std::unique_ptr<TPDFFont>> FFonts;
};

// Some page has Resources (its own or inherited) with a Font dictionary. A
// page that cannot be read is skipped.
bool HasFontResources(TPDFDocument& Doc);

}  // namespace pdf
