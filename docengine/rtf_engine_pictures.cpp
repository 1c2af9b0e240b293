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

constexpr const char* kPictureData = "\\picbmp\\picbpp4 ";
constexpr const char* kWMFEndRecord = "030000000000";
constexpr uint32_t kMaxWMFSide = 0xFFFF;

// Value in Digits upper-case hexadecimal digits, least significant byte first.
std::string LittleEndianHex(uint32_t Value, int Digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string BigEndian(static_cast<size_t>(Digits), '0');
  for (int I = Digits - 1; I >= 0; --I, Value >>= 4) BigEndian[static_cast<size_t>(I)] = kDigits[Value & 0x0F];
  return ReverseHexPairs(BigEndian);
}

std::string Ascii(const std::u16string& Text) { return RTFToBytes(Text); }

std::string Decimal(int64_t Value) { return Ascii(IntToRTF(Value)); }

// The bytes of Stream from its position to its end.
std::string Remaining(platform::TMemoryStream& Stream) {
  const auto At = static_cast<size_t>(Stream.GetPosition());
  return At < Stream.Data().size() ? Stream.Data().substr(At) : std::string();
}

}  // namespace

bool TdeRTFEngine::IsImageFormatSupported(TdeOutputImageFormat Format, std::u16string& Message) {
  switch (Format) {
    case TdeOutputImageFormat::ifGIF:
    case TdeOutputImageFormat::ifCCITT3:
    case TdeOutputImageFormat::ifCCITT4: Message = u"The RTF Engine does not support this format"; return false;
    default: return true;
  }
}

std::u16string TdeRTFEngine::BitmapToWMF(platform::TMemoryStream& Stream, const platform::Bitmap& Bitmap) {
  Stream.Clear();
  const std::string File = Bitmap.SaveToBMP();
  Stream.WriteString(File);
  uint32_t S = 0;
  for (size_t I = 0; I < 4 && 2 + I < File.size(); ++I) S |= uint32_t{static_cast<uint8_t>(File[2 + I])} << (8 * I);
  const uint32_t A = S / 2 + 7;
  const std::string W = LittleEndianHex(static_cast<uint32_t>(Bitmap.Width()), 4);
  const std::string H = LittleEndianHex(static_cast<uint32_t>(Bitmap.Height()), 4);
  const std::string Header = "010009000003" + LittleEndianHex(A + 36, 8) + "0000" + LittleEndianHex(A, 8) +
                             "0000050000000b0200000000050000000c02" + H + W +
                             "05000000090200000000050000000102ffffff000400000007010300" + LittleEndianHex(A, 8) +
                             "430f2000cc000000" + H + W + "00000000" + H + W + "00000000\r\n";
  Stream.SetPosition(File.size() >= 14 ? 14 : 0);
  return std::u16string(Header.begin(), Header.end());
}

TdeRTFEngine::TPicture TdeRTFEngine::PictureOf(const platform::Bitmap& Bitmap, TdeOutputImageFormat Format,
                                               int32_t Quality) {
  // The metafile records describe sides in 16 bits; a larger bitmap goes as PNG.
  const bool FitsWMF = static_cast<uint32_t>(Bitmap.Width()) <= kMaxWMFSide &&
                       static_cast<uint32_t>(Bitmap.Height()) <= kMaxWMFSide;
  if (Format == TdeOutputImageFormat::ifBMP && !FitsWMF) Format = TdeOutputImageFormat::ifPNG;
  TPicture Result;
  Result.Width = Bitmap.Width();
  Result.Height = Bitmap.Height();
  std::unique_ptr<platform::TMemoryStream> Stream;
  if (Format == TdeOutputImageFormat::ifJPEG) {
    Result.Blip = "\\jpegblip";
    if (Bitmap.Height() == 1) {
      // A bitmap one pixel high becomes two high for JPEG: a copy of it does.
      platform::Bitmap Taller = Bitmap;
      Stream = BitmapToJPEGStream(Taller, Quality);
      Result.Height = Taller.Height();
    } else {
      Stream = TdeImageConversion::JPEGStreamOf(Bitmap, Quality);
    }
    Stream->SetPosition(0);
  } else if (Format == TdeOutputImageFormat::ifPNG) {
    Result.Blip = "\\pngblip";
    Stream = BitmapToPNGStream(Bitmap, platform::clWhite);
    Stream->SetPosition(0);
  } else {
    Result.Blip = "\\wmetafile8";
    Stream = std::make_unique<platform::TMemoryStream>();
    Result.WMFHeader = Ascii(BitmapToWMF(*Stream, Bitmap));
  }
  Result.Bytes = Remaining(*Stream);
  return Result;
}

void TdeRTFEngine::WritePictureData(const TPicture& Picture, platform::TStream& Out) {
  Out.WriteString(kPictureData);
  if (Picture.Blip != "\\wmetafile8" && Preferences().GraphicDataInBinary()) {
    Out.WriteString("\\bin" + Decimal(static_cast<int64_t>(Picture.Bytes.size())) + " ");
    Out.WriteString(Picture.Bytes);
    return;
  }
  Out.WriteString(Picture.WMFHeader);
  // A page's picture is megabytes of hexadecimal text: it goes out in pieces.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  constexpr size_t kPiece = size_t{1} << 15;
  std::string Hex(2 * kPiece, '\0');
  for (size_t At = 0; At < Picture.Bytes.size(); At += kPiece) {
    const size_t Count = std::min(kPiece, Picture.Bytes.size() - At);
    for (size_t I = 0; I < Count; ++I) {
      const auto B = static_cast<uint8_t>(Picture.Bytes[At + I]);
      Hex[2 * I] = kDigits[B >> 4];
      Hex[2 * I + 1] = kDigits[B & 0x0F];
    }
    Out.WriteBuffer(Hex.data(), static_cast<int64_t>(2 * Count));
  }
  if (Picture.Blip == "\\wmetafile8") Out.WriteString(kWMFEndRecord);
}

TdeRTFEngine::TPicture TdeRTFEngine::MetafilePicture(const platform::TMetafile& Metafile) {
  TPicture Result;
  Result.Blip = "\\emfblip";
  Result.Width = Metafile.Width();
  Result.Height = Metafile.Height();
  Result.Bytes = Metafile.Data();
  return Result;
}

std::shared_ptr<const TdeRTFEngine::TItemPicture> TdeRTFEngine::MakeItemPicture(const TdeImageItem& Item) {
  auto Result = std::make_shared<TItemPicture>();
  const TdeImageSettings& S = Item.Settings();
  const bool IsMetafile = S.OutputImageFormat() == TdeOutputImageFormat::ifMetafile;
  try {
    if (IsMetafile) {
      Result->Picture = MetafilePicture(*ImageItemToMetafile(Item));
    } else {
      Result->Picture = PictureOf(*ImageItemPixels(Item), S.OutputImageFormat(), S.JPEGQuality);
    }
  } catch (const EUnsupportedGraphics& Why) {
    Result->Failure = Why.what();
    return Result;
  }
  double w = Result->Picture.Width;
  double h = Result->Picture.Height;
  // A resolution of 0 or below, other than -1, cannot scale; it counts as -1.
  if (!IsMetafile && S.SourceDPI() > 0) {
    w = std::nearbyint(w * ScreenPixelsPerInch / S.SourceDPI());
    h = std::nearbyint(h * ScreenPixelsPerInch / S.SourceDPI());
  }
  const double ScaleW = std::max(w, 1.0);
  const double ScaleH = std::max(h, 1.0);
  Result->Keywords = Result->Picture.Blip + "\\picw" + Ascii(R(w)) + "\\pich" + Ascii(R(h)) + "\\picscalex" +
                     Decimal(static_cast<int64_t>(std::nearbyint(Item.Width() / ScaleW * 100))) + "\\picscaley" +
                     Decimal(static_cast<int64_t>(std::nearbyint(Item.Height() / ScaleH * 100)));
  return Result;
}

std::string TdeRTFEngine::WritePicture(const TdeImageItem& Item) {
  const std::shared_ptr<const TItemPicture> Picture = MakeItemPicture(Item);
  if (!Picture->Failure.empty()) throw EUnsupportedGraphics(Picture->Failure);
  platform::TMemoryStream Out;
  Out.WriteString(Picture->Keywords);
  WritePictureData(Picture->Picture, Out);
  return Out.Data();
}

std::u16string TdeRTFEngine::FrameBorderToRTF(const platform::TPen& Pen, const TdeFrame* Frame) {
  if (Pen.Style == platform::TPenStyle::psClear) return {};
  std::u16string B;
  switch (Pen.Style) {
    case platform::TPenStyle::psDash: B = u"\\brdrdash"; break;
    case platform::TPenStyle::psDot: B = u"\\brdrdot"; break;
    case platform::TPenStyle::psDashDot: B = u"\\brdrdashd"; break;
    case platform::TPenStyle::psDashDotDot: B = u"\\brdrdashdd"; break;
    default: B = u"\\brdrs"; break;
  }
  B += u"\\brdrw" + R(Pen.Width) + u"\\brdrcf" + IntToRTF(GetColorIndex(Pen.Color));
  if (Frame == nullptr) return B;
  std::u16string Out;
  if (Frame->IsTop) Out += u"\\brdrt" + B;
  if (Frame->IsRight) Out += u"\\brdrr" + B;
  if (Frame->IsBottom) Out += u"\\brdrb" + B;
  if (Frame->IsLeft) Out += u"\\brdrl" + B;
  return Out;
}

std::u16string TdeRTFEngine::ParaShadingToRTF(const platform::TBrush& Brush) {
  std::u16string Keyword;
  switch (Brush.Style) {
    case platform::TBrushStyle::bsClear: return {};
    case platform::TBrushStyle::bsSolid: Keyword = u"\\shading10000"; break;
    case platform::TBrushStyle::bsHorizontal: Keyword = u"\\bghoriz"; break;
    case platform::TBrushStyle::bsVertical: Keyword = u"\\bgvert"; break;
    case platform::TBrushStyle::bsFDiagonal: Keyword = u"\\bgfdiag"; break;
    case platform::TBrushStyle::bsBDiagonal: Keyword = u"\\bgbdiag"; break;
    case platform::TBrushStyle::bsCross: Keyword = u"\\bgcross"; break;
    case platform::TBrushStyle::bsDiagCross: Keyword = u"\\bgdcross"; break;
  }
  return Keyword + u"\\cfpat" + IntToRTF(GetColorIndex(Brush.Color));
}

void TdeRTFEngine::WriteBackgroundImage() {
  const platform::Graphic& Picture = BackgroundImage();
  if (Picture.Empty()) return;
  std::unique_ptr<platform::Bitmap> Bitmap;
  try {
    Bitmap = TdeImageConversion::GraphicToBitmap(Picture);
  } catch (const EUnsupportedGraphics& Why) {
    return LeaveOut("the background picture", Why);
  }
  using T = TdeBackgroundDisplayType;
  const T Type = BackgroundDisplayType();
  const double F = ToPixelsX(1);
  const double PageWidth = F * Page().Width();
  const double PageHeight = F * Page().Height();
  const double W = Bitmap->Width();
  const double H = Bitmap->Height();
  double X = 0;
  if (Type == T::dtTopCenter || Type == T::dtCenter || Type == T::dtBottomCenter) X = (PageWidth - W) / 2;
  if (Type == T::dtTopRight || Type == T::dtCenterRight || Type == T::dtBottomRight) X = PageWidth - W;
  double Y = 0;
  if (Type == T::dtCenterLeft || Type == T::dtCenter || Type == T::dtCenterRight) Y = (PageHeight - H) / 2;
  if (Type == T::dtBottomLeft || Type == T::dtBottomCenter || Type == T::dtBottomRight) Y = PageHeight - H;
  const TdeBandType Band = FBandType;
  FBandType = TdeBandType::btHeader;
  EncodeBitmap(*Bitmap, X, Y);
  FBandType = Band;
}

void TdeRTFEngine::PrepareImage(TdeImageItem& Item) { Item.SetPrepared(MakeItemPicture(Item)); }

void TdeRTFEngine::EncodeImage(TdeImageItem& Item) {
  std::shared_ptr<const TItemPicture> Made;
  const auto* Picture = dynamic_cast<const TItemPicture*>(Item.Prepared());
  if (Picture == nullptr) {
    Made = MakeItemPicture(Item);
    Picture = Made.get();
  }
  // A picture that cannot be read back or encoded is left out before any of
  // its frame, colours included, is written, so that the rest of the document
  // still comes.
  if (!Picture->Failure.empty()) return LeaveOut("a picture", EUnsupportedGraphics(Picture->Failure));
  platform::TStream* Out = BandStream();
  if (Out == nullptr) return;
  const TdeRect& D = Item.DisplayRect();
  std::u16string Head = u"{\\pard\\pvpg\\phpg\\absw" + R(D.Right - D.Left) + u"\\absh" + R(D.Bottom - D.Top) +
                        u"\\posx" + R(Item.X()) + u"\\posy" + R(Item.Y()) + u"\\overlay";
  if (Item.Settings().IsFrame) Head += FrameBorderToRTF(Item.Pen(), &Item.Frame());
  Head += ParaShadingToRTF(Item.Brush()) + u"{\\pict";
  Out->WriteString(Ascii(Head) + Picture->Keywords);
  WritePictureData(Picture->Picture, *Out);
  Out->WriteString("}\\par}");
}

void TdeRTFEngine::EncodeBitmap(platform::Bitmap& Bitmap, double X, double Y) {
  const std::u16string Head = u"{\\pard\\pvpg\\phpg\\posx" + R(X) + u"\\posy" + R(Y) + u"\\overlay{\\pict";
  const TdeOutputImageFormat Format = ImageSettings().OutputImageFormat();
  TPicture Picture;
  try {
    if (Format == TdeOutputImageFormat::ifMetafile) {
      platform::TMetafile Metafile;
      Metafile.SetData(BitmapToEMF(Bitmap));
      Metafile.SetWidth(Bitmap.Width());
      Metafile.SetHeight(Bitmap.Height());
      Picture = MetafilePicture(Metafile);
    } else {
      Picture = PictureOf(Bitmap, Format, ImageSettings().JPEGQuality);
    }
  } catch (const EUnsupportedGraphics& Why) {
    return LeaveOut("a picture", Why);
  }
  platform::TStream* Out = BandStream();
  if (Out == nullptr) return;
  Out->WriteString(Ascii(Head) + Picture.Blip + "\\picw" + Ascii(R(Picture.Width)) + "\\pich" +
                   Ascii(R(Picture.Height)));
  WritePictureData(Picture, *Out);
  Out->WriteString("}\\par}");
}

// The metafile's position is in pixels already: the engine's PlayMetafile
// converted it from the measurement unit.
void TdeRTFEngine::EncodeMetafile(platform::TMetafile& Metafile, double X, double Y) {
  if (!Preferences().MetafileAsImage()) {
    return TdeCustomPlainSheetEngine::EncodeMetafile(Metafile, X, Y);
  }
  const double Left = X + BandRect().Left, Top = Y + BandRect().Top;
  AddMetafilePicture(Metafile, {Left, Top, Left + Metafile.Width(), Top + Metafile.Height()});
}

void TdeRTFEngine::EncodeStretchedMetafile(platform::TMetafile& Metafile, const TdeRect& DestRect) {
  if (!Preferences().MetafileAsImage()) return TdeCustomPlainSheetEngine::EncodeStretchedMetafile(Metafile, DestRect);
  AddMetafilePicture(Metafile, DestRect);
}

// A Windows metafile is written as the enhanced metafile it converts to.
void TdeRTFEngine::AddMetafilePicture(const platform::TMetafile& Metafile, const TdeRect& Place) {
  const std::string Data = Metafile.Enhanced()
                               ? Metafile.Data()
                               : platform::WmfToEmf(Metafile.Data(), Metafile.Width(), Metafile.Height());
  // A page metafile nothing was drawn on holds no picture.
  platform::Graphic Picture;
  std::string Error;
  if (platform::EmfDrawsNothing(Data) || !Picture.LoadFromBytes(Data, Error)) return;
  auto Item = std::make_unique<TdeImageItem>();
  Item->SetX(Place.Left);
  Item->SetY(Place.Top);
  Item->SetWidth(Place.Right - Place.Left);
  Item->SetHeight(Place.Bottom - Place.Top);
  Item->SetDisplayRect(Place);
  Item->Settings().SetOutputImageFormat(TdeOutputImageFormat::ifMetafile);
  Item->SetIndexNo(AddImageAsResource(Picture));
  AddItem(std::move(Item));
}

}  // namespace de
