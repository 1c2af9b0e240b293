#include "platform/office/rich_edit.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/drawing/device_context.h"
#include "platform/drawing/metafile_recorder.h"
#include "platform/office/rtf_reader.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/fonts.h"

namespace platform {

namespace {

// Larger sources are refused rather than read: rich text of this size is
// made of pictures, which the control leaves out anyway.
constexpr int64_t kMaxRichTextBytes = int64_t{64} << 20;

// The layout runs at this many times the screen's resolution: its fonts are
// sized in whole device pixels, which at the screen's own resolution would
// make a line of text a few percent longer than it is drawn again.
constexpr int32_t kLayoutScale = 16;

// The default tab stops of RTF: every half inch.
constexpr double kTabStopUnits = ScreenPixelsPerInch * kLayoutScale / 2.0;

// Wider layouts would overflow the layout's fixed-point numbers.
constexpr double kMaxLayoutPixels = 1 << 20;

bool OffscreenPlatformInstalled() {
  QStringList Folders = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
  for (const QString& Folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
    Folders << Folder + QStringLiteral("/platforms");
  Folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
  for (const QString& Folder : Folders)
    if (!QDir(Folder).entryList({QStringLiteral("*qoffscreen*")}, QDir::Files).isEmpty()) return true;
  return false;
}

bool GuiApplicationReady() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    // Without the plugin Qt would end the process instead of failing.
    if (QCoreApplication::instance() != nullptr || !OffscreenPlatformInstalled()) return;
    // Qt sets the C library's locale from the environment; the rest of the
    // process keeps the one it had.
    const std::string Locale = std::setlocale(LC_ALL, nullptr);
    static int Argc = 3;
    static char Name[] = "docovia", Option[] = "-platform", Platform[] = "offscreen";
    static char* Argv[] = {Name, Option, Platform, nullptr};
    // Qt holds the instance for the rest of the process.
    new QGuiApplication(Argc, Argv);
    std::setlocale(LC_ALL, Locale.c_str());
  });
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

double TwipsToPixels(int32_t Twips) { return Twips * static_cast<double>(ScreenPixelsPerInch) / 1440.0; }

QFont LayoutFont(const TFont& Font) {
  QFont Q;
  Q.setFamilies({QString::fromStdString(Font.Name)});
  // In whole points, as the text is written out, so that its lines keep
  // their length where it is drawn again.
  Q.setPointSizeF(std::max(1, std::abs(Font.Size())));
  Q.setBold(Font.Style.Contains(TFontStyle::fsBold));
  Q.setItalic(Font.Style.Contains(TFontStyle::fsItalic));
  Q.setUnderline(Font.Style.Contains(TFontStyle::fsUnderline));
  Q.setStrikeOut(Font.Style.Contains(TFontStyle::fsStrikeOut));
  Q.setHintingPreference(QFont::PreferNoHinting);
  return Q;
}

Qt::Alignment LayoutAlignment(TRichTextAlignment Alignment) {
  switch (Alignment) {
    case TRichTextAlignment::taCenter: return Qt::AlignHCenter;
    case TRichTextAlignment::taRight: return Qt::AlignRight;
    case TRichTextAlignment::taJustify: return Qt::AlignJustify;
    case TRichTextAlignment::taLeft: break;
  }
  return Qt::AlignLeft;
}

bool Invisible(const QString& Text) {
  return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.isSpace(); });
}

bool IsGap(QChar C) { return C == u'\t' || C == QChar::LineSeparator; }

// Qt scales a tab distance by the layout's resolution over that of the
// application's screen; the distance it is given undoes that.
double TabStopDistance() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  const double ScreenDpi = Screen != nullptr ? std::round(Screen->logicalDotsPerInchY()) : 100;
  return kTabStopUnits * ScreenDpi / (ScreenPixelsPerInch * kLayoutScale);
}

}  // namespace

// The text in paragraphs, each laid out on its own when a page needs it.
// Lengths of a layout are screen pixels times kLayoutScale; positions down
// the text are summed outside the layouts, whose own numbers would overflow
// on a long text.
struct TRichEdit::TLayout {
  struct TRun {
    int32_t Start;  // in the paragraph
    int32_t Length;
    TFont Font;
  };
  struct TParagraph {
    int32_t Start;  // the position of its first character
    QString Text;
    std::vector<TRun> Runs;
    TFont MarkFont;  // sizes the paragraph when it is empty
    Qt::Alignment Alignment;
    std::unique_ptr<QTextLayout> Lines;
    double LinesWidth = -1;
  };

  TLayout();
  void Fill(const std::vector<TRichTextParagraph>& Paragraphs);
  // Characters in positions: a paragraph break is one, and the text's last
  // paragraph has none.
  int32_t End() const { return FParagraphs.back().Start + static_cast<int32_t>(FParagraphs.back().Text.size()); }
  int32_t ParagraphCount() const { return static_cast<int32_t>(FParagraphs.size()); }
  size_t ParagraphAt(int32_t Position) const;
  TParagraph& Paragraph(size_t Index) { return FParagraphs[Index]; }
  // Frees the lines of the paragraphs before Index: pages are formatted
  // front to back, and a long text would otherwise keep them all.
  void ForgetBefore(size_t Index);
  // The paragraph's lines in Width.
  const QTextLayout& LaidOut(TParagraph& Paragraph, double Width);
  // Records the characters From to To (exclusive, in the paragraph) of Line,
  // whose top lies at Top; Origin is where the layout's origin lands, in
  // pixels.
  void DrawLine(TMetafileRecorder& Recorder, const TParagraph& Paragraph, const QTextLine& Line, int32_t From,
                int32_t To, QPointF Origin) const;
  void DrawPiece(TMetafileRecorder& Recorder, const QTextLine& Line, int32_t From, const QString& Text,
                 const TFont& Font, QPointF Origin) const;

 private:
  // A device of the layout's resolution, which sizes the fonts.
  QImage FDevice;
  QTextOption FOption;
  std::vector<TParagraph> FParagraphs;
  size_t FForgotten = 0;  // paragraphs before it hold no lines
};

TRichEdit::TLayout::TLayout() : FDevice(1, 1, QImage::Format_ARGB32) {
  const int DotsPerMetre = static_cast<int>(std::lround(ScreenPixelsPerInch * kLayoutScale / 0.0254));
  FDevice.setDotsPerMeterX(DotsPerMetre);
  FDevice.setDotsPerMeterY(DotsPerMetre);
  FOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  FOption.setTabStopDistance(TabStopDistance());
  FOption.setUseDesignMetrics(true);
  Fill({TRichTextParagraph{}});
}

void TRichEdit::TLayout::Fill(const std::vector<TRichTextParagraph>& Paragraphs) {
  FParagraphs.clear();
  int32_t Start = 0;
  TFont Font = DefaultRichTextFont();
  for (const TRichTextParagraph& P : Paragraphs) {
    TParagraph Paragraph{Start, {}, {}, Font, LayoutAlignment(P.Alignment), nullptr};
    for (const TRichTextRun& Run : P.Runs) {
      const auto Length = static_cast<int32_t>(Run.Text.size());
      Paragraph.Runs.push_back({static_cast<int32_t>(Paragraph.Text.size()), Length, Run.Font});
      Paragraph.Text += QString::fromUtf16(Run.Text.data(), Length);
      Font = Run.Font;
    }
    if (!Paragraph.Runs.empty()) Paragraph.MarkFont = Paragraph.Runs.front().Font;
    Start += static_cast<int32_t>(Paragraph.Text.size()) + 1;
    FParagraphs.push_back(std::move(Paragraph));
  }
  FForgotten = 0;
}

size_t TRichEdit::TLayout::ParagraphAt(int32_t Position) const {
  const auto After = std::upper_bound(FParagraphs.begin(), FParagraphs.end(), Position,
                                      [](int32_t P, const TParagraph& Paragraph) { return P < Paragraph.Start; });
  return static_cast<size_t>(std::max<ptrdiff_t>(After - FParagraphs.begin() - 1, 0));
}

void TRichEdit::TLayout::ForgetBefore(size_t Index) {
  for (; FForgotten < Index; ++FForgotten) FParagraphs[FForgotten].Lines.reset();
}

const QTextLayout& TRichEdit::TLayout::LaidOut(TParagraph& Paragraph, double Width) {
  if (Paragraph.Lines != nullptr && Paragraph.LinesWidth == Width) return *Paragraph.Lines;
  Paragraph.Lines = std::make_unique<QTextLayout>(Paragraph.Text, LayoutFont(Paragraph.MarkFont), &FDevice);
  QList<QTextLayout::FormatRange> Formats;
  for (const TRun& Run : Paragraph.Runs) {
    QTextCharFormat Format;
    Format.setFont(LayoutFont(Run.Font), QTextCharFormat::FontPropertiesAll);
    Formats.append({Run.Start, Run.Length, Format});
  }
  Paragraph.Lines->setFormats(Formats);
  QTextOption Option = FOption;
  Option.setAlignment(Paragraph.Alignment);
  Paragraph.Lines->setTextOption(Option);
  Paragraph.Lines->beginLayout();
  for (QTextLine Line = Paragraph.Lines->createLine(); Line.isValid(); Line = Paragraph.Lines->createLine()) {
    Line.setLeadingIncluded(true);
    Line.setLineWidth(Width);
  }
  Paragraph.Lines->endLayout();
  Paragraph.LinesWidth = Width;
  return *Paragraph.Lines;
}

void TRichEdit::TLayout::DrawLine(TMetafileRecorder& Recorder, const TParagraph& Paragraph, const QTextLine& Line,
                                  int32_t From, int32_t To, QPointF Origin) const {
  auto Run = std::upper_bound(Paragraph.Runs.begin(), Paragraph.Runs.end(), From,
                              [](int32_t P, const TRun& R) { return P < R.Start + R.Length; });
  for (; Run != Paragraph.Runs.end() && Run->Start < To; ++Run) {
    const int32_t Start = std::max(From, Run->Start);
    const int32_t Stop = std::min(To, Run->Start + Run->Length);
    // Tabs and line breaks are gaps of the layout, not characters of a run.
    int32_t PieceStart = Start;
    for (int32_t I = Start; I <= Stop; ++I) {
      const bool Gap = I == Stop || IsGap(Paragraph.Text[I]) || I - PieceStart == static_cast<int32_t>(kMaxRecordedText);
      if (!Gap) continue;
      if (I > PieceStart)
        DrawPiece(Recorder, Line, PieceStart, Paragraph.Text.mid(PieceStart, I - PieceStart), Run->Font, Origin);
      PieceStart = I < Stop && IsGap(Paragraph.Text[I]) ? I + 1 : I;
    }
  }
}

void TRichEdit::TLayout::DrawPiece(TMetafileRecorder& Recorder, const QTextLine& Line, int32_t From,
                                   const QString& Text, const TFont& Font, QPointF Origin) const {
  if (Invisible(Text) && !Font.Style.Contains(TFontStyle::fsUnderline) &&
      !Font.Style.Contains(TFontStyle::fsStrikeOut))
    return;
  // Runs of several sizes share the line's baseline.
  const double Above = Line.ascent() - QFontMetricsF(LayoutFont(Font), &FDevice).ascent();
  Recorder.TextOut(Origin.x() + Line.cursorToX(From) / kLayoutScale, Origin.y() + Above / kLayoutScale,
                   std::u16string(reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<size_t>(Text.size())),
                   Font);
}

TRichEdit::TRichEdit(std::unique_ptr<TLayout> Layout) : FLayout(std::move(Layout)) {}

TRichEdit::~TRichEdit() = default;

std::unique_ptr<TRichEdit> TRichEdit::Create() {
  if (!GuiApplicationReady()) return nullptr;
  return std::unique_ptr<TRichEdit>(new TRichEdit(std::make_unique<TLayout>()));
}

bool TRichEdit::LoadFromStream(TStream& Stream) {
  std::string Bytes;
  Stream.SetPosition(0);
  char Buffer[1 << 16];
  for (;;) {
    const int64_t Count = Stream.Read(Buffer, sizeof Buffer);
    if (Count <= 0) break;
    if (static_cast<int64_t>(Bytes.size()) + Count > kMaxRichTextBytes) return false;
    Bytes.append(Buffer, static_cast<size_t>(Count));
  }
  Load(Bytes);
  return true;
}

bool TRichEdit::LoadFromFile(const std::u16string& FileName) {
  try {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    return LoadFromStream(File);
  } catch (const EStreamError&) {
    return false;
  }
}

void TRichEdit::Load(const std::string& Bytes) { FLayout->Fill(ReadRichText(Bytes)); }

int32_t TRichEdit::TextLength() const { return FLayout->End() + FLayout->ParagraphCount() - 1; }

int32_t TRichEdit::LineCount() const { return FLayout->ParagraphCount(); }

int32_t TRichEdit::FormatRange(DeviceContext* Device, const TRect& Rect, int32_t First, int32_t Last) {
  const int32_t End = FLayout->End();
  if (Last < 0 || Last > End) Last = End;
  First = std::max(First, 0);
  if (First >= Last) return -1;
  const double Width = std::min(TwipsToPixels(Rect.Right - Rect.Left), kMaxLayoutPixels) * kLayoutScale;
  const double Height = TwipsToPixels(Rect.Bottom - Rect.Top) * kLayoutScale;
  if (!(Width > 0) || !(Height > 0)) return First;
  TMetafileRecorder* Recorder = Device != nullptr ? Device->Recorder.get() : nullptr;
  double Used = 0;  // down the page, in layout units
  bool Placed = false;
  FLayout->ForgetBefore(FLayout->ParagraphAt(First));
  for (size_t P = FLayout->ParagraphAt(First); P < static_cast<size_t>(FLayout->ParagraphCount()); ++P) {
    TLayout::TParagraph& Paragraph = FLayout->Paragraph(P);
    if (Paragraph.Start >= Last) break;
    const QTextLayout& Lines = FLayout->LaidOut(Paragraph, Width);
    for (int I = 0; I < Lines.lineCount(); ++I) {
      const QTextLine Line = Lines.lineAt(I);
      const int32_t LineStart = Paragraph.Start + Line.textStart();
      const int32_t NextLine = I + 1 < Lines.lineCount() ? Paragraph.Start + Lines.lineAt(I + 1).textStart()
                                                         : Paragraph.Start + static_cast<int32_t>(Paragraph.Text.size()) + 1;
      if (NextLine <= First) continue;
      if (Placed && Used + Line.height() > Height) return LineStart;
      Placed = true;
      if (Recorder != nullptr) {
        const QPointF Origin(TwipsToPixels(Rect.Left), TwipsToPixels(Rect.Top) + Used / kLayoutScale);
        FLayout->DrawLine(*Recorder, Paragraph, Line, std::max(LineStart, First) - Paragraph.Start,
                          std::min(NextLine, Last) - Paragraph.Start, Origin);
      }
      Used += Line.height();
      if (NextLine >= Last) return -1;
    }
  }
  return -1;
}

}  // namespace platform
