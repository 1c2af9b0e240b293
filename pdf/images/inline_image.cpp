/*
 * Cuts an inline image out of content text: it reads key and value tokens up to ID, then works out
 * where the bytes after it end. The tokenizer that reads the keys also reads on to EI after JPEG
 * and ASCII85 data, whose own end mark is looked up first. Otherwise the end is an "EI" found by
 * byte search, with the declared size or a trial decode to tell it from the same letters inside
 * the data. Colour-space names are resolved while the keys are read, because the expected size
 * depends on them.
 */
#include "pdf/images/inline_image.h"

#include <algorithm>
#include <charconv>

#include "pdf/core/flate.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_writer.h"
#include "pdf/core/stream_use.h"
#include "pdf/images/image_decoder.h"
#include "pdf/images/run_length.h"

namespace pdf {

namespace {

// A Flate image is tried against this many EI candidates before the plain
// search takes over, so that data full of "EI" cannot make the search quadratic.
constexpr int kMaxInflateTries = 32;

bool IsBlankByte(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

// A ')' or '>' does not end a token, while '/' does, so "/W 8/H 4" splits before /H.
bool EndsToken(char C) { return IsBlankByte(C) || C == '(' || C == '/' || C == '<' || C == '[' || C == ']'; }

class TInlineReader {
 public:
  TInlineReader(std::string_view Data, size_t Pos) : FData(Data), FPos(Pos) {}

  // The token is a view into the data; callers take an empty one as the end of the data. The
  // position is left on the byte right after the token, so a blank that follows is not consumed.
  std::string_view Next() {
    const size_t n = FData.size();
    if (FPos + 1 >= n) return {};
    while (FPos < n && IsBlankByte(FData[FPos])) ++FPos;
    if (FPos + 1 == n) {
      FPos = n;
      return FData.substr(n - 1, 1);
    }
    if (FPos >= n) return {};
    const size_t start = FPos;
    const char first = FData[start];
    size_t end = start + 1;
    if (first == '(') {
      // Nested parentheses stay inside the string. A backslash takes the next byte along, so an
      // escaped parenthesis does not count; at the end of the data this can carry end one past n,
      // which the std::min below undoes.
      for (int depth = 1; end < n && depth > 0; ++end) {
        if (FData[end] == '\\') {
          ++end;
        } else if (FData[end] == '(') {
          ++depth;
        } else if (FData[end] == ')') {
          --depth;
        }
      }
    } else if (first == '<') {
      const size_t close = n >= 2 ? FData.substr(0, n - 1).find('>', start + 1) : std::string_view::npos;
      // The whole closing run of '>' belongs to the token, so "<</K -1>>" comes out as one token.
      end = close == std::string_view::npos ? n : close + 1;
      while (end < n && FData[end] == '>') ++end;
    } else if (first != '\'' && first != '[' && first != ']') {
      while (end < n && !EndsToken(FData[end])) ++end;
    }
    FPos = std::min(end, n);
    return FData.substr(start, FPos - start);
  }
  size_t Pos() const { return FPos; }
  void SetPos(size_t Pos) { FPos = std::min(Pos, FData.size()); }

 private:
  std::string_view FData;
  size_t FPos;
};

std::string Expand(std::string_view Token) {
  static const std::pair<const char*, const char*> kAbbreviations[] = {
      {"/G", "/DeviceGray"},       {"/RGB", "/DeviceRGB"},      {"/CMYK", "/DeviceCMYK"}, {"/I", "/Indexed"},
      {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"},  {"/LZW", "/LZWDecode"},   {"/Fl", "/FlateDecode"},
      {"/RL", "/RunLengthDecode"}, {"/CCF", "/CCITTFaxDecode"}, {"/DCT", "/DCTDecode"}};
  for (const auto& [shortName, fullName] : kAbbreviations) {
    if (Token == shortName) return fullName;
  }
  return std::string(Token);
}

// The whole token must be a decimal integer that fits: "8.0", "+8", an overflow and an empty token
// all give 0. A minus sign is accepted, so callers can get negative values.
int32_t ToInt(std::string_view Token) {
  int32_t value = 0;
  const auto result = std::from_chars(Token.data(), Token.data() + Token.size(), value);
  return result.ec == std::errc() && result.ptr == Token.data() + Token.size() ? value : 0;
}

// The value after a key: a token, or "[ " + items + blanks through "]", trimmed.
std::string ReadValue(TInlineReader& Reader, bool ExpandNames) {
  const std::string_view first = Reader.Next();
  if (first != "[") return ExpandNames ? Expand(first) : std::string(first);
  // "[/A85 /Fl]" becomes "[ /ASCII85Decode /FlateDecode ]". ParseInlineImage compares filters
  // against exactly this spacing.
  std::string text = "[ ";
  for (std::string_view token = Reader.Next(); !token.empty(); token = Reader.Next()) {
    text += ExpandNames ? Expand(token) : std::string(token);
    if (token == "]") break;
    text += ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// What a resource Indexed space gives the record besides its family name.
struct TInlineIndexed {
  std::string Base;
  int32_t Hival = 255;
  std::string Lookup;
};

// The bytes of an Indexed space's lookup: a string's, or as much of a
// stream's decoded data as the palette reads, extended to the whole table
// for RGB and CMYK bases.
std::string IndexedLookup(TPDFObject* Lookup, const std::string& Base, int32_t Hival) {
  // Entries past 255 are never looked up.
  const size_t entries = static_cast<size_t>(std::clamp(Hival, -1, 255) + 1);
  std::string bytes;
  if (TPDFString* text = StringOf(Lookup)) {
    bytes = text->AsString();
  } else if (TPDFStream* stream = StreamOf(Lookup)) {
    const size_t used = entries * IndexedEntryBytes(Base, nullptr);
    if (used > 0) bytes = DecodeUsedPart(*stream, used, "Indexed lookup");
  }
  // An RGB base with Hival 3 has 4 entries and needs 12 bytes, so a lookup of 10 bytes gets two
  // zeros. Other bases count 0 components here and keep their length.
  const size_t components = Base == "DeviceRGB" ? 3 : Base == "DeviceCMYK" ? 4 : 0;
  if (bytes.size() < components * entries) bytes.resize(components * entries, '\0');
  return bytes;
}

// A name that is not built in gives an empty string without Resources, and "/DeviceRGB", slash
// included, when its resource is not an array of two or more items starting with a name. Otherwise
// the result is the family name without slash, and an Indexed space also fills Indexed.
std::string ResolveInlineColorSpace(const std::string& Name, const TPDFFindObjectEvent& Resolve,
                                    TPDFDictionary* Resources, TInlineIndexed& Indexed) {
  if (std::string_view("/DeviceGray/DeviceRGB/DeviceCMYK/Indexed").find(Name) != std::string_view::npos) {
    return Name.substr(1);
  }
  if (Resources == nullptr) return {};
  const auto follow = [&](TPDFObject* Obj) -> TPDFObject* {
    TPDFIndRef* ref = IndRefOf(Obj);
    if (ref == nullptr) return Obj;
    return Resolve ? Resolve(ref) : ref->Obj();
  };
  TPDFDictionary* spaces = DictionaryOf(follow(Resources->FindValueByKeyName("ColorSpace", false)));
  if (spaces == nullptr) return "/DeviceRGB";
  TPDFArray* array = ArrayOf(follow(spaces->FindValueByKeyName(Name.substr(1), false)));
  TPDFName* family = array != nullptr && array->Count() >= 2 ? NameOf(array->GetItem(0)) : nullptr;
  if (family == nullptr) return "/DeviceRGB";
  if (family->Name() == "Indexed") {
    if (TPDFName* base = NameOf(follow(array->GetItem(1)))) Indexed.Base = base->Name();
    if (TPDFNumeric* hival = NumericOf(follow(array->GetItem(2)))) Indexed.Hival = hival->AsInteger();
    Indexed.Lookup = IndexedLookup(follow(array->GetItem(3)), Indexed.Base, Indexed.Hival);
  }
  // CalRGB is reported as DeviceRGB, so it counts three samples per pixel in the expected size.
  return family->Name() == "CalRGB" ? "DeviceRGB" : family->Name();
}

// The array text of a resource Indexed space. The lookup is a literal string
// whose slashes are escaped: the decoder drops every slash of the colour
// space text before it reads the lookup.
std::string IndexedText(const TInlineIndexed& Indexed) {
  std::string lookup;
  WritePDFLiteralString(lookup, Indexed.Lookup);
  std::string text = "[ /Indexed /" + Indexed.Base + " " + std::to_string(Indexed.Hival) + " ";
  for (char c : lookup) text += c == '/' ? std::string("\\057") : std::string(1, c);
  return text + " ]";
}

bool IsEIEnd(std::string_view Data, size_t At) { return At + 2 >= Data.size() || IsBlankByte(Data[At + 2]); }

// The first "EI" at or after From that is followed by a blank or the end.
size_t FindDelimitedEI(std::string_view Data, size_t From) {
  // The byte before EI is not checked, so image data may run right up to it.
  for (size_t at = Data.find("EI", From); at != std::string_view::npos; at = Data.find("EI", at + 1)) {
    if (IsEIEnd(Data, at)) return at;
  }
  return std::string_view::npos;
}

// Reads tokens from Reader until "EI"; true when found.
bool ReadThroughEI(TInlineReader& Reader) {
  for (std::string_view token = Reader.Next(); !token.empty(); token = Reader.Next()) {
    if (token == "EI") return true;
  }
  return false;
}

// The offset just past the JPEG data starting at Start, npos when the markers end without EOI.
size_t JpegEnd(std::string_view Data, size_t Start) {
  size_t p = Start;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(Data[i]); };
  while (p + 2 < Data.size() && byte(p) == 0xFF) {
    const unsigned char marker = byte(p + 1);
    if (marker == 0xD9) return p + 2;
    if (marker == 0xD8) {
      p += 2;
      continue;
    }
    if (p + 3 >= Data.size()) break;
    // The length is big-endian and counts its own two bytes but not the marker's: FF E0 00 10
    // moves p by 2 + 16 = 18.
    p += 2 + ((size_t{byte(p + 2)} << 8) | byte(p + 3));
    // Coded data without a length follows the scan header, so the next FF with a nonzero byte
    // after it is searched for; FF 00 stands for a data byte FF.
    if (marker == 0xDA) {
      while (p + 1 < Data.size() && !(byte(p) == 0xFF && byte(p + 1) != 0)) ++p;
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool ParseInlineImage(std::string_view Data, size_t& Pos, TPDFInlineImage& Img, const TPDFFindObjectEvent& Resolve,
                      TPDFDictionary* Resources) {
  Img = TPDFInlineImage();
  TInlineIndexed indexed;
  TInlineReader reader(Data, Pos);
  std::string_view key = reader.Next();
  for (; !key.empty() && key != "ID"; key = reader.Next()) {
    if (key == "/W" || key == "/Width") {
      Img.Width = ToInt(reader.Next());
    } else if (key == "/H" || key == "/Height") {
      Img.Height = ToInt(reader.Next());
    } else if (key == "/BPC" || key == "/BitsPerComponent") {
      Img.BitsPerComponent = ToInt(reader.Next());
    } else if (key == "/IM" || key == "/ImageMask") {
      Img.ImageMask = reader.Next() == "true";
      if (Img.ImageMask) Img.ColorSpace = "/DeviceGray";
    } else if (key == "/CS" || key == "/ColorSpace") {
      Img.ColorSpace = ReadValue(reader, true);
      if (!Img.ColorSpace.empty() && Img.ColorSpace[0] == '/') {
        const std::string name = Img.ColorSpace;
        Img.ColorSpace = ResolveInlineColorSpace(name, Resolve, Resources, indexed);
        // A name that comes back unchanged but for its slash needs no resource. A CalRGB resource
        // "CS0" comes back as "DeviceRGB", so "CS0" is recorded.
        const bool device = Img.ColorSpace == name.substr(1);
        Img.ColorSpaceResource = device ? std::string() : name.substr(1);
      }
    } else if (key == "/D" || key == "/Decode") {
      Img.Decode = ReadValue(reader, false);
    } else if (key == "/DP" || key == "/DecodeParms") {
      const std::string value = ReadValue(reader, false);
      Img.DecodeParms = value.rfind("[", 0) == 0 ? value : "[ " + value + " ]";
    } else if (key == "/F" || key == "/Filter") {
      Img.Filter = ReadValue(reader, true);
    } else {
      reader.Next();
    }
  }
  Pos = reader.Pos();
  if (key != "ID") return false;
  // One byte after ID is the separator. Further blanks may already be image data, so they are
  // kept.
  const size_t start = std::min(reader.Pos() + 1, Data.size());
  Img.ImageStart = start;
  // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. Negative sizes
  // count as 0.
  const uint64_t row = (uint64_t(std::max(Img.Width, 0)) * uint64_t(std::max(Img.BitsPerComponent, 0)) + 7) / 8;
  uint64_t expected = uint64_t(std::max(Img.Height, 0)) * row;
  if (Img.ColorSpace == "RGB" || Img.ColorSpace == "DeviceRGB") expected *= 3;
  if (Img.ColorSpace == "CMYK" || Img.ColorSpace == "DeviceCMYK") expected *= 4;
  size_t end = std::string_view::npos;
  bool tokenEnd = false;
  reader.SetPos(start);
  if (Img.Filter == "/DCTDecode" && start + 1 < Data.size() && static_cast<unsigned char>(Data[start]) == 0xFF &&
      static_cast<unsigned char>(Data[start + 1]) == 0xD8) {
    end = JpegEnd(Data, start);
    if (end != std::string_view::npos) reader.SetPos(end);
    tokenEnd = end != std::string_view::npos;
  } else if (Img.Filter == "/ASCII85Decode" ||
             (Img.Filter.size() > 2 && Img.Filter.compare(2, 14, "/ASCII85Decode") == 0)) {
    const size_t tilde = Data.find("~>", start);
    if (tilde != std::string_view::npos) {
      end = tilde + 2;
      reader.SetPos(end);
      tokenEnd = true;
    }
  } else if (Img.Filter.empty()) {
    // Raw samples may contain "EI", so the search starts after the expected bytes: 2 by 2 RGB
    // pixels of 8 bits skip 12. With too little data it finds nothing, and the search from start
    // below takes over.
    const size_t from = expected < Data.size() - start ? start + static_cast<size_t>(expected) : Data.size();
    end = Data.find("EI", from);
  } else if (Img.Filter == "/FlateDecode" || Img.Filter == "[ /FlateDecode /RunLengthDecode ]") {
    int tries = 0;
    for (size_t at = FindDelimitedEI(Data, start); at != std::string_view::npos && tries < kMaxInflateTries;
         at = FindDelimitedEI(Data, at + 1), ++tries) {
      // Whether the samples reach their declared size is all that is asked:
      // plain Flate data is inflated no further. Run-length records after it
      // may make much or little of a byte, so such data is inflated whole.
      const bool plain = Img.Filter == "/FlateDecode";
      const size_t enough = plain ? static_cast<size_t>(std::min<uint64_t>(expected, kMaxDecodedStreamSize))
                                  : kMaxDecodedStreamSize;
      std::string decoded = FlateDecodeString(std::string(Data.substr(start, at - start)), nullptr, enough);
      if (!plain) decoded = RunLengthDecodeString(decoded);
      // Up to three missing bytes are tolerated: of 100 expected, 97 pass and 96 do not. A
      // candidate at the very end of the data is taken whatever it decodes to, as none can follow
      // it.
      if (decoded.size() + 4 > expected || at + 2 >= Data.size()) {
        end = at;
        break;
      }
    }
  }
  if (tokenEnd) {
    if (!ReadThroughEI(reader)) {
      Pos = reader.Pos();
      return false;
    }
    Img.ImageEnd = end;
    Pos = reader.Pos();
  } else {
    // Reached without an end when the filter has no search of its own, its end mark is absent or
    // no candidate passed.
    if (end == std::string_view::npos) end = FindDelimitedEI(Data, start);
    if (end == std::string_view::npos) {
      Pos = Data.size();
      return false;
    }
    Img.ImageEnd = end;
    Pos = end;
  }
  Img.ImageData = std::string(Data.substr(start, Img.ImageEnd - start));
  // This comes last because the size estimate and the comparisons above need the bare family name.
  if (Img.ColorSpace == "Indexed") Img.ColorSpace = IndexedText(indexed);
  return true;
}

}  // namespace pdf
