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
  QStringList folders = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
  for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
    folders << folder + QStringLiteral("/platforms");
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
  for (const QString& folder : folders)
    if (!QDir(folder).entryList({QStringLiteral("*qoffscreen*")}, QDir::Files).isEmpty()) return true;
  return false;
}

bool GuiApplicationReady() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Without the plugin Qt would end the process instead of failing.
    if (QCoreApplication::instance() != nullptr || !OffscreenPlatformInstalled()) return;
    // Qt sets the C library's locale from the environment; the rest of the
    // process keeps the one it had.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    static int argc = 3;
    static char name[] = "docovia", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Qt holds the instance for the rest of the process.
    new QGuiApplication(argc, argv);
    std::setlocale(LC_ALL, locale.c_str());
  });
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

double TwipsToPixels(int32_t Twips) { return Twips * static_cast<double>(ScreenPixelsPerInch) / 1440.0; }

QFont LayoutFont(const TFont& Font) {
  QFont q;
  q.setFamilies({QString::fromStdString(Font.Name)});
  // In whole points, as the text is written out, so that its lines keep
  // their length where it is drawn again.
  q.setPointSizeF(std::max(1, std::abs(Font.Size())));
  q.setBold(Font.Style.Contains(TFontStyle::fsBold));
  q.setItalic(Font.Style.Contains(TFontStyle::fsItalic));
  q.setUnderline(Font.Style.Contains(TFontStyle::fsUnderline));
  q.setStrikeOut(Font.Style.Contains(TFontStyle::fsStrikeOut));
  q.setHintingPreference(QFont::PreferNoHinting);
  return q;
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
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double screenDpi = screen != nullptr ? std::round(screen->logicalDotsPerInchY()) : 100;
  return kTabStopUnits * screenDpi / (ScreenPixelsPerInch * kLayoutScale);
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
  const int dotsPerMetre = static_cast<int>(std::lround(ScreenPixelsPerInch * kLayoutScale / 0.0254));
  FDevice.setDotsPerMeterX(dotsPerMetre);
  FDevice.setDotsPerMeterY(dotsPerMetre);
  FOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  FOption.setTabStopDistance(TabStopDistance());
  FOption.setUseDesignMetrics(true);
  Fill({TRichTextParagraph{}});
}

void TRichEdit::TLayout::Fill(const std::vector<TRichTextParagraph>& Paragraphs) {
  FParagraphs.clear();
  int32_t start = 0;
  TFont font = DefaultRichTextFont();
  for (const TRichTextParagraph& p : Paragraphs) {
    TParagraph paragraph{start, {}, {}, font, LayoutAlignment(p.Alignment), nullptr};
    for (const TRichTextRun& run : p.Runs) {
      const auto length = static_cast<int32_t>(run.Text.size());
      paragraph.Runs.push_back({static_cast<int32_t>(paragraph.Text.size()), length, run.Font});
      paragraph.Text += QString::fromUtf16(run.Text.data(), length);
      font = run.Font;
    }
    if (!paragraph.Runs.empty()) paragraph.MarkFont = paragraph.Runs.front().Font;
    start += static_cast<int32_t>(paragraph.Text.size()) + 1;
    FParagraphs.push_back(std::move(paragraph));
  }
  FForgotten = 0;
}

size_t TRichEdit::TLayout::ParagraphAt(int32_t Position) const {
  const auto after = std::upper_bound(FParagraphs.begin(), FParagraphs.end(), Position,
                                      [](int32_t P, const TParagraph& Paragraph) { return P < Paragraph.Start; });
  return static_cast<size_t>(std::max<ptrdiff_t>(after - FParagraphs.begin() - 1, 0));
}

void TRichEdit::TLayout::ForgetBefore(size_t Index) {
  for (; FForgotten < Index; ++FForgotten) FParagraphs[FForgotten].Lines.reset();
}

const QTextLayout& TRichEdit::TLayout::LaidOut(TParagraph& Paragraph, double Width) {
  if (Paragraph.Lines != nullptr && Paragraph.LinesWidth == Width) return *Paragraph.Lines;
  Paragraph.Lines = std::make_unique<QTextLayout>(Paragraph.Text, LayoutFont(Paragraph.MarkFont), &FDevice);
  QList<QTextLayout::FormatRange> formats;
  for (const TRun& run : Paragraph.Runs) {
    QTextCharFormat format;
    format.setFont(LayoutFont(run.Font), QTextCharFormat::FontPropertiesAll);
    formats.append({run.Start, run.Length, format});
  }
  Paragraph.Lines->setFormats(formats);
  QTextOption option = FOption;
  option.setAlignment(Paragraph.Alignment);
  Paragraph.Lines->setTextOption(option);
  Paragraph.Lines->beginLayout();
  for (QTextLine line = Paragraph.Lines->createLine(); line.isValid(); line = Paragraph.Lines->createLine()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(Width);
  }
  Paragraph.Lines->endLayout();
  Paragraph.LinesWidth = Width;
  return *Paragraph.Lines;
}

void TRichEdit::TLayout::DrawLine(TMetafileRecorder& Recorder, const TParagraph& Paragraph, const QTextLine& Line,
                                  int32_t From, int32_t To, QPointF Origin) const {
  auto run = std::upper_bound(Paragraph.Runs.begin(), Paragraph.Runs.end(), From,
                              [](int32_t P, const TRun& R) { return P < R.Start + R.Length; });
  for (; run != Paragraph.Runs.end() && run->Start < To; ++run) {
    const int32_t start = std::max(From, run->Start);
    const int32_t stop = std::min(To, run->Start + run->Length);
    // Tabs and line breaks are gaps of the layout, not characters of a run.
    int32_t pieceStart = start;
    for (int32_t i = start; i <= stop; ++i) {
      const bool gap = i == stop || IsGap(Paragraph.Text[i]) ||
                       i - pieceStart == static_cast<int32_t>(kMaxRecordedText);
      if (!gap) continue;
      if (i > pieceStart)
        DrawPiece(Recorder, Line, pieceStart, Paragraph.Text.mid(pieceStart, i - pieceStart), run->Font, Origin);
      pieceStart = i < stop && IsGap(Paragraph.Text[i]) ? i + 1 : i;
    }
  }
}

void TRichEdit::TLayout::DrawPiece(TMetafileRecorder& Recorder, const QTextLine& Line, int32_t From,
                                   const QString& Text, const TFont& Font, QPointF Origin) const {
  if (Invisible(Text) && !Font.Style.Contains(TFontStyle::fsUnderline) && !Font.Style.Contains(TFontStyle::fsStrikeOut))
    return;
  // Runs of several sizes share the line's baseline.
  const double above = Line.ascent() - QFontMetricsF(LayoutFont(Font), &FDevice).ascent();
  Recorder.TextOut(Origin.x() + Line.cursorToX(From) / kLayoutScale, Origin.y() + above / kLayoutScale,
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
  std::string bytes;
  Stream.SetPosition(0);
  char buffer[1 << 16];
  for (;;) {
    const int64_t count = Stream.Read(buffer, sizeof buffer);
    if (count <= 0) break;
    if (static_cast<int64_t>(bytes.size()) + count > kMaxRichTextBytes) return false;
    bytes.append(buffer, static_cast<size_t>(count));
  }
  Load(bytes);
  return true;
}

bool TRichEdit::LoadFromFile(const std::u16string& FileName) {
  try {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    return LoadFromStream(file);
  } catch (const EStreamError&) {
    return false;
  }
}

void TRichEdit::Load(const std::string& Bytes) { FLayout->Fill(ReadRichText(Bytes)); }

int32_t TRichEdit::TextLength() const { return FLayout->End() + FLayout->ParagraphCount() - 1; }

int32_t TRichEdit::LineCount() const { return FLayout->ParagraphCount(); }

int32_t TRichEdit::FormatRange(DeviceContext* Device, const TRect& Rect, int32_t First, int32_t Last) {
  const int32_t end = FLayout->End();
  if (Last < 0 || Last > end) Last = end;
  First = std::max(First, 0);
  if (First >= Last) return -1;
  const double width = std::min(TwipsToPixels(Rect.Right - Rect.Left), kMaxLayoutPixels) * kLayoutScale;
  const double height = TwipsToPixels(Rect.Bottom - Rect.Top) * kLayoutScale;
  if (!(width > 0) || !(height > 0)) return First;
  TMetafileRecorder* recorder = Device != nullptr ? Device->Recorder.get() : nullptr;
  double used = 0;  // down the page, in layout units
  bool placed = false;
  FLayout->ForgetBefore(FLayout->ParagraphAt(First));
  for (size_t p = FLayout->ParagraphAt(First); p < static_cast<size_t>(FLayout->ParagraphCount()); ++p) {
    TLayout::TParagraph& paragraph = FLayout->Paragraph(p);
    if (paragraph.Start >= Last) break;
    const QTextLayout& lines = FLayout->LaidOut(paragraph, width);
    for (int i = 0; i < lines.lineCount(); ++i) {
      const QTextLine line = lines.lineAt(i);
      const int32_t lineStart = paragraph.Start + line.textStart();
      const int32_t nextLine = i + 1 < lines.lineCount()
                                   ? paragraph.Start + lines.lineAt(i + 1).textStart()
                                   : paragraph.Start + static_cast<int32_t>(paragraph.Text.size()) + 1;
      if (nextLine <= First) continue;
      if (placed && used + line.height() > height) return lineStart;
      placed = true;
      if (recorder != nullptr) {
        const QPointF origin(TwipsToPixels(Rect.Left), TwipsToPixels(Rect.Top) + used / kLayoutScale);
        FLayout->DrawLine(*recorder, paragraph, line, std::max(lineStart, First) - paragraph.Start,
                          std::min(nextLine, Last) - paragraph.Start, origin);
      }
      used += line.height();
      if (nextLine >= Last) return -1;
    }
  }
  return -1;
}

}  // namespace platform
