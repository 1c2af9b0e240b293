#include "docengine/rtf_engine.h"

#include <cmath>
#include <ctime>

#include "docengine/bands.h"
#include "docengine/rtf_text.h"
#include "platform/runtime/codepage1252.h"
#include "platform/runtime/version.h"

namespace de {

namespace {

// Lengths beyond any page are clamped so that rounding stays defined.
constexpr double kMaxTwips = 1e15;

std::u16string FromBytes(const std::string& Name) { return platform::CodePage1252ToUnicode(Name); }

// One line naming the writing program and its version.
std::u16string Generator() { return u"Docovia " + FromBytes(platform::kVersion); }

void Write(platform::TStream& Stream, const std::u16string& Text) { Stream.WriteString(RTFToBytes(Text)); }

// The creation time keywords of the local time now.
std::u16string CreationTime() {
  const std::time_t Now = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Now, &Local);
  return u"\\yr" + IntToRTF(Local.tm_year + 1900) + u"\\mo" + IntToRTF(Local.tm_mon + 1) + u"\\dy" +
         IntToRTF(Local.tm_mday) + u"\\hr" + IntToRTF(Local.tm_hour) + u"\\min" + IntToRTF(Local.tm_min);
}

// Appends the bytes of Band inside a group opened by Keyword, and empties it.
void FlushBand(platform::TMemoryStream& Band, const char16_t* Keyword, platform::TStream& Body) {
  if (Band.GetSize() == 0) return;
  Write(Body, Keyword);
  Body.WriteString(Band.Data());
  Write(Body, u"}");
  Band.Clear();
}

}  // namespace

void TdeRTFPreferences::Assign(const TdePreferences& Source) {
  TdePlainSheetPreferences::Assign(Source);
  if (const auto* RTF = dynamic_cast<const TdeRTFPreferences*>(&Source)) {
    FGraphicDataInBinary = RTF->FGraphicDataInBinary;
    FMetafileAsImage = RTF->FMetafileAsImage;
  }
}

TdeRTFEngine::TdeRTFEngine() : TdeCustomPlainSheetEngine(std::make_unique<TdeRTFPreferences>()) {
  SetFileExtension(u"rtf");
  SetFileDescription(u"Rich Text Format");
  FCapabilities = TdeCapabilities{TdeCapabilityKind::ckText,   TdeCapabilityKind::ckImage,
                                  TdeCapabilityKind::ckShape,  TdeCapabilityKind::ckHeader,
                                  TdeCapabilityKind::ckFooter, TdeCapabilityKind::ckWatermark};
  ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifJPEG);
}

TdeRTFPreferences& TdeRTFEngine::Preferences() {
  return static_cast<TdeRTFPreferences&>(TdeCustomPlainSheetEngine::Preferences());
}

void TdeRTFEngine::SetPreferences(const TdeRTFPreferences& Value) { Preferences().Assign(Value); }

std::u16string TdeRTFEngine::R(double Pixels) const {
  double Twips = std::nearbyint(Pixels * FRTFFactor);
  if (!(Twips > -kMaxTwips)) Twips = -kMaxTwips;
  if (!(Twips < kMaxTwips)) Twips = kMaxTwips;
  return IntToRTF(static_cast<int64_t>(Twips));
}

int32_t TdeRTFEngine::GetFontIndex(const platform::TFont& Font) {
  for (size_t i = 0; i < FFontTable.size(); ++i)
    if (FFontTable[i].first == Font.Name && FFontTable[i].second == Font.Charset) return static_cast<int32_t>(i);
  FFontTable.emplace_back(Font.Name, Font.Charset);
  return static_cast<int32_t>(FFontTable.size()) - 1;
}

int32_t TdeRTFEngine::GetColorIndex(platform::TColor Color) {
  for (size_t i = 0; i < FColorTable.size(); ++i)
    if (FColorTable[i] == Color) return static_cast<int32_t>(i) + 1;
  FColorTable.push_back(Color);
  return static_cast<int32_t>(FColorTable.size());
}

void TdeRTFEngine::WriteToBand(const std::u16string& Text) {
  if (!Text.empty()) WriteBytesToBand(RTFToBytes(Text));
}

platform::TStream* TdeRTFEngine::BandStream() {
  if (!FRTFStream) return nullptr;
  switch (FBandType) {
    case TdeBandType::btHeader:
    case TdeBandType::btWatermark: return FHeaderStream.get();
    case TdeBandType::btFooter: return FFooterStream.get();
    case TdeBandType::btContent:
    case TdeBandType::btStamp: break;
  }
  return FRTFStream.get();
}

void TdeRTFEngine::WriteBytesToBand(const std::string& Bytes) {
  if (Bytes.empty()) return;
  if (platform::TStream* Out = BandStream()) Out->WriteString(Bytes);
}

void TdeRTFEngine::StartDocument() {
  TdeCustomPlainSheetEngine::StartDocument();
  FDefaultTabStop = ScreenPixelsPerInch * 0.5;
  FYFactor = GetTextExtent(u"W", FDefaultFont).cy;
  if (Preferences().OutputToUserStream()) {
    FOutputStream = UserStream();
  } else {
    const std::u16string Name = FileName() + u"." + FileExtension();
    FOwnedOutputStream = CreateOutputFile(Name);
    FOutputStream = FOwnedOutputStream.get();
    EngineFileNames().push_back(Name);
  }
  FRTFStream = std::make_unique<TdeBlockStream>();
  FFontTable.clear();
  FColorTable.clear();
  FRTFFactor = 1.0 / UnitConversionFactor(TdeUnitType::muTwips);
  // A new document never inherits the last text of the one before, whose
  // repetition it would otherwise drop.
  FCheckRepeatText.reset();
  // Nor a tab block left open at the end of the one before.
  FTabItem.reset();
  FIsTabStarted = false;
  std::u16string Head;
  WriteInfoGroup(Head);
  WriteDocumentSettings(Head);
  Write(*FRTFStream, Head);
  FHeaderStream = std::make_unique<platform::TMemoryStream>();
  FFooterStream = std::make_unique<platform::TMemoryStream>();
  WriteBackgroundImage();
  FSortTextItems = FDocumentEncodingType == TdeRTFEncodingType::etEaseOfEditing;
}

void TdeRTFEngine::WriteInfoGroup(std::u16string& Out) {
  const TdeDocInfo& Info = DocInfo();
  Out += u"{\\info";
  if (!Info.Title().empty()) Out += u"{\\title " + EscapeUnicodeText(Info.Title()) + u"}";
  if (!Info.Subject().empty()) Out += u"{\\subject " + EscapeUnicodeText(Info.Subject()) + u"}";
  Out += u"{\\author " + EscapeUnicodeText(Info.Author()) + u"}{\\keywords " + EscapeUnicodeText(Info.Keywords()) +
         u"}";
  Out += u"{\\doccomm " + EscapeText(Generator()) + u"}";
  Out += u"{\\creatim" + CreationTime() + u"}}\\viewkind1";
}

void TdeRTFEngine::WriteDocumentSettings(std::u16string& Out) const {
  const TdePageItem* First = GetPageItem(0);
  if (!First) return;
  const TdePageSettings& S = First->Settings();
  Out += u"\\paperw" + R(S.Width()) + u"\\paperh" + R(S.Height()) + u"\\margl" + R(S.LeftMargin()) + u"\\margr" +
         R(S.RightMargin()) + u"\\margt" + R(S.TopMargin()) + u"\\margb" + R(S.BottomMargin()) + u"\\headery" +
         R(S.HeaderHeight()) + u"\\footery" + R(S.FooterHeight());
}

void TdeRTFEngine::StartPage() {
  FRepeatedText.clear();
  FCountTextItem = 1;
  TdeCustomPlainSheetEngine::StartPage();
  if (!FRTFStream) return;
  std::u16string Out = u" \\sectd";
  if (const TdePageItem* PageItem = GetPageItem(FCurrentPage - 1)) {
    const TdePageSettings& S = PageItem->Settings();
    if (S.Orientation() == TPrinterOrientation::poLandscape) Out += u"\\lndscpsxn";
    Out += u"\\pgwsxn" + R(S.Width()) + u"\\pghsxn" + R(S.Height()) + u"\\marglsxn" + R(S.LeftMargin()) +
           u"\\margrsxn" + R(S.RightMargin()) + u"\\margtsxn" + R(S.TopMargin()) + u"\\margbsxn" +
           R(S.BottomMargin());
    if (const int32_t Bin = Page().BinNumber(); Bin != 0)
      Out += u"\\binfsxn" + IntToRTF(Bin) + u"\\binsxn" + IntToRTF(Bin);
    Out += u"\\headery" + R(S.HeaderHeight()) + u"\\footery" + R(S.FooterHeight()) + u"\\sectdefaultcl";
  }
  const TdeBorder Border = PageBorder();
  const std::u16string B = BorderToRTF(Border.Width, Border.Color, Border.Style);
  Out += u"\\pgbrdrhead\\pgbrdrfoot";
  if (Border.DrawLeft) Out += u"\\pgbrdrl" + B;
  if (Border.DrawRight) Out += u"\\pgbrdrr" + B;
  if (Border.DrawTop) Out += u"\\pgbrdrt" + B;
  if (Border.DrawBottom) Out += u"\\pgbrdrb" + B;
  Out += u"\r\n{";
  Write(*FRTFStream, Out);
}

std::u16string TdeRTFEngine::BorderToRTF(int32_t Width, platform::TColor Color, platform::TPenStyle Style) {
  std::u16string Out;
  switch (Style) {
    case platform::TPenStyle::psSolid:
    case platform::TPenStyle::psInsideFrame: Out = u"\\brdrs"; break;
    case platform::TPenStyle::psDash: Out = u"\\brdrdash"; break;
    case platform::TPenStyle::psDot: Out = u"\\brdrdot"; break;
    case platform::TPenStyle::psDashDot: Out = u"\\brdrdashd"; break;
    case platform::TPenStyle::psDashDotDot: Out = u"\\brdrdashdd"; break;
    case platform::TPenStyle::psClear: break;
  }
  return Out + u"\\brdrw" + R(Width) + u"\\brdrcf" + IntToRTF(GetColorIndex(Color));
}

void TdeRTFEngine::EndPage() {
  FRepeatedText.clear();
  if (FRTFStream) {
    FlushBand(*FHeaderStream, u"{\\header ", *FRTFStream);
    FlushBand(*FFooterStream, u"{\\footer ", *FRTFStream);
    Write(*FRTFStream, u"}\\sect");
  }
  TdeCustomPlainSheetEngine::EndPage();
}

std::u16string TdeRTFEngine::BuildFontTable() const {
  std::u16string Out;
  for (size_t i = 0; i < FFontTable.size(); ++i) {
    const auto& [Name, Charset] = FFontTable[i];
    Out += u"{\\f" + IntToRTF(static_cast<int64_t>(i));
    if (kAnsiCodePage != 1252)
      Out += u"\\fcharset" + IntToRTF(CharsetOfCodePage(kAnsiCodePage));
    else if (Charset != platform::DEFAULT_CHARSET)
      Out += u"\\fcharset" + IntToRTF(Charset);
    Out += u" " + EscapeFontName(FromBytes(Name)) + u";}";
  }
  return Out;
}

std::u16string TdeRTFEngine::BuildColorTable() const {
  std::u16string Out;
  for (platform::TColor Color : FColorTable)
    Out += u"\\red" + IntToRTF(platform::GetRValue(Color)) + u"\\green" + IntToRTF(platform::GetGValue(Color)) +
           u"\\blue" + IntToRTF(platform::GetBValue(Color)) + u";";
  return Out;
}

void TdeRTFEngine::EndDocument() {
  TdeCustomPlainSheetEngine::EndDocument();
  if (FRTFStream && FOutputStream) {
    const double TabStop = std::nearbyint(std::nearbyint(FDefaultTabStop) * FRTFFactor);
    Write(*FOutputStream, u"{\\rtf1\\ansi\\ansicpg" + IntToRTF(kAnsiCodePage) + u"\\deff0\\deftab" +
                              IntToRTF(static_cast<int64_t>(TabStop)) + u"{\\fonttbl" + BuildFontTable() +
                              u"}{\\colortbl;" + BuildColorTable() + u"}");
    FRTFStream->WriteTo(*FOutputStream);
    Write(*FOutputStream, u"}");
  }
  ReleaseDocument();
}

void TdeRTFEngine::ReleaseDocument() {
  FOwnedOutputStream.reset();
  FOutputStream = nullptr;
  FFontTable.clear();
  FColorTable.clear();
  FRTFStream.reset();
  FHeaderStream.reset();
  FFooterStream.reset();
}

}  // namespace de
