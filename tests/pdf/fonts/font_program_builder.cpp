/*
 * Assembles small Type 1 and CFF fonts as byte strings, so that a decoder can be run on input
 * whose content is known exactly. Charstrings are built through chained calls that append to one
 * buffer, and the font structs hold them as plain bytes. The Type 1 side writes PostScript text,
 * enciphers each charstring and then the whole private portion. The CFF side encodes every part
 * first and joins them last, because its dictionaries hold absolute file offsets.
 */
#include "tests/pdf/fonts/font_program_builder.h"

#include <cmath>

namespace testsupport {

CharString& CharString::N(int32_t Value) {
  if (Value >= -107 && Value <= 107) {
    FBytes += static_cast<char>(Value + 139);
  } else if (Value >= 108 && Value <= 1131) {
    // Two bytes carry 108 to 1131: 1131 gives v = 1023, written as 250 and 255. The negative
    // branch mirrors this from 251 up.
    const int32_t v = Value - 108;
    FBytes += static_cast<char>(247 + v / 256);
    FBytes += static_cast<char>(v % 256);
  } else if (Value <= -108 && Value >= -1131) {
    const int32_t v = -Value - 108;
    FBytes += static_cast<char>(251 + v / 256);
    FBytes += static_cast<char>(v % 256);
  } else {
    // The fallback is the Type 1 long form. In Type 2 the byte 255 starts a 16.16 number instead,
    // so larger values there need an explicit Big(Value, true).
    return Big(Value, false);
  }
  return *this;
}

CharString& CharString::Big(int32_t Value, bool Type2) {
  const auto u = static_cast<uint32_t>(Value);
  if (Type2) {
    // Only the low 16 bits are kept, so Value must lie within -32768 to 32767.
    FBytes += static_cast<char>(28);
    FBytes += static_cast<char>((u >> 8) & 0xFF);
    FBytes += static_cast<char>(u & 0xFF);
  } else {
    FBytes += static_cast<char>(255);
    for (int shift = 24; shift >= 0; shift -= 8) FBytes += static_cast<char>((u >> shift) & 0xFF);
  }
  return *this;
}

CharString& CharString::Fixed(double Value) {
  // Scaling by 65536 puts the fraction in the low 16 bits: 0.5 becomes 32768, written as 00 00 80
  // 00.
  const auto u = static_cast<uint32_t>(static_cast<int32_t>(std::lround(Value * 65536)));
  FBytes += static_cast<char>(255);
  for (int shift = 24; shift >= 0; shift -= 8) FBytes += static_cast<char>((u >> shift) & 0xFF);
  return *this;
}

CharString& CharString::Op(int32_t Code) {
  FBytes += static_cast<char>(Code);
  return *this;
}

CharString& CharString::Esc(int32_t Code) {
  // Byte 12 announces a two-byte operator whose second byte is Code.
  FBytes += static_cast<char>(12);
  FBytes += static_cast<char>(Code);
  return *this;
}

CharString& CharString::Raw(const std::string& Bytes) {
  FBytes += Bytes;
  return *this;
}

std::string Type1Encrypt(const std::string& Plain, uint16_t Key, int Leading) {
  std::string out;
  uint16_t r = Key;
  const std::string input = std::string(static_cast<size_t>(Leading), '\0') + Plain;
  for (const char ch : input) {
    const auto c = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ (r >> 8));
    out += static_cast<char>(c);
    // The key for the next byte depends on the ciphertext byte just written, so the leading bytes
    // alter everything after them. The sum and product fit in 32 bits, and the cast keeps the key
    // at 16.
    r = static_cast<uint16_t>((uint32_t{c} + r) * 52845u + 22719u);
  }
  return out;
}

// The text has to end with eexec and one newline, since the enciphered bytes follow it
// immediately.
std::string Type1Font::ClearText() const {
  return "%!PS-AdobeFont-1.0: Test 1.0\n"
         "10 dict begin\n"
         "/FontInfo 2 dict dup begin\n/FullName (Test) readonly def\nend readonly def\n"
         "/FontName /Test def\n" +
         EncodingText +
         "\n/FontBBox {0 -200 1000 800} readonly def\n"
         "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
         "currentdict end\ncurrentfile eexec\n";
}

std::string Type1Font::PrivatePlainText() const {
  const auto entry = [this](const std::string& Plain) {
    // A negative LenIV leaves charstrings unenciphered. LenIV itself is not written into the font;
    // a value other than 4 has to be declared through PrivateExtra.
    const std::string cipher = LenIV < 0 ? Plain : Type1Encrypt(Plain, 4330, LenIV);
    // The length counts the leading bytes too: 5 plain bytes with LenIV 4 are announced as 9.
    // Exactly one space may separate RD from the binary data.
    return std::to_string(cipher.size()) + " " + RD + " " + cipher;
  };
  std::string text = "dup /Private 8 dict dup begin\n/" + RD +
                     " {string currentfile exch readstring pop} executeonly def\n/" + ND +
                     " {noaccess def} executeonly def\n/" + NP + " {noaccess put} executeonly def\n" + PrivateExtra +
                     "\n/BlueValues [-10 0 700 710] def\n/Subrs " + std::to_string(Subrs.size()) + " array\n";
  for (size_t i = 0; i < Subrs.size(); ++i)
    text += "dup " + std::to_string(i) + " " + entry(Subrs[i]) + " " + NP + "\n";
  text += ND + "\n2 index /CharStrings " + std::to_string(CharStrings.size()) + " dict dup begin\n";
  for (const auto& [name, plain] : CharStrings) text += "/" + name + " " + entry(plain) + " " + ND + "\n";
  text += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
  return text;
}

// The first byte comes out as 0 xor 217, or 0xD9, which is no hex digit, so a reader can tell the
// portion is binary.
std::string Type1Font::EncryptedPortion() const { return Type1Encrypt(PrivatePlainText(), 55665, 4); }

std::string Type1Font::FixedPortion() const { return std::string(512, '0') + "\ncleartomark\n"; }

std::string Type1Font::Pfb() const {
  const auto segment = [](int Type, const std::string& Bytes) {
    std::string s = {static_cast<char>(128), static_cast<char>(Type)};
    const auto n = static_cast<uint32_t>(Bytes.size());
    // Segment lengths are little-endian, unlike the numbers in CFF: 300 is written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) s += static_cast<char>((n >> shift) & 0xFF);
    return s + Bytes;
  };
  // The end marker is type 3 and has no length field.
  return segment(1, ClearText()) + segment(2, EncryptedPortion()) + segment(1, FixedPortion()) +
         std::string{static_cast<char>(128), 3};
}

std::string CFFIndex(const std::vector<std::string>& Objects, int OffSize) {
  std::string out;
  const auto put = [&out](uint32_t Value, int Size) {
    for (int shift = (Size - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((Value >> shift) & 0xFF);
  };
  put(static_cast<uint32_t>(Objects.size()), 2);
  // An empty INDEX is its two-byte count alone.
  if (Objects.empty()) return out;
  put(static_cast<uint32_t>(OffSize), 1);
  // Offsets count from 1 and there is one more than there are objects: sizes 3 and 2 give 1, 4, 6.
  // OffSize must be wide enough for the last one.
  uint32_t offset = 1;
  put(offset, OffSize);
  for (const std::string& o : Objects) put(offset += static_cast<uint32_t>(o.size()), OffSize);
  for (const std::string& o : Objects) out += o;
  return out;
}

std::string CFFInt(int32_t Value) {
  const auto u = static_cast<uint32_t>(Value);
  return {static_cast<char>(29), static_cast<char>(u >> 24), static_cast<char>((u >> 16) & 0xFF),
          static_cast<char>((u >> 8) & 0xFF), static_cast<char>(u & 0xFF)};
}

namespace {

std::string Op(int Code) { return std::string(1, static_cast<char>(Code)); }
std::string Esc(int Code) { return {static_cast<char>(12), static_cast<char>(Code)}; }

// A private DICT whose Subrs INDEX follows it directly.
std::string PrivateWithSubrs(const std::vector<std::string>& Subrs) {
  // The filler entry keeps the DICT at six bytes when there are no subroutines.
  if (Subrs.empty()) return CFFInt(0) + Op(20);
  // The Subrs offset is relative to the start of this DICT, so it equals the DICT's own size.
  const std::string dict = CFFInt(6) + Op(19);
  return dict + CFFIndex(Subrs);
}

// Either form of the private DICT is one five-byte integer and an operator.
constexpr int32_t kPrivateDictSize = 6;

}  // namespace

// Layout: header, Name, Top DICT, String and Global Subr INDEXes, then the
// CharStrings, charset, encoding, private DICT with its Subrs, FDSelect and
// FDArray with the font dictionaries' private DICTs. Top DICT integers take
// five bytes each, so the Top DICT's size is known before its offsets.
std::string CFFFont::Build() const {
  const std::string header = {1, 0, 4, 4};
  const std::string names = CFFIndex({"Test"});
  const std::string strings = CFFIndex(Strings);
  const std::string globals = CFFIndex(GlobalSubrs);
  const std::string charStrings = CFFIndex(Glyphs);
  std::string charset;
  if (!Charset.empty()) {
    charset = std::string(1, '\0');
    // Glyph 0 is not listed, and each identifier is big-endian: 391 becomes 01 87.
    for (const int32_t id : Charset) charset += {static_cast<char>(id >> 8), static_cast<char>(id & 0xFF)};
  }
  const std::string priv = PrivateWithSubrs(LocalSubrs);
  std::string fdSelect;
  std::vector<std::string> fdPrivates;
  if (CIDKeyed) {
    fdSelect = std::string(1, '\0');
    for (const uint8_t fd : FDSelect) fdSelect += static_cast<char>(fd);
    for (const auto& subrs : FontDictSubrs) fdPrivates.push_back(PrivateWithSubrs(subrs));
  }

  const auto topDict = [&](size_t Base) {
    std::string top = TopExtra;
    // String identifiers 0 to 390 are the standard strings, so 391 and 392 name the first two
    // entries of Strings, which a CID-keyed font must supply.
    if (CIDKeyed) top += CFFInt(391) + CFFInt(392) + CFFInt(0) + Esc(30);
    // This running offset must advance in the same order in which the parts are joined below.
    // Absent parts add nothing and get no entry.
    size_t at = Base;
    top += CFFInt(static_cast<int32_t>(at)) + Op(17);
    at += charStrings.size();
    if (!charset.empty()) top += CFFInt(static_cast<int32_t>(at)) + Op(15);
    at += charset.size();
    if (!Encoding.empty()) top += CFFInt(static_cast<int32_t>(at)) + Op(16);
    at += Encoding.size();
    top += CFFInt(kPrivateDictSize) + CFFInt(static_cast<int32_t>(at)) + Op(18);
    at += priv.size();
    if (CIDKeyed) {
      top += CFFInt(static_cast<int32_t>(at)) + Esc(37);
      at += fdSelect.size();
      top += CFFInt(static_cast<int32_t>(at)) + Esc(36);
    }
    return top;
  };
  // The Top DICT's size does not depend on the offsets it holds.
  const size_t topSize = CFFIndex({topDict(0)}).size();
  const size_t base = header.size() + names.size() + topSize + strings.size() + globals.size();
  const std::string top = CFFIndex({topDict(base)});
  std::string out = header + names + top + strings + globals + charStrings + charset + Encoding + priv + fdSelect;
  if (CIDKeyed) {
    // Each font dictionary: Private [size offset] of its own private DICT.
    std::vector<std::string> fontDicts(fdPrivates.size(), std::string(11, '\0'));
    // The 11-byte placeholders match the size of the real dictionaries, 5 + 5 + 1, so the first
    // private DICT can be located beforehand. With one dictionary the INDEX takes 2 + 1 + 8 + 11 =
    // 22 bytes.
    size_t at = out.size() + CFFIndex(fontDicts).size();
    for (size_t i = 0; i < fdPrivates.size(); ++i) {
      fontDicts[i] = CFFInt(6) + CFFInt(static_cast<int32_t>(at)) + Op(18);
      at += fdPrivates[i].size();
    }
    out += CFFIndex(fontDicts);
    for (const std::string& p : fdPrivates) out += p;
  }
  return out;
}

}  // namespace testsupport
