/*
 * Turns the 16-bit records of a Windows metafile into 32-bit enhanced-metafile records. WmfToEmf
 * checks the headers and walks the records twice: first to find the window extent, because the
 * picture's size must be known before a TConverter is built, then to hand each record to Play.
 * Play decodes the parameters by word position, most of them stored last argument first, and
 * passes the translated record to the writer. Records that create, select or delete objects share
 * a slot table that mirrors the source file's object table, so the indexes the file uses keep
 * their meaning. A record too short for the sizes it names is dropped, or leaves a placeholder if
 * it creates an object.
 */
#include "platform/drawing/wmf_converter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/drawing/emf_format.h"
#include "platform/drawing/emf_reader.h"
#include "platform/drawing/emf_writer.h"
#include "platform/drawing/wmf_format.h"
#include "platform/runtime/codepage1252.h"

namespace platform {

namespace {

// The placeable header in bytes: key 4, handle 2, rectangle 8, units per inch 2, reserved 4,
// checksum 2. It comes before the 18-byte standard header, whose own size field counts the same 18
// bytes as nine words.
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;
constexpr uint16_t kHeaderWords = 9;
// A 32-bit size in words and a 16-bit function number come before the parameters.
constexpr size_t kRecordHead = 6;
// Option bits of an extended text record. Either one means that four rectangle words come before
// the string.
constexpr uint16_t kOpaque = 2, kClipped = 4;
constexpr uint32_t kAnisotropic = 8;
constexpr int32_t kMaxPictureSide = 1 << 20;

// What a slot of the object table holds: a region selected in a Windows
// metafile clips, which the enhanced metafile's selection does not.
enum class TSlot { Free, Object, Region };

// The parameters of one record: a view that reads inside them only.
struct TParams {
  uint16_t Function = 0;
  // Starts after the record's head, so word 0 is the first parameter.
  TEmfRecord Bytes;

  // Reads a signed word, so 0xFFFF gives -1. The result of the read is ignored, and v starts at 0
  // so that a failed read does not return an uninitialised value.
  int32_t S(size_t Word) const {
    int16_t v = 0;
    Bytes.I16(2 * Word, v);
    return v;
  }
  // The same word without a sign: 0xFFFF gives 65535. Counts, slots and modes are read this way.
  uint32_t U(size_t Word) const {
    uint16_t v = 0;
    Bytes.U16(2 * Word, v);
    return v;
  }
  // The position still counts 16-bit words, not 32-bit ones: U32(3) reads bytes 6 to 9.
  uint32_t U32(size_t Word) const {
    uint32_t v = 0;
    Bytes.U32(2 * Word, v);
    return v;
  }
  // Rounds down, so an odd last byte does not count as a word.
  size_t Words() const { return Bytes.Size() / 2; }
};

// Bytes of the colour table of a packed bitmap whose info header is Info;
// nullopt for a bitmap that names no size the format allows.
std::optional<uint64_t> ColorTableBytes(const TEmfRecord& Info) {
  // Offsets 14, 16 and 32 are the bit count, the compression and the number of colours used in a
  // BITMAPINFOHEADER.
  uint16_t bitCount = 0;
  uint32_t compression = 0, used = 0;
  if (!Info.U16(14, bitCount) || !Info.U32(16, compression) || !Info.U32(32, used)) return std::nullopt;
  // Compression 3 (BI_BITFIELDS) puts three 4-byte channel masks where the colours would be.
  if (compression == 3) return 12;
  // Multiplied in 64 bits: 0x40000000 colours would wrap to 0 bytes in 32 bits and pass the
  // callers' size checks.
  if (used != 0) return uint64_t{used} * 4;
  // With no count given, the table is full: 4 bits per pixel make 16 colours and 64 bytes, 8 bits
  // make 256 colours and 1024 bytes.
  if (bitCount <= 8) return (uint64_t{1} << bitCount) * 4;
  return 0;
}

// Builds one enhanced metafile. Placeable or Viewport, when needed, must run before the first
// Play, because the mapping they write has to come before the drawing; Finish comes last.
class TConverter {
 public:
  // The bounds include their last pixel, hence the - 1. WmfToEmf passes sides of at least 1.
  TConverter(int32_t Width, int32_t Height) : FWriter(Width, Height) { FWriter.AddBounds(0, 0, Width - 1, Height - 1); }

  void Placeable(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, int32_t Width, int32_t Height) {
    // The mapping mode goes first, because window and viewport extents take effect only in a mode
    // that allows them to be set.
    Add(EMR_SETMAPMODE, TRecordBytes().U32(kAnisotropic));
    Add(EMR_SETWINDOWORGEX, TRecordBytes().I32(Left).I32(Top));
    // The differences keep their sign, so a rectangle whose bottom is less than its top still maps
    // with that axis turned over. WmfToEmf has ruled out an extent of zero.
    Add(EMR_SETWINDOWEXTEX, TRecordBytes().I32(Right - Left).I32(Bottom - Top));
    Add(EMR_SETVIEWPORTEXTEX, TRecordBytes().I32(Width).I32(Height));
    // From here on Play drops the file's own mapping modes, which would undo the mapping just
    // written.
    FPlaceable = true;
  }
  // A picture whose window the file sets fills the picture's pixels.
  void Viewport(int32_t Width, int32_t Height) {
    Add(EMR_SETMAPMODE, TRecordBytes().U32(kAnisotropic));
    Add(EMR_SETVIEWPORTEXTEX, TRecordBytes().I32(Width).I32(Height));
  }
  void Play(const TParams& P);
  std::string Finish() { return FWriter.Finish(); }

 private:
  void Add(uint32_t Type, const TRecordBytes& Payload) { FWriter.Add(Type, Payload); }
  void State(uint32_t Type, uint32_t Value) { Add(Type, TRecordBytes().U32(Value)); }
  void Pair(uint32_t Type, int32_t X, int32_t Y) { Add(Type, TRecordBytes().I32(X).I32(Y)); }
  // A box given bottom, right, top, left from word At.
  TRecordBytes Box(const TParams& P, size_t At) const {
    // Reverses the four words into left, top, right, bottom, the order the enhanced records take.
    return TRecordBytes().I32(P.S(At + 3)).I32(P.S(At + 2)).I32(P.S(At + 1)).I32(P.S(At));
  }
  uint32_t NewSlot(TSlot Kind);
  void SelectObject(uint32_t Slot);
  void DeleteObject(uint32_t Slot);
  void Placeholder(uint32_t Index);
  void CreatePen(const TParams& P);
  void CreateBrush(const TParams& P);
  void CreateFont(const TParams& P);
  void CreatePatternBrush(const TParams& P);
  void Poly(const TParams& P, uint32_t Type);
  void PolyPolygon(const TParams& P);
  void Text(int32_t X, int32_t Y, uint16_t Options, const TParams* Rect, size_t RectAt, std::string_view Chars,
            const TParams& P, size_t DxAt);
  void ExtTextOut(const TParams& P);
  void TextOut(const TParams& P);
  void StretchDib(const TParams& P, size_t DibAt, int32_t X, int32_t Y, int32_t Cx, int32_t Cy, int32_t SrcX,
                  int32_t SrcY, int32_t SrcCx, int32_t SrcCy, uint32_t Rop);
  void PatBlt(int32_t X, int32_t Y, int32_t Cx, int32_t Cy, uint32_t Rop);

  TEmfWriter FWriter;
  bool FPlaceable = false;
  // Index i is the source file's object i. Its enhanced index is i + 1, because index 0 of an
  // enhanced metafile's table stands for the metafile itself.
  std::vector<TSlot> FSlots;
};

// Takes the lowest free slot, as a player of the source file does: with slots 0 to 2 in use and 1
// deleted, the next object becomes 1 again. Any other choice would make later selections name the
// wrong object.
uint32_t TConverter::NewSlot(TSlot Kind) {
  const auto free = std::find(FSlots.begin(), FSlots.end(), TSlot::Free);
  if (free != FSlots.end()) {
    *free = Kind;
    return static_cast<uint32_t>(free - FSlots.begin());
  }
  // A full table gives UINT32_MAX, on which the callers leave the object out.
  if (FSlots.size() >= kMaxMetafileObjects) return UINT32_MAX;
  FSlots.push_back(Kind);
  return static_cast<uint32_t>(FSlots.size() - 1);
}

// A region, a free slot or an index past the table writes nothing.
void TConverter::SelectObject(uint32_t Slot) {
  if (Slot < FSlots.size() && FSlots[Slot] == TSlot::Object) Add(EMR_SELECTOBJECT, TRecordBytes().U32(Slot + 1));
}

// Regions are deleted too, since their placeholder took an index. Deleting a slot twice writes one
// record, because the second call finds it free.
void TConverter::DeleteObject(uint32_t Slot) {
  if (Slot >= FSlots.size() || FSlots[Slot] == TSlot::Free) return;
  Add(EMR_DELETEOBJECT, TRecordBytes().U32(Slot + 1));
  FSlots[Slot] = TSlot::Free;
}

// An object the enhanced metafile cannot hold still takes its index, so that
// the indexes after it name what they named: a palette, which selects nothing.
void TConverter::Placeholder(uint32_t Index) {
  // Index is already the enhanced one, slot + 1. The palette has version 0x300 and a single entry
  // of 0.
  Add(EMR_CREATEPALETTE, TRecordBytes().U32(Index).U16(0x300).U16(1).U32(0));
}

void TConverter::CreatePen(const TParams& P) {
  const uint32_t slot = NewSlot(TSlot::Object);
  if (slot == UINT32_MAX) return;
  // Word 0 is the style, words 1 and 2 the width as a point, and words 3 and 4 the colour.
  Add(EMR_CREATEPEN, TRecordBytes().U32(slot + 1).U32(P.U(0)).I32(P.S(1)).I32(P.S(2)).U32(P.U32(3)));
}

void TConverter::CreateBrush(const TParams& P) {
  const uint32_t slot = NewSlot(TSlot::Object);
  if (slot == UINT32_MAX) return;
  Add(EMR_CREATEBRUSHINDIRECT, TRecordBytes().U32(slot + 1).U32(P.U(0)).U32(P.U32(1)).U32(P.U(3)));
}

// Widens a 16-bit font description with a byte name into the 32-bit one with a UTF-16 name. The
// first five numbers grow from words to 32 bits, while the eight single-byte fields stay as they
// are.
void TConverter::CreateFont(const TParams& P) {
  const uint32_t slot = NewSlot(TSlot::Object);
  if (slot == UINT32_MAX) return;
  TRecordBytes r;
  r.U32(slot + 1);
  for (size_t word = 0; word < 5; ++word) r.I32(P.S(word));  // height, width, escapement, orientation, weight
  for (size_t at = 10; at < 18; ++at) {
    uint8_t b = 0;
    P.Bytes.U8(at, b);
    r.U8(b);  // italic, underline, strike-out, character set, precisions, quality, pitch
  }
  // The name starts at byte 18 and may be shorter than its 32 bytes. The size test keeps the
  // unsigned subtraction from wrapping when the record ends before the name.
  std::string face(P.Bytes.Slice(18, std::min<size_t>(32, P.Bytes.Size() > 18 ? P.Bytes.Size() - 18 : 0)));
  // Cut at the first zero byte and at 31 characters, which leaves at least one zero among the 32
  // units written below.
  face = face.substr(0, std::min(face.find('\0'), size_t{31}));
  const std::u16string name = CodePage1252ToUnicode(face);
  for (size_t i = 0; i < 32; ++i) r.U16(i < name.size() ? name[i] : 0);
  Add(EMR_EXTCREATEFONTINDIRECTW, r);
}

// A pattern brush from a packed bitmap; one from a device-dependent bitmap
// only keeps its place.
void TConverter::CreatePatternBrush(const TParams& P) {
  const uint32_t slot = NewSlot(TSlot::Object);
  if (slot == UINT32_MAX) return;
  constexpr uint16_t kBsPattern = 3;
  // The bitmap follows two words, the brush style and the colour usage.
  const std::string_view dib = P.Bytes.Bytes().size() > 4 ? P.Bytes.Bytes().substr(4) : std::string_view();
  const TEmfRecord info(0, dib);
  uint32_t infoSize = 0;
  const std::optional<uint64_t> table = ColorTableBytes(info);
  // The info header must have at least 40 bytes and fit in the data together with its colour
  // table; otherwise the size of the bits, dib.size() - cbBmi, would wrap. On failure the slot
  // stays taken and gets a palette.
  if (P.Function != META_DIBCREATEPATTERNBRUSH || P.U(0) == kBsPattern || !info.U32(0, infoSize) || infoSize < 40 ||
      !table || infoSize + *table > dib.size())
    return Placeholder(slot + 1);
  const auto cbBmi = static_cast<uint32_t>(infoSize + *table);
  // The 8-byte record head and six 4-byte fields. Offsets in an enhanced record count from its
  // start: a 40-byte header with 16 colours makes cbBmi 104, so the bits begin at 136.
  constexpr uint32_t kFixed = 32;
  TRecordBytes r;
  r.U32(slot + 1).U32(P.U(1)).U32(kFixed).U32(cbBmi).U32(kFixed + cbBmi).U32(static_cast<uint32_t>(dib.size() - cbBmi));
  r.Bytes(dib);
  Add(EMR_CREATEDIBPATTERNBRUSHPT, r);
}

// A polygon or polyline: a count, then the points.
void TConverter::Poly(const TParams& P, uint32_t Type) {
  const uint32_t count = P.U(0);
  // A point is two words. A count larger than the record holds drops the whole figure.
  if (P.Words() < 1 + size_t{count} * 2) return;
  TRecordBytes r;
  // A rectangle whose right and bottom lie before its left and top is an empty bounds.
  r.I32(0).I32(0).I32(-1).I32(-1).U32(count);
  // Both formats store points as pairs of 16-bit x and y, so they are copied unchanged.
  r.Bytes(P.Bytes.Slice(2, size_t{count} * 4));
  Add(Type, r);
}

// Widens the point counts from 16 to 32 bits and copies the points behind them. With two polygons
// of 3 and 4 points, the points start at byte 6 and take 28 bytes.
void TConverter::PolyPolygon(const TParams& P) {
  const uint32_t polys = P.U(0);
  if (P.Words() < 1 + size_t{polys}) return;
  uint64_t total = 0;
  TRecordBytes counts;
  for (uint32_t i = 0; i < polys; ++i) {
    total += P.U(1 + i);
    counts.U32(P.U(1 + i));
  }
  const size_t pointsAt = 2 * (1 + size_t{polys});
  // Dividing the space left avoids multiplying an unchecked total. At most 65535 polygons of 65535
  // points add up to less than 2^32, so the cast of total below loses nothing.
  if (P.Bytes.Size() < pointsAt || (P.Bytes.Size() - pointsAt) / 4 < total) return;
  TRecordBytes r;
  r.I32(0).I32(0).I32(-1).I32(-1).U32(polys).U32(static_cast<uint32_t>(total));
  r.Bytes(counts.Data()).Bytes(P.Bytes.Slice(pointsAt, static_cast<size_t>(total) * 4));
  Add(EMR_POLYPOLYGON16, r);
}

// Characters of the code page as UTF-16, with their advances when the
// record gives them (at word DxAt), else none.
void TConverter::Text(int32_t X, int32_t Y, uint16_t Options, const TParams* Rect, size_t RectAt,
                      std::string_view Chars, const TParams& P, size_t DxAt) {
  const std::u16string wide = CodePage1252ToUnicode(std::string(Chars));
  const size_t n = wide.size();
  // Advances are used only if DxAt is given, the conversion kept one UTF-16 unit per byte, and the
  // record holds a word for each.
  const bool hasDx = DxAt != 0 && n == Chars.size() && P.Words() >= DxAt + n;
  constexpr uint32_t kFixed = 76;
  // The string is rounded up to a multiple of four bytes: three characters take 6 bytes, padded to
  // 8, so the advances start at 76 + 8 = 84. Pad4 below has to agree with this offset.
  const auto stringBytes = static_cast<uint32_t>((n * 2 + 3) & ~size_t{3});
  TRecordBytes r;
  r.I32(0).I32(0).I32(-1).I32(-1);
  r.U32(1).F32(1).F32(1);  // compatible graphics mode
  r.I32(X).I32(Y).U32(static_cast<uint32_t>(n)).U32(kFixed).U32(Options);
  if (Rect != nullptr)
    r.I32(Rect->S(RectAt)).I32(Rect->S(RectAt + 1)).I32(Rect->S(RectAt + 2)).I32(Rect->S(RectAt + 3));
  else
    r.I32(0).I32(0).I32(-1).I32(-1);
  r.U32(hasDx ? kFixed + stringBytes : 0);
  for (char16_t c : wide) r.U16(c);
  r.Pad4();
  if (hasDx)
    for (size_t i = 0; i < n; ++i) r.I32(P.S(DxAt + i));
  Add(EMR_EXTTEXTOUTW, r);
}

// y, x, count, options, the rectangle when an option needs it, the string
// (padded to a word) and the advances.
void TConverter::ExtTextOut(const TParams& P) {
  const uint32_t count = P.U(2);
  const auto options = static_cast<uint16_t>(P.U(3));
  const size_t rectWords = (options & (kOpaque | kClipped)) ? 4 : 0;
  // In bytes: 8 without the rectangle, 16 with it.
  const size_t stringAt = 2 * (4 + rectWords);
  const std::string_view chars = P.Bytes.Slice(stringAt, count);
  // A string cut short by the end of the record drops the text.
  if (chars.size() != count) return;
  // In words, with the string rounded up: five characters without a rectangle take three words, so
  // the advances start at word 7.
  const size_t dxAt = 4 + rectWords + (size_t{count} + 1) / 2;
  Text(P.S(1), P.S(0), options, rectWords ? &P : nullptr, 4, chars, P, dxAt);
}

// count, the string (padded to a word), y, x.
void TConverter::TextOut(const TParams& P) {
  const uint32_t count = P.U(0);
  // Five characters fill words 1 to 3, which puts y at word 4 and x at word 5.
  const size_t after = 1 + (size_t{count} + 1) / 2;
  const std::string_view chars = P.Bytes.Slice(2, count);
  if (chars.size() != count || P.Words() < after + 2) return;
  Text(P.S(after + 1), P.S(after), 0, nullptr, 0, chars, P, 0);
}

// DibAt is in bytes, unlike the word positions used elsewhere. The packed bitmap is split into
// header with colours and bits, as for a pattern brush, but a bad one is simply dropped because no
// object index depends on it.
void TConverter::StretchDib(const TParams& P, size_t DibAt, int32_t X, int32_t Y, int32_t Cx, int32_t Cy, int32_t SrcX,
                            int32_t SrcY, int32_t SrcCx, int32_t SrcCy, uint32_t Rop) {
  const std::string_view dib = P.Bytes.Bytes().size() > DibAt ? P.Bytes.Bytes().substr(DibAt) : std::string_view();
  const TEmfRecord info(0, dib);
  uint32_t infoSize = 0;
  const std::optional<uint64_t> table = ColorTableBytes(info);
  if (!info.U32(0, infoSize) || infoSize < 40 || !table || infoSize + *table > dib.size()) return;
  const auto cbBmi = static_cast<uint32_t>(infoSize + *table);
  // The 8-byte head, 16 bytes of bounds, six position fields, four offsets and sizes, and four
  // closing fields: 8 + 16 + 24 + 16 + 16.
  constexpr uint32_t kFixed = 80;
  TRecordBytes r;
  r.Reserve(kFixed + dib.size());
  // No bounds: the destination is the picture's place.
  r.I32(0).I32(0).I32(-1).I32(-1);
  r.I32(X).I32(Y).I32(SrcX).I32(SrcY).I32(SrcCx).I32(SrcCy);
  r.U32(kFixed).U32(cbBmi).U32(kFixed + cbBmi).U32(static_cast<uint32_t>(dib.size() - cbBmi));
  r.U32(0).U32(Rop).I32(Cx).I32(Cy);
  r.Bytes(dib);
  Add(EMR_STRETCHDIBITS, r);
}

// A transfer of the brush alone, as a block transfer without a bitmap.
void TConverter::PatBlt(int32_t X, int32_t Y, int32_t Cx, int32_t Cy, uint32_t Rop) {
  TRecordBytes r;
  // The bounds come first. The inputs are 16-bit values, so the sums cannot overflow.
  r.I32(X).I32(Y).I32(X + Cx).I32(Y + Cy);
  r.I32(X).I32(Y).I32(Cx).I32(Cy).U32(Rop).I32(0).I32(0);
  // The identity transform for a source. The zeros after it include the offsets and sizes of the
  // bitmap, which mark it as absent.
  r.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);
  r.U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  Add(EMR_BITBLT, r);
}

// Translates one record. Parameters are stored with the last argument first, so y comes before x;
// a function without a case writes nothing.
void TConverter::Play(const TParams& P) {
  switch (P.Function) {
    case META_SETBKMODE: return State(EMR_SETBKMODE, P.U(0));
    case META_SETMAPMODE:
      // The placeable header has set the mapping the picture is drawn in.
      if (!FPlaceable) State(EMR_SETMAPMODE, P.U(0));
      return;
    case META_SETROP2: return State(EMR_SETROP2, P.U(0));
    case META_SETPOLYFILLMODE: return State(EMR_SETPOLYFILLMODE, P.U(0));
    case META_SETSTRETCHBLTMODE: return State(EMR_SETSTRETCHBLTMODE, P.U(0));
    case META_SETTEXTALIGN: return State(EMR_SETTEXTALIGN, P.U(0));
    case META_SETBKCOLOR: return State(EMR_SETBKCOLOR, P.U32(0));
    case META_SETTEXTCOLOR: return State(EMR_SETTEXTCOLOR, P.U32(0));
    case META_SETWINDOWORG: return Pair(EMR_SETWINDOWORGEX, P.S(1), P.S(0));
    case META_SETWINDOWEXT: return Pair(EMR_SETWINDOWEXTEX, P.S(1), P.S(0));
    case META_SETVIEWPORTORG: return Pair(EMR_SETVIEWPORTORGEX, P.S(1), P.S(0));
    case META_SETVIEWPORTEXT: return Pair(EMR_SETVIEWPORTEXTEX, P.S(1), P.S(0));
    case META_SAVEDC: return Add(EMR_SAVEDC, TRecordBytes());
    // Signed, because -1 means the state saved last.
    case META_RESTOREDC: return Add(EMR_RESTOREDC, TRecordBytes().I32(P.S(0)));
    case META_MOVETO: return Pair(EMR_MOVETOEX, P.S(1), P.S(0));
    case META_LINETO: return Pair(EMR_LINETO, P.S(1), P.S(0));
    case META_RECTANGLE: return Add(EMR_RECTANGLE, Box(P, 0));
    case META_ELLIPSE: return Add(EMR_ELLIPSE, Box(P, 0));
    case META_INTERSECTCLIPRECT: return Add(EMR_INTERSECTCLIPRECT, Box(P, 0));
    // Words 0 and 1 hold the corner ellipse's height and width, so the box starts at word 2.
    case META_ROUNDRECT: return Add(EMR_ROUNDRECT, Box(P, 2).I32(P.S(1)).I32(P.S(0)));
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
      const uint32_t type = P.Function == META_ARC ? EMR_ARC : P.Function == META_PIE ? EMR_PIE : EMR_CHORD;
      // The first four words are the end point and then the start point, each y first. The
      // enhanced record wants the box, the start and the end.
      return Add(type, Box(P, 4).I32(P.S(3)).I32(P.S(2)).I32(P.S(1)).I32(P.S(0)));
    }
    case META_POLYGON: return Poly(P, EMR_POLYGON16);
    case META_POLYLINE: return Poly(P, EMR_POLYLINE16);
    case META_POLYPOLYGON: return PolyPolygon(P);
    case META_SELECTOBJECT: return SelectObject(P.U(0));
    case META_DELETEOBJECT: return DeleteObject(P.U(0));
    case META_CREATEPENINDIRECT: return CreatePen(P);
    case META_CREATEBRUSHINDIRECT: return CreateBrush(P);
    case META_CREATEFONTINDIRECT: return CreateFont(P);
    case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH: return CreatePatternBrush(P);
    case META_CREATEPALETTE: {
      const uint32_t slot = NewSlot(TSlot::Object);
      if (slot != UINT32_MAX) Placeholder(slot + 1);
      return;
    }
    case META_CREATEREGION: {
      // Marked as a region so that selecting it writes nothing, while its index stays taken until
      // the file deletes it.
      const uint32_t slot = NewSlot(TSlot::Region);
      if (slot != UINT32_MAX) Placeholder(slot + 1);
      return;
    }
    case META_EXTTEXTOUT: return ExtTextOut(P);
    case META_TEXTOUT: return TextOut(P);
    case META_PATBLT: return PatBlt(P.S(5), P.S(4), P.S(3), P.S(2), P.U32(0));
    // rop, source height, width, y, x, destination height, width, y, x
    case META_STRETCHDIB:
      // The operation (two words), the colour usage and eight coordinates make 11 words, so the
      // bitmap starts at byte 22.
      return StretchDib(P, 22, P.S(10), P.S(9), P.S(8), P.S(7), P.S(6), P.S(5), P.S(4), P.S(3), P.U32(0));
    case META_DIBSTRETCHBLT:
      // Without a bitmap a reserved word follows the operation: the brush alone.
      if (P.Words() <= 11) return PatBlt(P.S(10), P.S(9), P.S(8), P.S(7), P.U32(0));
      // There is no colour usage word here, so each coordinate lies one word earlier and the
      // bitmap starts at byte 20.
      return StretchDib(P, 20, P.S(9), P.S(8), P.S(7), P.S(6), P.S(5), P.S(4), P.S(3), P.S(2), P.U32(0));
    case META_DIBBITBLT:
      // Nine words or fewer mean no bitmap; the reserved word at 4 then moves the destination one
      // word further on.
      if (P.Words() <= 9) return PatBlt(P.S(8), P.S(7), P.S(6), P.S(5), P.U32(0));
      // This transfer does not stretch, so the destination's width and height serve as the
      // source's too.
      return StretchDib(P, 16, P.S(7), P.S(6), P.S(5), P.S(4), P.S(3), P.S(2), P.S(5), P.S(4), P.U32(0));
    default: return;
  }
}

// Rounds to a whole number of pixels from 1 to kMaxPictureSide; an infinite or undefined value
// gives 1.
int32_t Side(double Pixels) {
  return std::isfinite(Pixels) ? static_cast<int32_t>(std::clamp(std::nearbyint(Pixels), 1.0, double{kMaxPictureSide}))
                               : 1;
}

}  // namespace

std::string WmfToEmf(std::string_view Wmf, int32_t Width, int32_t Height) {
  const TEmfRecord all(0, Wmf);
  uint32_t key = 0;
  size_t at = 0;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  uint16_t inch = 0;
  const bool placeable = all.U32(0, key) && key == kPlaceableKey && all.I16(6, left) && all.I16(8, top) &&
                         all.I16(10, right) && all.I16(12, bottom) && all.U16(14, inch) && inch != 0 && right != left &&
                         bottom != top;
  // Depends on the key alone: a placeable header with no units per inch or an empty rectangle
  // gives no size, but must still be skipped.
  if (key == kPlaceableKey) at = kPlaceableSize;
  uint16_t type = 0, headerWords = 0;
  if (!all.U16(at, type) || !all.U16(at + 2, headerWords) || (type != 1 && type != 2) || headerWords != kHeaderWords)
    return {};
  // The records, each checked against the data; the walk ends at the end of
  // the file, the end of the data or the first record that does not fit.
  const size_t first = at + kHeaderSize;
  const auto walk = [&](const auto& Visit) {
    uint32_t words = 0;
    // A record's size counts its own head, so fewer than 3 words is invalid, and 0 would keep the
    // walk in place. Comparing with half the bytes left avoids overflow in words * 2.
    for (size_t r = first; all.U32(r, words) && words >= 3 && words <= (Wmf.size() - r) / 2; r += size_t{words} * 2) {
      uint16_t function = 0;
      all.U16(r + 4, function);
      if (function == META_EOF) return;
      Visit(TParams{function, TEmfRecord(function, Wmf.substr(r + kRecordHead, size_t{words} * 2 - kRecordHead))});
    }
  };
  std::optional<std::pair<int32_t, int32_t>> window;
  walk([&](const TParams& P) {
    // Only the first window extent counts; its y is stored before its x.
    if (P.Function == META_SETWINDOWEXT && !window) window = {{P.S(1), P.S(0)}};
  });
  if (placeable) {
    // The header's size wins over the caller's. At 1440 units per inch, a width of 2880 units is
    // two inches, or 192 pixels.
    Width = Side(std::abs(right - left) * kMetafilePixelsPerInch / inch);
    Height = Side(std::abs(bottom - top) * kMetafilePixelsPerInch / inch);
  } else if (Width <= 0 || Height <= 0) {
    // One logical unit counts as one pixel here. Both sides are replaced even if only one was
    // missing.
    Width = window ? Side(std::abs(window->first)) : 1;
    Height = window ? Side(std::abs(window->second)) : 1;
  }
  TConverter converter(Width, Height);
  if (placeable)
    converter.Placeable(left, top, right, bottom, Width, Height);
  else if (window)
    converter.Viewport(Width, Height);
  walk([&](const TParams& P) { converter.Play(P); });
  return converter.Finish();
}

}  // namespace platform
