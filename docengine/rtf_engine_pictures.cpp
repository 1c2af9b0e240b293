// The RTF writer's pictures: image items and bitmaps as RTF picture groups
// in the image format chosen, with their frame borders and shading.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "docengine/image_conversion.h"
#include "docengine/items.h"
#include "docengine/metafile_picture.h"
#include "docengine/rtf_engine.h"
#include "docengine/rtf_text.h"
#include "docengine/utilities.h"
#include "platform/drawing/emf_reader.h"
#include "platform/drawing/wmf_converter.h"

namespace de {

namespace {

// The space at the end is needed: hexadecimal data follows directly, and its first digits would
// otherwise be read as part of the number in the last control word.
constexpr const char* kPictureData = "\\picbmp\\picbpp4 ";
// BitmapToWMF builds only the start of the metafile; WritePictureData adds this closing record
// once the pixel data is out.
constexpr const char* kWMFEndRecord = "030000000000";
constexpr uint32_t kMaxWMFSide = 0xFFFF;

// Value in Digits upper-case hexadecimal digits, least significant byte first.
std::string LittleEndianHex(uint32_t Value, int Digits) {
  // The digits are filled from the right and then swapped in pairs: 300 in four digits is 012C and
  // comes out as 2C01. Higher digits that do not fit are dropped silently, so callers must keep
  // the value in range.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string bigEndian(static_cast<size_t>(Digits), '0');
  for (int i = Digits - 1; i >= 0; --i, Value >>= 4) bigEndian[static_cast<size_t>(i)] = kDigits[Value & 0x0F];
  return ReverseHexPairs(bigEndian);
}

std::string Ascii(const std::u16string& Text) { return RTFToBytes(Text); }

std::string Decimal(int64_t Value) { return Ascii(IntToRTF(Value)); }

// The bytes of Stream from its position to its end.
std::string Remaining(platform::TMemoryStream& Stream) {
  const auto at = static_cast<size_t>(Stream.GetPosition());
  return at < Stream.Data().size() ? Stream.Data().substr(at) : std::string();
}

}  // namespace

// Message is set only on refusal. The refused formats have no branch of their own in PictureOf,
// where they would end up written as Windows metafiles.
bool TdeRTFEngine::IsImageFormatSupported(TdeOutputImageFormat Format, std::u16string& Message) {
  switch (Format) {
    case TdeOutputImageFormat::ifGIF:
    case TdeOutputImageFormat::ifCCITT3:
    case TdeOutputImageFormat::ifCCITT4: Message = u"The RTF Engine does not support this format"; return false;
    default: return true;
  }
}

// Gives its result in two parts: the returned hexadecimal text opens the metafile, and Stream
// holds the bitmap bytes that follow it, positioned at the first one wanted. The caller must write
// the text, then the rest of the stream, then the end record.
std::u16string TdeRTFEngine::BitmapToWMF(platform::TMemoryStream& Stream, const platform::Bitmap& Bitmap) {
  Stream.Clear();
  const std::string file = Bitmap.SaveToBMP();
  Stream.WriteString(file);
  uint32_t s = 0;
  // Bytes 2 to 5 of a BMP file hold its size, lowest byte first. The bounds test copes with a file
  // cut short.
  for (size_t i = 0; i < 4 && 2 + i < file.size(); ++i) s |= uint32_t{static_cast<uint8_t>(file[2 + i])} << (8 * i);
  // Metafile sizes count 16-bit words. The record holds the file less its 14-byte header, which is
  // s / 2 - 7 words, after 14 words of its own fields, hence s / 2 + 7. A file of 70 bytes gives
  // 42.
  const uint32_t a = s / 2 + 7;
  const std::string w = LittleEndianHex(static_cast<uint32_t>(Bitmap.Width()), 4);
  const std::string h = LittleEndianHex(static_cast<uint32_t>(Bitmap.Height()), 4);
  // The total of a + 36 words is 9 for the file header, 24 for the five small records, a for the
  // bitmap record and 3 for the end record. Adding or removing a record here changes that sum.
  // Metafile records store their parameters in reverse, so height stands before width.
  const std::string header = "010009000003" + LittleEndianHex(a + 36, 8) + "0000" + LittleEndianHex(a, 8) +
                             "0000050000000b0200000000050000000c02" + h + w +
                             "05000000090200000000050000000102ffffff000400000007010300" + LittleEndianHex(a, 8) +
                             "430f2000cc000000" + h + w + "00000000" + h + w + "00000000\r\n";
  // The record wants the bitmap from its info header on, so the 14-byte file header is stepped
  // over.
  Stream.SetPosition(file.size() >= 14 ? 14 : 0);
  return std::u16string(header.begin(), header.end());
}

TdeRTFEngine::TPicture TdeRTFEngine::PictureOf(const platform::Bitmap& Bitmap, TdeOutputImageFormat Format,
                                               int32_t Quality) {
  // The metafile records describe sides in 16 bits; a larger bitmap goes as PNG.
  const bool fitsWmf = static_cast<uint32_t>(Bitmap.Width()) <= kMaxWMFSide &&
                       static_cast<uint32_t>(Bitmap.Height()) <= kMaxWMFSide;
  if (Format == TdeOutputImageFormat::ifBMP && !fitsWmf) Format = TdeOutputImageFormat::ifPNG;
  TPicture result;
  result.Width = Bitmap.Width();
  result.Height = Bitmap.Height();
  std::unique_ptr<platform::TMemoryStream> stream;
  if (Format == TdeOutputImageFormat::ifJPEG) {
    result.Blip = "\\jpegblip";
    if (Bitmap.Height() == 1) {
      // A bitmap one pixel high becomes two high for JPEG: a copy of it does.
      platform::Bitmap taller = Bitmap;
      stream = BitmapToJPEGStream(taller, Quality);
      // The height is read after the conversion, because the conversion is what changes the copy.
      result.Height = taller.Height();
    } else {
      stream = TdeImageConversion::JPEGStreamOf(Bitmap, Quality);
    }
    stream->SetPosition(0);
  } else if (Format == TdeOutputImageFormat::ifPNG) {
    result.Blip = "\\pngblip";
    stream = BitmapToPNGStream(Bitmap, platform::clWhite);
    stream->SetPosition(0);
  } else {
    result.Blip = "\\wmetafile8";
    stream = std::make_unique<platform::TMemoryStream>();
    // No return to the start here, unlike in the other branches: BitmapToWMF has already left the
    // stream at the first byte to be written.
    result.WMFHeader = Ascii(BitmapToWMF(*stream, Bitmap));
  }
  result.Bytes = Remaining(*stream);
  return result;
}

void TdeRTFEngine::WritePictureData(const TPicture& Picture, platform::TStream& Out) {
  Out.WriteString(kPictureData);
  // A Windows metafile always goes out as hexadecimal, whatever the preference, because its
  // opening and closing records are hexadecimal text that the pixel data has to join.
  if (Picture.Blip != "\\wmetafile8" && Preferences().GraphicDataInBinary()) {
    // The reader takes exactly the announced number of bytes after the single space, so braces and
    // backslashes in the data need no escaping, but the count must be exact.
    Out.WriteString("\\bin" + Decimal(static_cast<int64_t>(Picture.Bytes.size())) + " ");
    Out.WriteString(Picture.Bytes);
    return;
  }
  // Empty for anything but a Windows metafile, so it can be written without a test.
  Out.WriteString(Picture.WMFHeader);
  // A page's picture is megabytes of hexadecimal text: it goes out in pieces.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Each piece is 32768 bytes, or 65536 digits, in one buffer used again and again. A picture of
  // 100000 bytes takes three full pieces and one of 1696, for which only the filled part of the
  // buffer is written.
  constexpr size_t kPiece = size_t{1} << 15;
  std::string hex(2 * kPiece, '\0');
  for (size_t at = 0; at < Picture.Bytes.size(); at += kPiece) {
    const size_t count = std::min(kPiece, Picture.Bytes.size() - at);
    for (size_t i = 0; i < count; ++i) {
      const auto b = static_cast<uint8_t>(Picture.Bytes[at + i]);
      hex[2 * i] = kDigits[b >> 4];
      hex[2 * i + 1] = kDigits[b & 0x0F];
    }
    Out.WriteBuffer(hex.data(), static_cast<int64_t>(2 * count));
  }
  if (Picture.Blip == "\\wmetafile8") Out.WriteString(kWMFEndRecord);
}

// The bytes are taken as they are, and the size is whatever the metafile reports, so both must be
// set before the call.
TdeRTFEngine::TPicture TdeRTFEngine::MetafilePicture(const platform::TMetafile& Metafile) {
  TPicture result;
  result.Blip = "\\emfblip";
  result.Width = Metafile.Width();
  result.Height = Metafile.Height();
  result.Bytes = Metafile.Data();
  return result;
}

// Remembers the last picture made, so that the same image repeated with the same settings is
// converted only once in a row. There is a single entry, and a different image replaces it.
std::shared_ptr<const TdeRTFEngine::TItemPicture> TdeRTFEngine::MakeItemPicture(const TdeImageItem& Item) {
  const TdeImageSettings& s = Item.Settings();
  const bool isMetafile = s.OutputImageFormat() == TdeOutputImageFormat::ifMetafile;
  // Only a graphic of file bytes is remembered: a picture made in memory
  // would have its file made only to be compared.
  const platform::Graphic* g = GetImageResource(Item.IndexNo());
  const bool ofBytes = !isMetafile && g != nullptr && !g->Picture() && !g->Packed() && !g->Empty();
  const TdeRect& d = Item.DisplayRect();
  // Whatever can change the finished picture or its keywords belongs in this key. A setting left
  // out would let an item receive a picture made for other settings.
  const TItemPictureKey key{Item.Width(),
                            Item.Height(),
                            d.Right - d.Left,
                            d.Bottom - d.Top,
                            s.Center,
                            s.AutoSize,
                            s.Stretch,
                            s.Transparent,
                            s.ImagePixelFormat,
                            s.JPEGQuality,
                            s.OutputImageFormat(),
                            s.SourceDPI(),
                            Item.Brush().Color};
  // Shared bytes are recognised by their pointer at once; the full comparison runs only when the
  // same image was loaded into another buffer.
  if (ofBytes && FLastItemPicture && FLastItemPicture->Key == key &&
      (FLastItemPicture->Source == g->SharedBytes() || *FLastItemPicture->Source == g->Bytes()))
    return FLastItemPicture->Picture;
  std::shared_ptr<const TItemPicture> made = MakeNewItemPicture(Item);
  // Failures are not remembered, so the next item tries again. Replacing the entry does no harm to
  // items still holding the old picture, since ownership is shared.
  if (ofBytes && made->Failure.empty()) FLastItemPicture = TLastItemPicture{g->SharedBytes(), key, made};
  return made;
}

// An unsupported graphic is not thrown on but kept as text in Failure, so that a picture prepared
// ahead can report it when it is written. WritePicture turns it back into an exception,
// EncodeImage leaves the picture out.
std::shared_ptr<const TdeRTFEngine::TItemPicture> TdeRTFEngine::MakeNewItemPicture(const TdeImageItem& Item) {
  auto result = std::make_shared<TItemPicture>();
  const TdeImageSettings& s = Item.Settings();
  const bool isMetafile = s.OutputImageFormat() == TdeOutputImageFormat::ifMetafile;
  try {
    if (isMetafile) {
      result->Picture = MetafilePicture(*ImageItemToMetafile(Item));
    } else {
      result->Picture = PictureOf(*ImageItemPixels(Item), s.OutputImageFormat(), s.JPEGQuality);
    }
  } catch (const EUnsupportedGraphics& why) {
    result->Failure = why.what();
    return result;
  }
  double w = result->Picture.Width;
  double h = result->Picture.Height;
  // A resolution of 0 or below, other than -1, cannot scale; it counts as -1.
  if (!isMetafile && s.SourceDPI() > 0) {
    // Converts the picture's own pixels to screen pixels. With 96 screen pixels per inch, 600
    // pixels at 300 DPI become 192.
    w = std::nearbyint(w * ScreenPixelsPerInch / s.SourceDPI());
    h = std::nearbyint(h * ScreenPixelsPerInch / s.SourceDPI());
  }
  // Rounding can bring a small side down to 0, and the percentages below divide by these values.
  const double scaleW = std::max(w, 1.0);
  const double scaleH = std::max(h, 1.0);
  // The scales are whole percentages of the stated size: a picture 192 wide shown in an item 96
  // wide gets 50.
  result->Keywords = result->Picture.Blip + "\\picw" + Ascii(R(w)) + "\\pich" + Ascii(R(h)) + "\\picscalex" +
                     Decimal(static_cast<int64_t>(std::nearbyint(Item.Width() / scaleW * 100))) + "\\picscaley" +
                     Decimal(static_cast<int64_t>(std::nearbyint(Item.Height() / scaleH * 100)));
  return result;
}

// Returns the keywords and data without the enclosing group, and throws where EncodeImage would
// skip the picture.
std::string TdeRTFEngine::WritePicture(const TdeImageItem& Item) {
  const std::shared_ptr<const TItemPicture> picture = MakeItemPicture(Item);
  if (!picture->Failure.empty()) throw EUnsupportedGraphics(picture->Failure);
  platform::TMemoryStream out;
  out.WriteString(picture->Keywords);
  WritePictureData(picture->Picture, out);
  return out.Data();
}

std::u16string TdeRTFEngine::FrameBorderToRTF(const platform::TPen& Pen, const TdeFrame* Frame) {
  // Returning before the colour lookup means that an invisible pen asks for no colour index.
  if (Pen.Style == platform::TPenStyle::psClear) return {};
  std::u16string b;
  switch (Pen.Style) {
    case platform::TPenStyle::psDash: b = u"\\brdrdash"; break;
    case platform::TPenStyle::psDot: b = u"\\brdrdot"; break;
    case platform::TPenStyle::psDashDot: b = u"\\brdrdashd"; break;
    case platform::TPenStyle::psDashDotDot: b = u"\\brdrdashdd"; break;
    default: b = u"\\brdrs"; break;
  }
  b += u"\\brdrw" + R(Pen.Width) + u"\\brdrcf" + IntToRTF(GetColorIndex(Pen.Color));
  // With no frame given the caller gets the bare line properties and has to name the side itself,
  // ahead of them.
  if (Frame == nullptr) return b;
  std::u16string out;
  if (Frame->IsTop) out += u"\\brdrt" + b;
  if (Frame->IsRight) out += u"\\brdrr" + b;
  if (Frame->IsBottom) out += u"\\brdrb" + b;
  if (Frame->IsLeft) out += u"\\brdrl" + b;
  return out;
}

std::u16string TdeRTFEngine::ParaShadingToRTF(const platform::TBrush& Brush) {
  std::u16string keyword;
  switch (Brush.Style) {
    case platform::TBrushStyle::bsClear: return {};
    // RTF counts shading in hundredths of a percent, so this is full coverage.
    case platform::TBrushStyle::bsSolid: keyword = u"\\shading10000"; break;
    case platform::TBrushStyle::bsHorizontal: keyword = u"\\bghoriz"; break;
    case platform::TBrushStyle::bsVertical: keyword = u"\\bgvert"; break;
    case platform::TBrushStyle::bsFDiagonal: keyword = u"\\bgfdiag"; break;
    case platform::TBrushStyle::bsBDiagonal: keyword = u"\\bgbdiag"; break;
    case platform::TBrushStyle::bsCross: keyword = u"\\bgcross"; break;
    case platform::TBrushStyle::bsDiagCross: keyword = u"\\bgdcross"; break;
  }
  return keyword + u"\\cfpat" + IntToRTF(GetColorIndex(Brush.Color));
}

void TdeRTFEngine::WriteBackgroundImage() {
  const platform::Graphic& picture = BackgroundImage();
  if (picture.Empty()) return;
  std::unique_ptr<platform::Bitmap> bitmap;
  try {
    bitmap = TdeImageConversion::GraphicToBitmap(picture);
  } catch (const EUnsupportedGraphics& why) {
    return LeaveOut("the background picture", why);
  }
  using T = TdeBackgroundDisplayType;
  const T type = BackgroundDisplayType();
  // The page size is in measurement units and the bitmap in pixels; this factor brings both to
  // pixels before they are compared.
  const double f = ToPixelsX(1);
  const double pageWidth = f * Page().Width();
  const double pageHeight = f * Page().Height();
  const double w = bitmap->Width();
  const double h = bitmap->Height();
  // Types not named below keep 0, the left or top edge. On a page 794 wide, a bitmap 200 wide sits
  // at 297 when centred and at 594 on the right. One larger than the page gets a negative
  // position.
  double x = 0;
  if (type == T::dtTopCenter || type == T::dtCenter || type == T::dtBottomCenter) x = (pageWidth - w) / 2;
  if (type == T::dtTopRight || type == T::dtCenterRight || type == T::dtBottomRight) x = pageWidth - w;
  double y = 0;
  if (type == T::dtCenterLeft || type == T::dtCenter || type == T::dtCenterRight) y = (pageHeight - h) / 2;
  if (type == T::dtBottomLeft || type == T::dtBottomCenter || type == T::dtBottomRight) y = pageHeight - h;
  const TdeBandType band = FBandType;
  // EncodeBitmap asks BandStream for its target while the header is the current band. The former
  // band is put back afterwards, or later items would be handled as header content.
  FBandType = TdeBandType::btHeader;
  EncodeBitmap(*bitmap, x, y);
  FBandType = band;
}

// Does the costly conversion ahead of writing and leaves the result with the item, where
// EncodeImage looks for it.
void TdeRTFEngine::PrepareImage(TdeImageItem& Item) { Item.SetPrepared(MakeItemPicture(Item)); }

void TdeRTFEngine::EncodeImage(TdeImageItem& Item) {
  std::shared_ptr<const TItemPicture> made;
  // The cast gives null both when nothing was prepared and when the prepared object is of another
  // type; the picture is then made on the spot, and the local shared pointer keeps it alive until
  // it is written.
  const auto* picture = dynamic_cast<const TItemPicture*>(Item.Prepared());
  if (picture == nullptr) {
    made = MakeItemPicture(Item);
    picture = made.get();
  }
  // A picture that cannot be read back or encoded is left out before any of
  // its frame, colours included, is written, so that the rest of the document
  // still comes.
  if (!picture->Failure.empty()) return LeaveOut("a picture", EUnsupportedGraphics(picture->Failure));
  platform::TStream* out = BandStream();
  if (out == nullptr) return;
  const TdeRect& d = Item.DisplayRect();
  // The frame is placed from the page edges: its size comes from the display rectangle, its
  // position from the item itself.
  std::u16string head = u"{\\pard\\pvpg\\phpg\\absw" + R(d.Right - d.Left) + u"\\absh" + R(d.Bottom - d.Top) +
                        u"\\posx" + R(Item.X()) + u"\\posy" + R(Item.Y()) + u"\\overlay";
  if (Item.Settings().IsFrame) head += FrameBorderToRTF(Item.Pen(), &Item.Frame());
  head += ParaShadingToRTF(Item.Brush()) + u"{\\pict";
  // The group opened in the head stays open while the data goes straight to the stream, which
  // avoids a second copy of a large picture. The closing braces below match it.
  out->WriteString(Ascii(head) + picture->Keywords);
  WritePictureData(picture->Picture, *out);
  out->WriteString("}\\par}");
}

// The bitmap is shown at its own size, with no scaling keywords. It is encoded in full before the
// first byte is written, so a failure cannot leave a group half open.
void TdeRTFEngine::EncodeBitmap(platform::Bitmap& Bitmap, double X, double Y) {
  const std::u16string head = u"{\\pard\\pvpg\\phpg\\posx" + R(X) + u"\\posy" + R(Y) + u"\\overlay{\\pict";
  const TdeOutputImageFormat format = ImageSettings().OutputImageFormat();
  TPicture picture;
  try {
    if (format == TdeOutputImageFormat::ifMetafile) {
      platform::TMetafile metafile;
      metafile.SetData(BitmapToEMF(Bitmap));
      // MetafilePicture reads the size from the metafile, so the bitmap's size is passed on
      // through it.
      metafile.SetWidth(Bitmap.Width());
      metafile.SetHeight(Bitmap.Height());
      picture = MetafilePicture(metafile);
    } else {
      picture = PictureOf(Bitmap, format, ImageSettings().JPEGQuality);
    }
  } catch (const EUnsupportedGraphics& why) {
    return LeaveOut("a picture", why);
  }
  platform::TStream* out = BandStream();
  if (out == nullptr) return;
  out->WriteString(Ascii(head) + picture.Blip + "\\picw" + Ascii(R(picture.Width)) + "\\pich" +
                   Ascii(R(picture.Height)));
  WritePictureData(picture, *out);
  out->WriteString("}\\par}");
}

// The metafile's position is in pixels already: the engine's PlayMetafile
// converted it from the measurement unit.
void TdeRTFEngine::EncodeMetafile(platform::TMetafile& Metafile, double X, double Y) {
  if (!Preferences().MetafileAsImage()) {
    return TdeCustomPlainSheetEngine::EncodeMetafile(Metafile, X, Y);
  }
  // The position counts from the band's corner, so the band's own offset is added: 10 in a band
  // starting at 40 gives 50, and a metafile 200 wide then ends at 250. The stretched variant uses
  // its rectangle as given.
  const double left = X + BandRect().Left, top = Y + BandRect().Top;
  AddMetafilePicture(Metafile, {left, top, left + Metafile.Width(), top + Metafile.Height()});
}

void TdeRTFEngine::EncodeStretchedMetafile(platform::TMetafile& Metafile, const TdeRect& DestRect) {
  if (!Preferences().MetafileAsImage()) return TdeCustomPlainSheetEngine::EncodeStretchedMetafile(Metafile, DestRect);
  AddMetafilePicture(Metafile, DestRect);
}

// A Windows metafile is written as the enhanced metafile it converts to.
void TdeRTFEngine::AddMetafilePicture(const platform::TMetafile& Metafile, const TdeRect& Place) {
  const std::string data = Metafile.Enhanced()
                               ? Metafile.Data()
                               : platform::WmfToEmf(Metafile.Data(), Metafile.Width(), Metafile.Height());
  // A page metafile nothing was drawn on holds no picture.
  platform::Graphic picture;
  std::string error;
  // The emptiness test runs first and spares the loading. Data that cannot be loaded adds no item
  // either.
  if (platform::EmfDrawsNothing(data) || !picture.LoadFromBytes(data, error)) return;
  auto item = std::make_unique<TdeImageItem>();
  item->SetX(Place.Left);
  item->SetY(Place.Top);
  item->SetWidth(Place.Right - Place.Left);
  item->SetHeight(Place.Bottom - Place.Top);
  item->SetDisplayRect(Place);
  // This format is what makes MakeNewItemPicture take its metafile branch and keep the drawing as
  // vectors.
  item->Settings().SetOutputImageFormat(TdeOutputImageFormat::ifMetafile);
  // The item holds only an index; MakeItemPicture later fetches the graphic by it.
  item->SetIndexNo(AddImageAsResource(picture));
  // Ownership passes on here, so everything has to be set on the item before this call.
  AddItem(std::move(item));
}

}  // namespace de
