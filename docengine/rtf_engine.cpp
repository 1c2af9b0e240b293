/*
 * Builds an RTF document in memory and writes it out when the document ends, because the font and
 * colour tables stand before the body in the file but fill up only while the body is encoded.
 * StartDocument picks the output stream and starts the body with the info group and page settings.
 * StartPage then opens a section and a group, encoded items go to the body, header or footer
 * stream, and EndPage flushes the two bands and closes both. EndDocument writes the tables, then
 * the body, and releases everything. Lengths pass through R, which depends on the factor
 * StartDocument sets.
 */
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
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so January, stored as 0, is written as \mo1.
  return u"\\yr" + IntToRTF(local.tm_year + 1900) + u"\\mo" + IntToRTF(local.tm_mon + 1) + u"\\dy" +
         IntToRTF(local.tm_mday) + u"\\hr" + IntToRTF(local.tm_hour) + u"\\min" + IntToRTF(local.tm_min);
}

// Appends the bytes of Band inside a group opened by Keyword, and empties it.
void FlushBand(platform::TMemoryStream& Band, const char16_t* Keyword, platform::TStream& Body) {
  // An empty band writes no group at all. Keyword brings its own opening brace, which the "}"
  // below closes, and the bytes go through unconverted because they are already encoded RTF.
  if (Band.GetSize() == 0) return;
  Write(Body, Keyword);
  Body.WriteString(Band.Data());
  Write(Body, u"}");
  Band.Clear();
}

}  // namespace

// From a source that is not RTF preferences only the base settings are taken, and both flags here
// keep their values.
void TdeRTFPreferences::Assign(const TdePreferences& Source) {
  TdePlainSheetPreferences::Assign(Source);
  if (const auto* rtf = dynamic_cast<const TdeRTFPreferences*>(&Source)) {
    FGraphicDataInBinary = rtf->FGraphicDataInBinary;
    FMetafileAsImage = rtf->FMetafileAsImage;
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

// The cast holds because the constructor hands the base class a TdeRTFPreferences object;
// replacing that object with another type would break it.
TdeRTFPreferences& TdeRTFEngine::Preferences() {
  return static_cast<TdeRTFPreferences&>(TdeCustomPlainSheetEngine::Preferences());
}

void TdeRTFEngine::SetPreferences(const TdeRTFPreferences& Value) { Preferences().Assign(Value); }

// Rounds to the nearest whole twip, halves to the even one in the default rounding mode: with a
// factor of 15, 10 pixels give 150 and 1.5 pixels (22.5) give 22. The negated comparisons also
// catch NaN, which becomes the lower limit, so the integer cast stays defined.
std::u16string TdeRTFEngine::R(double Pixels) const {
  double twips = std::nearbyint(Pixels * FRTFFactor);
  if (!(twips > -kMaxTwips)) twips = -kMaxTwips;
  if (!(twips < kMaxTwips)) twips = kMaxTwips;
  return IntToRTF(static_cast<int64_t>(twips));
}

// Entries are only appended while a document is open, since the body already refers to them by
// position; reordering or removing one would change the font of text written earlier.
int32_t TdeRTFEngine::GetFontIndex(const platform::TFont& Font) {
  for (size_t i = 0; i < FFontTable.size(); ++i)
    if (FFontTable[i].first == Font.Name && FFontTable[i].second == Font.Charset) return static_cast<int32_t>(i);
  FFontTable.emplace_back(Font.Name, Font.Charset);
  return static_cast<int32_t>(FFontTable.size()) - 1;
}

// Counting starts at 1 because EndDocument opens the colour table with a lone semicolon, which
// takes index 0 as the automatic colour. The first colour registered thus gets 1 and sits at
// FColorTable[0].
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
    // Watermarks share the header's stream, so both end up in the page's header group in the order
    // they were encoded.
    case TdeBandType::btWatermark: return FHeaderStream.get();
    case TdeBandType::btFooter: return FFooterStream.get();
    case TdeBandType::btContent:
    case TdeBandType::btStamp: break;
  }
  return FRTFStream.get();
}

void TdeRTFEngine::WriteBytesToBand(const std::string& Bytes) {
  if (Bytes.empty()) return;
  // Without an open document there is no stream, and the bytes are dropped silently.
  if (platform::TStream* out = BandStream()) out->WriteString(Bytes);
}

void TdeRTFEngine::StartDocument() {
  TdeCustomPlainSheetEngine::StartDocument();
  FDefaultTabStop = ScreenPixelsPerInch * 0.5;
  SetYFactorFont(FDefaultFont);
  if (Preferences().OutputToUserStream()) {
    // The caller keeps ownership of this stream; FOwnedOutputStream stays empty, so
    // ReleaseDocument only forgets the pointer.
    FOutputStream = UserStream();
  } else {
    const std::u16string name = FileName() + u"." + FileExtension();
    FOwnedOutputStream = CreateOutputFile(name);
    FOutputStream = FOwnedOutputStream.get();
    EngineFileNames().push_back(name);
  }
  FRTFStream = std::make_unique<TdeBlockStream>();
  FFontTable.clear();
  FColorTable.clear();
  // Must be set before the document settings are written below, as R multiplies each length by it.
  FRTFFactor = 1.0 / UnitConversionFactor(TdeUnitType::muTwips);
  // A new document never inherits the last text of the one before, whose
  // repetition it would otherwise drop.
  FCheckRepeatText.reset();
  // Nor a tab block left open at the end of the one before.
  FTabItem.reset();
  FIsTabStarted = false;
  std::u16string head;
  WriteInfoGroup(head);
  WriteDocumentSettings(head);
  Write(*FRTFStream, head);
  FHeaderStream = std::make_unique<platform::TMemoryStream>();
  FFooterStream = std::make_unique<platform::TMemoryStream>();
  WriteBackgroundImage();
  FSortTextItems = FDocumentEncodingType == TdeRTFEncodingType::etEaseOfEditing;
}

void TdeRTFEngine::WriteInfoGroup(std::u16string& Out) {
  const TdeDocInfo& info = DocInfo();
  Out += u"{\\info";
  if (!info.Title().empty()) Out += u"{\\title " + EscapeUnicodeText(info.Title()) + u"}";
  if (!info.Subject().empty()) Out += u"{\\subject " + EscapeUnicodeText(info.Subject()) + u"}";
  Out += u"{\\author " + EscapeUnicodeText(info.Author()) + u"}{\\keywords " + EscapeUnicodeText(info.Keywords()) +
         u"}";
  Out += u"{\\doccomm " + EscapeText(Generator()) + u"}";
  // The first brace closes the creation time and the second the info group, so \viewkind1 applies
  // to the document.
  Out += u"{\\creatim" + CreationTime() + u"}}\\viewkind1";
}

void TdeRTFEngine::WriteDocumentSettings(std::u16string& Out) const {
  // The first page gives the document-wide defaults, and StartPage writes each page's own values
  // for its section. With no page nothing is written.
  const TdePageItem* first = GetPageItem(0);
  if (!first) return;
  const TdePageSettings& s = first->Settings();
  Out += u"\\paperw" + R(s.Width()) + u"\\paperh" + R(s.Height()) + u"\\margl" + R(s.LeftMargin()) + u"\\margr" +
         R(s.RightMargin()) + u"\\margt" + R(s.TopMargin()) + u"\\margb" + R(s.BottomMargin()) + u"\\headery" +
         R(s.HeaderHeight()) + u"\\footery" + R(s.FooterHeight());
}

void TdeRTFEngine::StartPage() {
  FRepeatedText.clear();
  FCountTextItem = 1;
  TdeCustomPlainSheetEngine::StartPage();
  if (!FRTFStream) return;
  // \sectd resets the section properties, so nothing set for the page before carries over.
  std::u16string out = u" \\sectd";
  if (const TdePageItem* pageItem = GetPageItem(FCurrentPage - 1)) {
    const TdePageSettings& s = pageItem->Settings();
    if (s.Orientation() == TPrinterOrientation::poLandscape) out += u"\\lndscpsxn";
    out += u"\\pgwsxn" + R(s.Width()) + u"\\pghsxn" + R(s.Height()) + u"\\marglsxn" + R(s.LeftMargin()) +
           u"\\margrsxn" + R(s.RightMargin()) + u"\\margtsxn" + R(s.TopMargin()) + u"\\margbsxn" + R(s.BottomMargin());
    if (const int32_t bin = Page().BinNumber(); bin != 0)
      out += u"\\binfsxn" + IntToRTF(bin) + u"\\binsxn" + IntToRTF(bin);
    out += u"\\headery" + R(s.HeaderHeight()) + u"\\footery" + R(s.FooterHeight()) + u"\\sectdefaultcl";
  }
  const TdeBorder border = PageBorder();
  // Building the keywords enters the border colour in the colour table even when no side is drawn.
  const std::u16string b = BorderToRTF(border.Width, border.Color, border.Style);
  out += u"\\pgbrdrhead\\pgbrdrfoot";
  if (border.DrawLeft) out += u"\\pgbrdrl" + b;
  if (border.DrawRight) out += u"\\pgbrdrr" + b;
  if (border.DrawTop) out += u"\\pgbrdrt" + b;
  if (border.DrawBottom) out += u"\\pgbrdrb" + b;
  // This group stays open for the page's content, and EndPage closes it, so character formatting
  // ends with the page.
  out += u"\r\n{";
  Write(*FRTFStream, out);
}

std::u16string TdeRTFEngine::BorderToRTF(int32_t Width, platform::TColor Color, platform::TPenStyle Style) {
  std::u16string out;
  switch (Style) {
    case platform::TPenStyle::psSolid:
    case platform::TPenStyle::psInsideFrame: out = u"\\brdrs"; break;
    case platform::TPenStyle::psDash: out = u"\\brdrdash"; break;
    case platform::TPenStyle::psDot: out = u"\\brdrdot"; break;
    case platform::TPenStyle::psDashDot: out = u"\\brdrdashd"; break;
    case platform::TPenStyle::psDashDotDot: out = u"\\brdrdashdd"; break;
    case platform::TPenStyle::psClear: break;
  }
  return out + u"\\brdrw" + R(Width) + u"\\brdrcf" + IntToRTF(GetColorIndex(Color));
}

void TdeRTFEngine::EndPage() {
  FRepeatedText.clear();
  if (FRTFStream) {
    // The bands are complete only now, and they must come before \sect, which ends the section
    // they belong to. Both streams exist whenever the body stream does between StartDocument and
    // ReleaseDocument.
    FlushBand(*FHeaderStream, u"{\\header ", *FRTFStream);
    FlushBand(*FFooterStream, u"{\\footer ", *FRTFStream);
    Write(*FRTFStream, u"}\\sect");
  }
  TdeCustomPlainSheetEngine::EndPage();
}

std::u16string TdeRTFEngine::BuildFontTable() const {
  std::u16string out;
  for (size_t i = 0; i < FFontTable.size(); ++i) {
    const auto& [name, charset] = FFontTable[i];
    out += u"{\\f" + IntToRTF(static_cast<int64_t>(i));
    // With an ANSI code page other than 1252 every font gets that page's charset, whatever its
    // own; otherwise its own is written unless it is the default.
    if (kAnsiCodePage != 1252)
      out += u"\\fcharset" + IntToRTF(CharsetOfCodePage(kAnsiCodePage));
    else if (charset != platform::DEFAULT_CHARSET)
      out += u"\\fcharset" + IntToRTF(charset);
    out += u" " + EscapeFontName(FromBytes(name)) + u";}";
  }
  return out;
}

std::u16string TdeRTFEngine::BuildColorTable() const {
  std::u16string out;
  for (platform::TColor color : FColorTable)
    out += u"\\red" + IntToRTF(platform::GetRValue(color)) + u"\\green" + IntToRTF(platform::GetGValue(color)) +
           u"\\blue" + IntToRTF(platform::GetBValue(color)) + u";";
  return out;
}

void TdeRTFEngine::EndDocument() {
  TdeCustomPlainSheetEngine::EndDocument();
  if (FRTFStream && FOutputStream) {
    // Rounded to whole pixels first, then to twips: with a factor of 15, 47.6 pixels become 48 and
    // then 720 twips, not 714.
    const double tabStop = std::nearbyint(std::nearbyint(FDefaultTabStop) * FRTFFactor);
    Write(*FOutputStream, u"{\\rtf1\\ansi\\ansicpg" + IntToRTF(kAnsiCodePage) + u"\\deff0\\deftab" +
                              IntToRTF(static_cast<int64_t>(tabStop)) + u"{\\fonttbl" + BuildFontTable() +
                              u"}{\\colortbl;" + BuildColorTable() + u"}");
    // The body follows the tables its indexes point into; the last brace closes the group opened
    // by {\rtf1.
    FRTFStream->WriteTo(*FOutputStream);
    Write(*FOutputStream, u"}");
  }
  ReleaseDocument();
}

// Destroys the output stream only if the engine created it. The null body stream afterwards makes
// StartPage, EndPage and the band writers skip their output until the next StartDocument.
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
