/*
 * Lays rich text out with a Qt text document at the screen's resolution and records it line by
 * line as text output of a metafile. Loaded bytes are parsed into paragraphs of runs, which
 * replace the document's content; each call for a page then sets the layout width, walks the lines
 * from a given character position and reports where the next page begins. Create comes first, as
 * the layout needs a Qt GUI application in the process and there is no object without one. The
 * same one-pixel image supplies the font metrics for both layout and recording, so that baselines
 * agree.
 */
#include "platform/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/device_context.h"
#include "platform/file_stream.h"
#include "platform/fonts.h"
#include "platform/metafile_recorder.h"
#include "platform/rtf_reader.h"

namespace platform {

namespace {

// Larger sources are refused rather than read: rich text of this size is
// made of pictures, which the control leaves out anyway.
constexpr int64_t kMaxRichTextBytes = int64_t{64} << 20;

// The default tab stops of RTF: every half inch.
constexpr double kTabStopPixels = ScreenPixelsPerInch / 2.0;

// Searches by file name only, without loading anything. Entries of QT_QPA_PLATFORM_PLUGIN_PATH are
// taken as they stand, while those of QT_PLUGIN_PATH and Qt's own plugin folder hold the platform
// plugins in a "platforms" subfolder.
bool OffscreenPlatformInstalled() {
  QStringList Folders = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
  for (const QString& Folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
    Folders << Folder + QStringLiteral("/platforms");
  Folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
  for (const QString& Folder : Folders)
    if (!QDir(Folder).entryList({QStringLiteral("*qoffscreen*")}, QDir::Files).isEmpty()) return true;
  return false;
}

// The attempt to make an application happens once per process, so a failed one is not repeated. An
// application the host made earlier is used as it is; the cast at the end gives false when that
// one is a plain QCoreApplication, which cannot serve fonts.
bool GuiApplicationReady() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    // Without the plugin Qt would end the process instead of failing.
    if (QCoreApplication::instance() != nullptr || !OffscreenPlatformInstalled()) return;
    // Qt sets the C library's locale from the environment; the rest of the
    // process keeps the one it had.
    const std::string Locale = std::setlocale(LC_ALL, nullptr);
    // QGuiApplication keeps references to the count and the arguments for as long as it lives, so
    // these must be static.
    static int Argc = 3;
    static char Name[] = "docovia", Option[] = "-platform", Platform[] = "offscreen";
    static char* Argv[] = {Name, Option, Platform, nullptr};
    // Qt holds the instance for the rest of the process.
    new QGuiApplication(Argc, Argv);
    // Restores from a copy, because the text setlocale returned may be overwritten by the call Qt
    // makes in between.
    std::setlocale(LC_ALL, Locale.c_str());
  });
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

double TwipsToPixels(int32_t Twips) { return Twips * static_cast<double>(ScreenPixelsPerInch) / 1440.0; }

QTextCharFormat CharacterFormat(const TFont& Font) {
  QFont Q;
  Q.setFamilies({QString::fromStdString(Font.Name)});
  // The sign of the height is dropped, and zero becomes 1 because Qt refuses pixel sizes below
  // that.
  Q.setPixelSize(std::max(1, std::abs(Font.Height())));
  Q.setBold(Font.Style.Contains(TFontStyle::fsBold));
  Q.setItalic(Font.Style.Contains(TFontStyle::fsItalic));
  Q.setUnderline(Font.Style.Contains(TFontStyle::fsUnderline));
  Q.setStrikeOut(Font.Style.Contains(TFontStyle::fsStrikeOut));
  Q.setHintingPreference(QFont::PreferNoHinting);
  QTextCharFormat Format;
  Format.setFont(Q, QTextCharFormat::FontPropertiesAll);
  // Red is in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
  Format.setForeground(QColor(Font.Color & 0xFF, (Font.Color >> 8) & 0xFF, (Font.Color >> 16) & 0xFF));
  return Format;
}

// The font a stretch of text is recorded in: the one it was laid out in.
TFont RecordedFont(const QTextCharFormat& Format) {
  TFont Font;
  const QStringList Families = Format.fontFamilies().toStringList();
  Font.Name = Families.isEmpty() ? DefaultRichTextFont().Name : Families.front().toStdString();
  // Negative by the Windows convention, where a height below zero gives the size of the characters
  // and not of the whole line cell.
  Font.SetHeight(-Format.font().pixelSize());
  if (Format.font().bold()) Font.Style.Include(TFontStyle::fsBold);
  if (Format.fontItalic()) Font.Style.Include(TFontStyle::fsItalic);
  if (Format.fontUnderline()) Font.Style.Include(TFontStyle::fsUnderline);
  if (Format.fontStrikeOut()) Font.Style.Include(TFontStyle::fsStrikeOut);
  const QColor Color = Format.foreground().color();
  Font.Color = RGB(static_cast<uint8_t>(Color.red()), static_cast<uint8_t>(Color.green()),
                   static_cast<uint8_t>(Color.blue()));
  return Font;
}

Qt::Alignment BlockAlignment(TRichTextAlignment Alignment) {
  switch (Alignment) {
    case TRichTextAlignment::taCenter: return Qt::AlignHCenter;
    case TRichTextAlignment::taRight: return Qt::AlignRight;
    case TRichTextAlignment::taJustify: return Qt::AlignJustify;
    case TRichTextAlignment::taLeft: break;
  }
  return Qt::AlignLeft;
}

// True for an empty text as well.
bool Invisible(const QString& Text) {
  return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.isSpace(); });
}

}  // namespace

// The text and its layout at the screen's resolution.
struct TRichEdit::TLayout {
  TLayout();
  void Fill(const std::vector<TRichTextParagraph>& Paragraphs);
  // Characters in positions: the final paragraph mark is not one of them.
  int32_t End() const { return Document.characterCount() - 1; }
  void SetWidth(double Width);
  // Records the characters From to To (exclusive) of Line, moving Fragment
  // along the block's fragments; Offset is where the layout's origin lands.
  void DrawLine(TMetafileRecorder& Recorder, const QTextBlock& Block, const QTextLine& Line, int32_t From, int32_t To,
                QTextBlock::iterator& Fragment, QPointF Offset) const;
  void DrawPiece(TMetafileRecorder& Recorder, const QTextBlock& Block, const QTextLine& Line, int32_t From,
                 const QString& Text, const QTextCharFormat& Format, QPointF Offset) const;

  // A device of the screen's resolution, for fonts sized in points.
  QImage Device;
  // Declared after Device so that it is destroyed first: its layout holds a pointer to that image.
  QTextDocument Document;
};

TRichEdit::TLayout::TLayout() : Device(1, 1, QImage::Format_ARGB32) {
  // QImage takes its resolution per metre: 96 pixels per inch, for example, would give 96 /
  // 0.0254, rounded to 3780.
  const int DotsPerMetre = static_cast<int>(std::lround(ScreenPixelsPerInch / 0.0254));
  Device.setDotsPerMeterX(DotsPerMetre);
  Device.setDotsPerMeterY(DotsPerMetre);
  Document.setUndoRedoEnabled(false);
  // Qt's default margin would shift the text and narrow its lines.
  Document.setDocumentMargin(0);
  Document.setUseDesignMetrics(true);
  Document.documentLayout()->setPaintDevice(&Device);
  Document.setDefaultFont(CharacterFormat(DefaultRichTextFont()).font());
  QTextOption Option = Document.defaultTextOption();
  // A word wider than the line is broken inside rather than left to run past the edge.
  Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Option.setTabStopDistance(kTabStopPixels);
  Document.setDefaultTextOption(Option);
}

void TRichEdit::TLayout::Fill(const std::vector<TRichTextParagraph>& Paragraphs) {
  Document.clear();
  QTextCursor Cursor(&Document);
  // One edit block around all insertions, so that the layout is told of a single change.
  Cursor.beginEditBlock();
  for (size_t I = 0; I < Paragraphs.size(); ++I) {
    QTextBlockFormat Block;
    Block.setAlignment(BlockAlignment(Paragraphs[I].Alignment));
    // A cleared document still has one empty block. The first paragraph takes it over; inserting a
    // block here would leave an empty line on top.
    if (I == 0) {
      Cursor.setBlockFormat(Block);
    } else {
      Cursor.insertBlock(Block);
    }
    for (const TRichTextRun& Run : Paragraphs[I].Runs)
      Cursor.insertText(QString::fromUtf16(Run.Text.data(), static_cast<qsizetype>(Run.Text.size())),
                        CharacterFormat(Run.Font));
  }
  Cursor.endEditBlock();
}

void TRichEdit::TLayout::SetWidth(double Width) {
  // Setting the width lays the text out again, so pages of equal width share one layout.
  if (Document.textWidth() != Width) Document.setTextWidth(Width);
  // Lays the whole text out now; a layout left unfinished places lines later.
  Document.size();
}

void TRichEdit::TLayout::DrawLine(TMetafileRecorder& Recorder, const QTextBlock& Block, const QTextLine& Line,
                                  int32_t From, int32_t To, QTextBlock::iterator& Fragment, QPointF Offset) const {
  for (; !Fragment.atEnd(); ++Fragment) {
    const QTextFragment Piece = Fragment.fragment();
    // The part of the fragment inside the line. With a fragment at 10 of length 20 and a line from
    // 15 to 25, Start is 15 and Stop 25; the fragment ends at 30, past To, so it stays current for
    // the next line.
    const int32_t Start = std::max(From, Piece.position());
    const int32_t Stop = std::min(To, Piece.position() + Piece.length());
    if (Start < Stop) {
      const QString Text = Piece.text().mid(Start - Piece.position(), Stop - Start);
      // Tabs and line breaks are gaps of the layout, not characters of a run.
      int32_t PartStart = 0;
      // Runs one past the last character so that the final part is drawn too. "ab", a tab and "cd"
      // give parts at 0 and 3, the second placed by the layout at its tab stop.
      for (int32_t I = 0; I <= Text.size(); ++I) {
        const bool Gap = I == Text.size() || Text[I] == u'\t' || Text[I] == QChar::LineSeparator ||
                         I - PartStart == static_cast<int32_t>(kMaxRecordedText);
        if (!Gap) continue;
        if (I > PartStart)
          DrawPiece(Recorder, Block, Line, Start + PartStart, Text.mid(PartStart, I - PartStart), Piece.charFormat(),
                    Offset);
        // A tab or line break is skipped, but a part cut for its length goes on with the very
        // character at I.
        PartStart = I < Text.size() && (Text[I] == u'\t' || Text[I] == QChar::LineSeparator) ? I + 1 : I;
      }
    }
    // The next line goes on in this fragment.
    if (Piece.position() + Piece.length() > To) return;
  }
}

void TRichEdit::TLayout::DrawPiece(TMetafileRecorder& Recorder, const QTextBlock& Block, const QTextLine& Line,
                                   int32_t From, const QString& Text, const QTextCharFormat& Format,
                                   QPointF Offset) const {
  // Blank text leaves no mark unless a line is drawn under or through it.
  if (Invisible(Text) && !Format.fontUnderline() && !Format.fontStrikeOut()) return;
  const QPointF Origin = Block.layout()->position() + Offset;
  const QFontMetricsF Metrics(Format.font(), &Device);
  const double X = Origin.x() + Line.cursorToX(From - Block.position());
  // Runs of several sizes share the line's baseline.
  const double Y = Origin.y() + Line.y() + Line.ascent() - Metrics.ascent();
  Recorder.TextOut(X, Y, std::u16string(reinterpret_cast<const char16_t*>(Text.utf16()), Text.size()),
                   RecordedFont(Format));
}

TRichEdit::TRichEdit(std::unique_ptr<TLayout> Layout) : FLayout(std::move(Layout)) {}

// Defined here, where TLayout is complete, as the unique_ptr must be able to delete it.
TRichEdit::~TRichEdit() = default;

std::unique_ptr<TRichEdit> TRichEdit::Create() {
  if (!GuiApplicationReady()) return nullptr;
  return std::unique_ptr<TRichEdit>(new TRichEdit(std::make_unique<TLayout>()));
}

// Reads from the start whatever the stream's position. The size is checked before anything is
// loaded, so a refused source leaves the earlier text in place.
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

// False both for a stream error and for a source over the size limit; the earlier text then stays.
bool TRichEdit::LoadFromFile(const std::u16string& FileName) {
  try {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    return LoadFromStream(File);
  } catch (const EStreamError&) {
    return false;
  }
}

void TRichEdit::Load(const std::string& Bytes) { FLayout->Fill(ReadRichText(Bytes)); }

// Counts each paragraph break as two characters, where the document has one: paragraphs "ab" and
// "cd" give End 5 and a length of 6. FormatRange's positions count the break once.
int32_t TRichEdit::TextLength() const { return FLayout->End() + FLayout->Document.blockCount() - 1; }

// Counts paragraphs, not wrapped lines; an empty document has one.
int32_t TRichEdit::LineCount() const { return FLayout->Document.blockCount(); }

// Lays characters First to Last (exclusive) into Rect, given in twips. Returns the position of the
// first line that did not fit, to be passed as First for the next page, or -1 when the range is
// done. Without a device or its recorder it only measures. A negative Last means the end of the
// text.
int32_t TRichEdit::FormatRange(DeviceContext* Device, const TRect& Rect, int32_t First, int32_t Last) {
  const int32_t End = FLayout->End();
  if (Last < 0 || Last > End) Last = End;
  First = std::max(First, 0);
  if (First >= Last) return -1;
  const double Width = TwipsToPixels(Rect.Right - Rect.Left);
  const double Height = TwipsToPixels(Rect.Bottom - Rect.Top);
  // A rectangle without area takes no line, so First comes back unchanged.
  if (!(Width > 0) || !(Height > 0)) return First;
  FLayout->SetWidth(Width);
  TMetafileRecorder* Recorder = Device != nullptr ? Device->Recorder.get() : nullptr;
  // NAN until a line is taken. The first line is accepted whatever its height, so even one taller
  // than the page moves the text forward.
  double PageTop = NAN;
  for (QTextBlock Block = FLayout->Document.findBlock(First); Block.isValid() && Block.position() < Last;
       Block = Block.next()) {
    const QTextLayout* Layout = Block.layout();
    QTextBlock::iterator Fragment = Block.begin();
    for (int I = 0; I < Layout->lineCount(); ++I) {
      const QTextLine Line = Layout->lineAt(I);
      const int32_t LineStart = Block.position() + Line.textStart();
      // The last line of a block runs through its paragraph mark, which Block.length() includes.
      const int32_t NextLine = I + 1 < Layout->lineCount() ? Block.position() + Layout->lineAt(I + 1).textStart()
                                                           : Block.position() + Block.length();
      if (NextLine <= First) continue;
      const double Top = Layout->position().y() + Line.y();
      if (std::isnan(PageTop)) {
        PageTop = Top;
      } else if (Top + Line.height() - PageTop > Height) {
        // With Height 100 and PageTop 40, a line at 120 of height 18 ends at 98 and fits; the
        // next, at 138, would end at 116 and starts the next page.
        return LineStart;
      }
      // Takes PageTop off, so the page's first line lands on the rectangle's top edge.
      const QPointF Offset(TwipsToPixels(Rect.Left), TwipsToPixels(Rect.Top) - PageTop);
      if (Recorder != nullptr)
        FLayout->DrawLine(*Recorder, Block, Line, std::max(LineStart, First), std::min(NextLine, Last), Fragment,
                          Offset);
      if (NextLine >= Last) return -1;
    }
  }
  return -1;
}

}  // namespace platform
