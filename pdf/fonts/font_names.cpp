/*
 * Turns the base font name from a PDF into a family the system can offer plus bold and italic
 * flags, and picks a replacement family for a CJK charset. A name is stripped of its tag, looked
 * up in a static table of standard names, split into family and style, then compared with the
 * candidate families until one fits. Without a fit, the flag bits choose a default family. Table
 * and lookups share one convention: indexes start at 1, and 0 means that the name is not standard.
 */
#include "pdf/fonts/font_names.h"

#include <algorithm>
#include <array>
#include <vector>

#include "pdf/core/byte_string.h"
#include "pdf/core/font_const.h"

namespace pdf {

namespace {

struct TStandardFont {
  // The closing "*" is required on the last name too, because ListHolds steps from one "*" to the
  // next.
  std::string_view Names;  // each accepted name followed by "*"
  // A style may only be written as ",Bold", ",Italic" or ",BoldItalic" at the end, since
  // NormalizeBaseFontName cuts exactly these suffixes.
  std::string StandardName;
};

// A row's position plus one is the index that StandardFontIndex returns, so reordering rows
// renumbers the fonts. The array is built on the first call and lives until the program ends,
// which keeps references into it valid.
const std::array<TStandardFont, StandardFontCount>& StandardFonts() {
  static const std::array<TStandardFont, StandardFontCount> fonts{{
      {"Courier*CourierNew*CourierNewPSMT*CourierNewPS*", "CourierNew"},
      {"Courier-Bold*Courier,Bold*CourierNew-Bold*CourierNew,Bold*CourierNewPS,BoldMT*CourierNewPS,Bold*"
       "CourierNewPS,BoldMT,Bold*",
       "CourierNew,Bold"},
      {"Courier-BoldOblique*Courier,BoldItalic*CourierNew-BoldItalic*CourierNew,BoldItalic*"
       "CourierNewPS-BoldItalicMT*",
       "CourierNew,BoldItalic"},
      {"Courier-Oblique*Courier,Italic*CourierNew-Italic*CourierNew,Italic*CourierNewPS-ItalicMT*"
       "CourierNewPS,ItalicMT,Italic*",
       "CourierNew,Italic"},
      {"Helvetica*Arial*ArialMT*HelveticaNeue-Roman*HelveticaNeue-UltraLight*Arial,BoldMT,Bold*", "Arial"},
      {"Helvetica-Bold*Helvetica,Bold*Arial-Bold*Arial,Bold*Arial-BoldMT*HelveticaNeue,Bold*", "Arial,Bold"},
      {"Helvetica-BoldOblique*Helvetica-BoldItalic*Helvetica,BoldItalic*Arial-BoldItalic*Arial,BoldItalic*"
       "Arial-BoldItalicMT*",
       "Arial,BoldItalic"},
      {"Helvetica-Oblique*Helvetica-Italic*Helvetica,Italic*Arial-Italic*Arial,Italic*Arial-ItalicMT*", "Arial,Italic"},
      {"Times-Roman*TimesNewRoman*TimesNewRomanPS*TimesNewRomanPSMT*", "TimesNewRoman"},
      {"Times-Bold*TimesNewRoman-Bold*TimesNewRoman,Bold*TimesNewRomanPS-Bold*TimesNewRomanPS-BoldMT*"
       "TimesNewRomanPS,Bold*TimesNewRomanPS,BoldMT*",
       "TimesNewRoman,Bold"},
      {"Times-Italic*TimesNewRoman-Italic*TimesNewRoman,Italic*TimesNewRomanPS-Italic*"
       "TimesNewRomanPS-ItalicMT*",
       "TimesNewRoman,Italic"},
      {"Times-BoldItalic*TimesNewRoman-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRomanPS-BoldItalic*"
       "TimesNewRomanPS-BoldItalicMT*",
       "TimesNewRoman,BoldItalic"},
      {"Symbol*", "Symbol"},
      {"ZapfDingbats*", "ZapfDingbats"},
  }};
  return fonts;
}

// Compares whole entries, so "Arial" does not match inside "ArialMT". For "Symbol*" the entry
// spans 0 to 6, and the next start, 7, equals the size and ends the loop. A list without its last
// "*" would give npos, and npos + 1 wraps to 0, restarting the scan.
bool ListHolds(std::string_view List, std::string_view Name) {
  size_t start = 0;
  while (start < List.size()) {
    const size_t end = List.find('*', start);
    if (List.substr(start, end - start) == Name) return true;
    start = end + 1;
  }
  return false;
}

std::string Without(std::string S, std::string_view Characters) {
  std::erase_if(S, [&](char C) { return Characters.find(C) != std::string_view::npos; });
  return S;
}

bool EndsWith(const std::string& S, std::string_view Suffix) {
  // The size test must come first: with a longer suffix the subtraction would wrap around.
  return S.size() >= Suffix.size() && std::string_view(S).substr(S.size() - Suffix.size()) == Suffix;
}

// Drops Suffix from the end of S; false when S does not end with it.
bool CutSuffix(std::string& S, std::string_view Suffix) {
  if (!EndsWith(S, Suffix)) return false;
  S.resize(S.size() - Suffix.size());
  return true;
}

// The installed families of Charset, then the names the system stands in
// for whose stand-in is one of them.
std::vector<std::string> CandidateFamilies(uint8_t Charset) {
  const TZadevOREStringList& installed = GetSystemFontFamilies(Charset);
  std::vector<std::string> families;
  families.reserve(static_cast<size_t>(installed.Count()));
  for (int32_t i = 0; i < installed.Count(); ++i) families.push_back(installed.GetString(i));
  int32_t index = 0;
  for (std::string_view name : platform::SubstitutedFamilies()) {
    // Find needs index as an output argument; only its result matters here. Stood-in names come
    // after the installed ones, so a search from the front meets installed families first.
    if (installed.Find(std::string(platform::SubstituteFamily(name)), index)) families.emplace_back(name);
  }
  return families;
}

// The base name without "MT" endings, subset tag and "+" suffix.
std::string UntaggedName(std::string Name) {
  CutSuffix(Name, "MT");
  if (const size_t mt = Name.find("MT-"); mt != std::string::npos) Name.erase(mt, 3);
  // A subset tag is six capitals and "+". It must go before the cut at "+" below, otherwise
  // "ABCDEF+Arial" would shrink to "ABCDEF" instead of "Arial". The size test ensures that
  // something remains after the tag.
  if (Name.size() > 7 && Name[6] == '+' &&
      std::all_of(Name.begin(), Name.begin() + 6, [](char C) { return C >= 'A' && C <= 'Z'; }))
    Name.erase(0, 7);
  if (const size_t plus = Name.find('+'); plus != std::string::npos) Name.erase(plus);
  return Name;
}

// Style words become ",Bold", ",Italic" or ",BoldItalic"; other "-" go.
std::string StyledName(std::string Name) {
  // The longer words first, so that "-BoldOblique" is not read as "-Bold".
  for (const auto& [from, to] :
       {std::pair{"-BoldItalic", ",BoldItalic"}, std::pair{"-BoldOblique", ",BoldItalic"}, std::pair{"-Bold", ",Bold"},
        std::pair{"-Italic", ",Italic"}, std::pair{"-Oblique", ",Italic"}, std::pair{",Bold,Bold", ",Bold"}})
    Name = StringReplaceA(Name, from, to);
  // Runs after the replacements, which need the "-" to recognise a style word. The ",Bold,Bold"
  // pair likewise comes after "-Bold", so "Arial-Bold,Bold" ends as "Arial,Bold".
  return Without(std::move(Name), "-");
}

// Whether Family serves Name in the style asked for; Italic may gain the
// italic a family name spells out.
bool FamilyFits(const std::string& Family, const std::string& Name, bool Bold, bool& Italic) {
  // Lets the family "Times New Roman" match the name "TimesNewRoman".
  const std::string compact = Without(Family, " -");
  if (Bold || Italic) {
    const std::string spaceless = Without(Family, " ");
    // Accepts a family that carries the style in its own name, such as "Foo Bold" for "Foo" with
    // Bold set.
    if ((Bold && spaceless == Name + "Bold") || (Italic && spaceless == Name + "Italic")) return true;
  }
  if (Family == Name || compact == Name) return true;
  // Covers a style word joined without a separator, which the suffix cuts miss: "FooItalic" fits
  // the family "Foo" and turns Italic on.
  if (Family + "Italic" == Name) {
    Italic = true;
    return true;
  }
  std::string regular = Name;
  return CutSuffix(regular, "Regular") && (Family == regular || compact == regular);
}

}  // namespace

// Returns 0 for an unknown name; if several rows held the name, the last would win.
int32_t StandardFontIndex(std::string_view Name) {
  int32_t found = 0;
  for (int32_t k = 1; k <= StandardFontCount; ++k)
    if (ListHolds(StandardFonts()[static_cast<size_t>(k - 1)].Names, Name)) found = k;
  return found;
}

const std::string& StandardFontName(int32_t Index) {
  static const std::string none;
  // Out-of-range indexes, including the 0 for "not found", yield a reference to a static empty
  // string, so the result never dangles.
  if (Index < 1 || Index > StandardFontCount) return none;
  return StandardFonts()[static_cast<size_t>(Index - 1)].StandardName;
}

// For example, "ABCDEF+TimesNewRomanPS-BoldMT" is untagged to "TimesNewRomanPS-Bold", found at
// index 10 and replaced by "TimesNewRoman,Bold"; cutting the suffix sets bold, and "TimesNewRoman"
// then fits the family "Times New Roman".
void NormalizeBaseFontName(const std::string& FontName, int32_t Flags, platform::Font& Font) {
  const std::string untagged = UntaggedName(FontName);
  std::string name = StyledName(untagged);
  // Accepted standard names such as "TimesNewRomanPS-Italic" are spelled
  // with "-": they are known before their style words are rewritten.
  int32_t k = StandardFontIndex(untagged);
  if (k == 0) k = StandardFontIndex(name);
  if (k > 0) name = StandardFontName(k);
  bool bold = false;
  bool italic = false;
  if (CutSuffix(name, ",Bold")) bold = true;
  if (CutSuffix(name, ",Italic")) italic = true;
  // Still intact at this point, because the comma in ",Italic" keeps that cut from matching the
  // end of ",BoldItalic".
  if (CutSuffix(name, ",BoldItalic")) bold = italic = true;
  if (!name.empty()) {
    for (const std::string& family : CandidateFamilies(platform::DEFAULT_CHARSET)) {
      // Skips families with another first letter before the costlier comparison; name[0] relies on
      // the check for an empty name above.
      if (family.empty() || family[0] != name[0]) continue;
      bool familyItalic = italic;
      if (FamilyFits(family, name, bold, familyItalic)) {
        Font.Name = family;
        Font.Bold = bold;
        Font.Italic = familyItalic;
        return;
      }
    }
  }
  Font.Name = "Arial";
  if ((Flags & 1) != 0) Font.Name = "Courier";
  // Tested last, so it overrides the bit before it: Flags 67 (64 + 2 + 1) gives "Times New Roman"
  // in italic.
  if ((Flags & 2) != 0) Font.Name = "Times New Roman";
  Font.Bold = false;
  Font.Italic = (Flags & 64) != 0;
}

std::string CJKSubstituteFamily(uint8_t Charset, std::initializer_list<std::string_view> Preference) {
  const std::vector<std::string> families = CandidateFamilies(Charset);
  // The order of Preference decides, not the order of the candidate families.
  for (std::string_view wanted : Preference) {
    if (std::find(families.begin(), families.end(), wanted) != families.end()) return std::string(wanted);
  }
  const TZadevOREStringList& installed = GetSystemFontFamilies(Charset);
  if (installed.Count() > 0) return installed.GetString(0);
  // No font claims the whole set: a preferred family the system stands in
  // for still draws what its stand-in covers.
  for (std::string_view wanted : Preference)
    if (!platform::SubstituteFamily(wanted).empty()) return std::string(wanted);
  return {};
}

}  // namespace pdf
