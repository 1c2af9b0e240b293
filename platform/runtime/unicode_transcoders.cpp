/*
 * Converts text between UTF-8 and UTF-16 by pairing a reader, which decodes one item at a time to
 * a code point, with a writer, which encodes it. Convert is the loop between them: it judges the
 * values and applies the error and byte-order-mark modes. Writers fill a string sized ahead of
 * need, so Finish must run before the result is used. The strict transcoders check their forms
 * first, while the lenient ones run the same loop with errors kept. The path functions drive
 * readers and writers themselves, because they turn stray bytes into surrogates and back.
 */
#include "platform/runtime/unicode_transcoders.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr char32_t kMaxUnicode = 0x10FFFF;

// The error mode that writes every decoded value as it is.
constexpr uint8_t kKeepErrors = 4;

// The shifts work on int, so the cast is what drops the bits above 16: 0x1234 gives 0x123412, cut
// to 0x3412.
constexpr char16_t SwapBytes(char16_t Unit) { return static_cast<char16_t>((Unit >> 8) | (Unit << 8)); }
constexpr bool IsSurrogate(char32_t Value) { return Value >= 0xD800 && Value <= 0xDFFF; }
constexpr bool IsLowSurrogate(char32_t Value) { return Value >= 0xDC00 && Value <= 0xDFFF; }

// The mask ignores the lowest bit and the plane, so one test catches the last two values of all
// planes: 0x1FFFE and 0x1FFFF both give 0xFFFE.
bool IsError(char32_t Value, char32_t MaxCodePoint) {
  return Value == kReplacement || Value > MaxCodePoint || IsSurrogate(Value) || (Value & 0xFFFE) == 0xFFFE ||
         (Value >= 0xFDD0 && Value <= 0xFDEF);
}

// The output is sized once with a margin and grown in large steps when a
// write would not fit, then cut to its length once at the end.
template <class StringT>
class OutputBuffer {
 public:
  OutputBuffer(StringT& Dest, size_t SourceLength) : dest_(Dest) {
    dest_.resize(SourceLength + SourceLength / 10 + 40);
  }
  // Put checks no bounds, so room must be reserved before it. At position 150 of 150, with 2 units
  // wanted and 30 of the source left, the string grows to 150 + 2 + 60 + 20 = 232.
  void Reserve(size_t Count, size_t SourceLeft) {
    if (pos_ + Count > dest_.size()) dest_.resize(pos_ + Count + 2 * SourceLeft + 20);
  }
  void Put(typename StringT::value_type Unit) { dest_[pos_++] = Unit; }
  size_t Size() const { return pos_; }
  // Moves the write position back and leaves the string's size to Finish.
  void Truncate(size_t Size) { pos_ = Size; }
  void Finish() { dest_.resize(pos_); }

 private:
  StringT& dest_;
  size_t pos_ = 0;
};

class UTF16Writer {
 public:
  UTF16Writer(std::u16string& Dest, size_t SourceLength, uint8_t Form)
      : out_(Dest, SourceLength), swap_(Form == kUTF16BE || Form == kUCS2BE) {
    if (Form == kUTF16LE || Form == kUTF16BE) {
      maxCodePoint_ = kMaxUnicode;
    } else if (Form == kUCS2LE || Form == kUCS2BE) {
      maxCodePoint_ = 0xFFFF;
    }
  }
  char32_t MaxCodePoint() const { return maxCodePoint_; }
  // Values above U+FFFF reach a UCS-2 target only when errors are written
  // unchanged; a surrogate pair keeps them instead of cutting them to 16 bits.
  void Write(char32_t Value, size_t SourceLeft) {
    out_.Reserve(2, SourceLeft);
    if (Value > 0xFFFF) {
      // The 20 bits left after the subtraction are split ten and ten: U+1F600 leaves 0xF600, which
      // gives 0xD83D and 0xDE00.
      Value -= 0x10000;
      PutUnit(static_cast<char16_t>(0xD800 + (Value >> 10)));
      PutUnit(static_cast<char16_t>(0xDC00 + (Value & 0x3FF)));
    } else {
      PutUnit(static_cast<char16_t>(Value));
    }
  }
  size_t Size() const { return out_.Size(); }
  void Truncate(size_t Size) { out_.Truncate(Size); }
  void Finish() { out_.Finish(); }

 private:
  void PutUnit(char16_t Unit) { out_.Put(swap_ ? SwapBytes(Unit) : Unit); }

  OutputBuffer<std::u16string> out_;
  bool swap_;
  char32_t maxCodePoint_ = 0;
};

class UTF8Writer {
 public:
  UTF8Writer(std::string& Dest, size_t SourceLength) : out_(Dest, SourceLength) {}
  char32_t MaxCodePoint() const { return kMaxUnicode; }
  void Write(char32_t Value, size_t SourceLeft) {
    // Room for the longest form is reserved whatever the value, so the branches below need no
    // checks of their own.
    out_.Reserve(4, SourceLeft);
    if (Value < 0x80) {
      Put(Value);
    } else if (Value < 0x800) {
      Put(0xC0 | (Value >> 6));
      Put(0x80 | (Value & 0x3F));
    } else if (Value < 0x10000) {
      // U+20AC, for example, becomes E2 82 AC.
      Put(0xE0 | (Value >> 12));
      Put(0x80 | ((Value >> 6) & 0x3F));
      Put(0x80 | (Value & 0x3F));
    } else {
      Put(0xF0 | (Value >> 18));
      Put(0x80 | ((Value >> 12) & 0x3F));
      Put(0x80 | ((Value >> 6) & 0x3F));
      Put(0x80 | (Value & 0x3F));
    }
  }
  // A byte that stands for itself, as a path that is not UTF-8 holds it.
  void WriteByte(uint8_t Byte, size_t SourceLeft) {
    out_.Reserve(1, SourceLeft);
    Put(Byte);
  }
  size_t Size() const { return out_.Size(); }
  void Truncate(size_t Size) { out_.Truncate(Size); }
  void Finish() { out_.Finish(); }

 private:
  void Put(char32_t Byte) { out_.Put(static_cast<char>(static_cast<uint8_t>(Byte))); }

  OutputBuffer<std::string> out_;
};

// Every malformed item decodes to U+FFFD, which the caller treats as an error.
// A malformed item runs to the byte that breaks it, that byte included; with
// OneByteItems it is the first byte alone, and reading goes on after it.
class UTF8Reader {
 public:
  UTF8Reader(const std::string& Source, bool OneByteItems) : s_(Source), oneByteItems_(OneByteItems) {}
  bool AtEnd() const { return pos_ >= s_.size(); }
  size_t Left() const { return s_.size() - pos_; }

  // Must not be called at the end of the source, as the first byte is read unchecked.
  char32_t Next() {
    const size_t start = pos_;
    const uint8_t lead = ByteAt(pos_++);
    if (lead < 0x80) return lead;
    // 80..BF can only continue a sequence, C0 and C1 could only begin overlong forms, and F5 and
    // up lie beyond Unicode. The item is this one byte in either mode.
    if (lead < 0xC2 || lead > 0xF4) return kReplacement;
    // Bounds of the first continuation byte exclude overlong forms,
    // encoded surrogates and values beyond U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    int needed;
    char32_t value;
    if (lead < 0xE0) {
      needed = 1;
      value = lead & 0x1F;
    } else if (lead < 0xF0) {
      needed = 2;
      value = lead & 0x0F;
      // E0 9F BF would be U+07FF, which fits in two bytes, and ED A0 80 would be the surrogate
      // U+D800; hence the two bounds.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else {
      needed = 3;
      value = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    for (int i = 0; i < needed; ++i) {
      if (AtEnd()) return Malformed(start);
      const uint8_t next = ByteAt(pos_++);
      if (next < low || next > high) return Malformed(start);
      value = (value << 6) | (next & 0x3F);
      // The narrower bounds hold for the first continuation byte alone; the later ones may be
      // anything in 80..BF.
      low = 0x80;
      high = 0xBF;
    }
    return value;
  }

 private:
  uint8_t ByteAt(size_t Index) const { return static_cast<uint8_t>(s_[Index]); }
  char32_t Malformed(size_t Start) {
    // Going back lets the bytes after the lead be read afresh: E2 41 gives U+FFFD and then "A",
    // where the strict reading swallows the 41.
    if (oneByteItems_) pos_ = Start + 1;
    return kReplacement;
  }

  const std::string& s_;
  bool oneByteItems_;
  size_t pos_ = 0;
};

// A high surrogate followed by anything but a low one takes that unit with it
// into the malformed item, unless OneUnitItems leaves it to be read next.
class UTF16Reader {
 public:
  UTF16Reader(const std::u16string& Source, uint8_t Form, bool OneUnitItems)
      : s_(Source),
        swap_(Form == kUTF16BE || Form == kUCS2BE),
        pairs_(Form == kUTF16LE || Form == kUTF16BE),
        oneUnitItems_(OneUnitItems) {}
  bool AtEnd() const { return pos_ >= s_.size(); }
  size_t Left() const { return s_.size() - pos_; }

  char32_t Next() {
    const char16_t unit = UnitAt(pos_++);
    if (!IsSurrogate(unit)) return unit;
    // A lone low surrogate, a high one at the end of the text, and any surrogate in UCS-2 are
    // items of one unit.
    if (!pairs_ || IsLowSurrogate(unit) || AtEnd()) return kReplacement;
    const char16_t low = UnitAt(pos_++);
    if (!IsLowSurrogate(low)) {
      // Puts the unit back: D83D 0041 then yields U+FFFD followed by "A" instead of U+FFFD alone.
      if (oneUnitItems_) --pos_;
      return kReplacement;
    }
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
  }

 private:
  char16_t UnitAt(size_t Index) const { return swap_ ? SwapBytes(s_[Index]) : s_[Index]; }

  const std::u16string& s_;
  bool swap_;
  bool pairs_;
  bool oneUnitItems_;
  size_t pos_ = 0;
};

template <class Reader, class Writer>
bool Convert(Reader& In, Writer& Out, uint8_t ErrorMode, uint8_t BOMMode) {
  if (BOMMode == 2) Out.Write(kByteOrderMark, In.Left());
  // Taken after the mark is written, so that ErrorMode 0 can cut back to the mark and no further.
  const size_t markLength = Out.Size();
  const char32_t maxCodePoint = Out.MaxCodePoint();
  while (!In.AtEnd()) {
    const char32_t value = In.Next();
    if (!IsError(value, maxCodePoint)) {
      // The test is on what has been written, not on the place in the source: with BOMMode 1, a
      // second leading U+FEFF, or one that follows only skipped items, is dropped as well.
      if (value != kByteOrderMark || BOMMode != 1 || Out.Size() != 0) Out.Write(value, In.Left());
      continue;
    }
    if (ErrorMode <= 1) {
      if (ErrorMode == 0) Out.Truncate(markLength);
      // A failing conversion needs this too, or Dest would keep the unused tail of its buffer.
      Out.Finish();
      return false;
    }
    if (ErrorMode == 3) {
      Out.Write(kReplacement, In.Left());
    } else if (ErrorMode > 3) {
      Out.Write(value, In.Left());
    }
  }
  Out.Finish();
  return true;
}

// Relies on the four forms being consecutive numbers.
bool IsUTF16Form(uint8_t Form) { return Form >= kUTF16LE && Form <= kUCS2BE; }

}  // namespace

bool UTF8ToUTF16(const std::string& Source, std::u16string& Dest, bool Abort, uint8_t ErrorMode, uint8_t BOMMode,
                 uint8_t TargetForm) {
  Dest.clear();
  if (Abort || TargetForm == 0) return false;
  UTF8Reader in(Source, false);
  UTF16Writer out(Dest, Source.size(), TargetForm);
  return Convert(in, out, ErrorMode, BOMMode);
}

bool UTF16ToUTF16(const std::u16string& Source, std::u16string& Dest, uint8_t SourceForm, uint8_t ErrorMode,
                  uint8_t BOMMode, uint8_t TargetForm) {
  // Source and Dest must be different strings: the reader works on Source by reference, and this
  // would empty it.
  Dest.clear();
  if (!IsUTF16Form(SourceForm) || TargetForm == 0) return false;
  UTF16Reader in(Source, SourceForm, false);
  UTF16Writer out(Dest, Source.size(), TargetForm);
  return Convert(in, out, ErrorMode, BOMMode);
}

bool UTF16ToUTF8(const std::u16string& Source, std::string& Dest, uint8_t SourceForm, uint8_t ErrorMode,
                 uint8_t BOMMode, uint8_t TargetFlag) {
  Dest.clear();
  if (!IsUTF16Form(SourceForm) || TargetFlag != 0) return false;
  UTF16Reader in(Source, SourceForm, false);
  UTF8Writer out(Dest, Source.size());
  return Convert(in, out, ErrorMode, BOMMode);
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string result;
  UTF16Reader in(text, kUTF16LE, true);
  UTF8Writer out(result, text.size());
  // This error mode reaches no failing branch, so the result needs no check.
  Convert(in, out, kKeepErrors, 0);
  return result;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string result;
  UTF8Reader in(text, true);
  UTF16Writer out(result, text.size(), kUTF16LE);
  Convert(in, out, kKeepErrors, 0);
  return result;
}

namespace {

// The unpaired surrogates that stand for the bytes of a path that are not UTF-8.
constexpr char16_t kFirstEscape = 0xDC80;
// The range covers the bytes 80..FF; a byte below 80 decodes as ASCII and needs no escape.
constexpr char16_t kLastEscape = 0xDCFF;

bool IsControl(char32_t C) { return C < 0x20 || (C >= 0x7F && C <= 0x9F); }

void AppendHexByte(std::string& Out, uint8_t Byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  Out += "\\x";
  Out += kDigits[Byte >> 4];
  Out += kDigits[Byte & 15];
}

}  // namespace

// The reader rejects encoded surrogates, so an escape cannot be confused with text: the path bytes
// ED B3 A9, which would spell U+DCE9, become the three escapes DCED DCB3 DCA9.
std::u16string NameOfPath(const std::string& Path) {
  std::u16string result;
  UTF8Reader in(Path, true);
  UTF16Writer out(result, Path.size(), kUTF16LE);
  while (!in.AtEnd()) {
    // The reader shows no position, so it is worked out from what is left. The distance moved then
    // tells a stray byte from a real U+FFFD: a stray E9 is written as 0xDC80 - 0x80 + 0xE9 =
    // 0xDCE9.
    const size_t at = Path.size() - in.Left();
    const char32_t value = in.Next();
    // A malformed item is one byte long; U+FFFD itself, well formed, is three.
    if (value == kReplacement && Path.size() - in.Left() == at + 1)
      out.Write(kFirstEscape - 0x80 + static_cast<uint8_t>(Path[at]), in.Left());
    else
      out.Write(value, in.Left());
  }
  out.Finish();
  return result;
}

std::string PathOfName(const std::u16string& Name) {
  std::string result;
  UTF8Writer out(result, Name.size());
  // UTF16Reader would not do here, since it turns an unpaired surrogate into U+FFFD and the
  // escaped byte would be lost.
  for (size_t i = 0; i < Name.size(); ++i) {
    const char16_t unit = Name[i];
    const size_t left = Name.size() - i;
    if (!IsSurrogate(unit)) {
      out.Write(unit, left);
    } else if (!IsLowSurrogate(unit) && i + 1 < Name.size() && IsLowSurrogate(Name[i + 1])) {
      // Pairs are tried before escapes, as a low half may lie in the escape range: D83D DC80 is
      // U+1F480, not the byte 80. The ++i takes the low half along.
      out.Write(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (Name[++i] - 0xDC00), left);
    } else if (unit >= kFirstEscape && unit <= kLastEscape) {
      out.WriteByte(static_cast<uint8_t>(unit - 0xDC00), left);
    } else {
      out.Write(kReplacement, left);
    }
  }
  out.Finish();
  return result;
}

std::string PrintableName(const std::u16string& Name) {
  const std::string path = PathOfName(Name);
  std::string result;
  result.reserve(path.size());
  UTF8Reader in(path, true);
  while (!in.AtEnd()) {
    const size_t at = path.size() - in.Left();
    const char32_t value = in.Next();
    const size_t length = path.size() - in.Left() - at;
    // Length separates the two cases of U+FFFD: a well-formed one takes three bytes and is printed
    // as it is.
    if ((value == kReplacement && length == 1) || IsControl(value)) {
      // A control character from U+0080 up has two bytes, and both are written out: U+0085 becomes
      // \xC2\x85.
      for (size_t i = at; i < at + length; ++i) AppendHexByte(result, static_cast<uint8_t>(path[i]));
    } else {
      result.append(path, at, length);
    }
  }
  return result;
}

bool AppendCodePoint(char32_t Value, std::u16string& Text) {
  if ((Value >= 0xD800 && Value <= 0xDFFF) || Value > kMaxUnicode) return false;
  if (Value < 0x10000) {
    Text += static_cast<char16_t>(Value);
  } else {
    // The range check above keeps both halves within bounds: U+10000 gives D800 DC00, and U+10FFFF
    // gives DBFF DFFF.
    Text += static_cast<char16_t>(0xD800 + ((Value - 0x10000) >> 10));
    Text += static_cast<char16_t>(0xDC00 + ((Value - 0x10000) & 0x3FF));
  }
  return true;
}

}  // namespace platform
