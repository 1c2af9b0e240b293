#include "app/convert_task.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "app/convert_failures.h"
#include "app/image_types.h"
#include "app/output_file.h"
#include "pdf/text/text_run_line.h"
#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/file.h"
#include "platform/runtime/file_stream.h"

namespace app {

namespace {

std::u16string LowerAscii(std::u16string Text) {
  for (char16_t& c : Text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return Text;
}

bool Contains(const std::u16string& Text, std::u16string_view Part) { return Text.find(Part) != std::u16string::npos; }

// The output page's side margins, inches: the page set-up an office program
// shows. They move nothing: objects are placed from the page's corner.
constexpr double kSideMargin = 0.1;

// The smallest side of an output page, inches. Office programs keep some
// room between a page's margins, which a page a few points square made by an
// imaging program would not leave.
constexpr double kMinPageSide = 1.0;

// The largest side of an output page, inches: 31,680 twips, the most a word
// processor lets a page be in every format. A longer side read from the file
// is cut to that or refused, the page shown at a size of the word
// processor's choosing with its objects misplaced.
constexpr double kMaxPageSide = 22.0;

// Inches with at most two decimals, whatever the locale.
std::string InchText(double Inches) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, Inches, std::chars_format::fixed, 2);
  std::string result(text, error == std::errc() ? end : text);
  if (result.find('.') != std::string::npos) {
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
  }
  return result;
}

// A picture's rectangle on the page, its top-left corner moved onto the page
// when the picture starts off the page's top or left edge: the writer drops a
// picture whose corner lies off the page, and a page-sized scan placed a hair
// above the page's top would be lost whole.
de::TdeRect PictureRect(const TPDFObjectProp& Object, double Scale) {
  de::TdeRect rect{Object.leftTop.x * Scale, Object.leftTop.y * Scale, Object.rightBottom.x * Scale,
                   Object.rightBottom.y * Scale};
  if (rect.Right > 0.0) rect.Left = std::max(rect.Left, 0.0);
  if (rect.Bottom > 0.0) rect.Top = std::max(rect.Top, 0.0);
  return rect;
}

}  // namespace

void SetupRTFEngine(de::TdeRTFEngine& Engine) {
  Engine.SetFileExtension(u"rtf");
  Engine.SetFileDescription(u"Rich Text Format");
  Engine.SetInputXRes(96);
  Engine.SetInputYRes(96);
  // Every position the task hands over is the PDF page's, from its top-left
  // corner, and the writer anchors its frames, pictures and drawing objects
  // to the page: measured from the band, each would land a side margin right
  // of its place, and a page-wide picture would run off the page's right edge.
  Engine.SetReferencePoint(de::TdeReferencePoint::rpPage);
  platform::TFont& font = Engine.Font();
  font.Name = "Tahoma";
  font.SetHeight(-11);
  font.Charset = platform::DEFAULT_CHARSET;
  Engine.ImageSettings().SetSourceDPI(96);
  Engine.ImageSettings().SetOutputImageFormat(de::TdeOutputImageFormat::ifJPEG);
  Engine.Page().SetBinNumber(0);
  Engine.Preferences().SetGraphicDataInBinary(false);
  Engine.SetDocumentEncodingType(de::TdeRTFEncodingType::etPositionalAccuracy);
}

TConvertToWord::TConvertToWord(de::TdeRTFEngine& RTFEngine, platform::WordProcessor* TextControl,
                               std::u16string SaveFolder, std::u16string WordFileExt, IConvertMonitor* Monitor)
    : FRTFEngine(RTFEngine),
      FTextControl(TextControl),
      FSaveFolder(std::move(SaveFolder)),
      FWordFileExt(std::move(WordFileExt)),
      FMonitor(Monitor) {}

void TConvertToWord::Execute(TPDFDocumentList& Documents, std::stop_token Token, std::stop_token Abort,
                             std::stop_token CancelAgain) {
  FCanceled = false;
  FCancel = Token;
  FAbort = Abort;
  FCancelAgain = CancelAgain;
  const std::string folderProblem = OutputFolderCheck(FSaveFolder);
  for (const std::unique_ptr<TPDFDocument>& document : Documents) {
    // Checked between documents only: a document begun is finished unless
    // the run is aborted.
    if (Token.stop_requested()) {
      FCanceled = true;
      break;
    }
    if (!document) continue;
    FReports.push_back({document->Filename(), {}, {}, {}});
    const size_t report = FReports.size() - 1;
    if (!folderProblem.empty()) {
      Fail(report, folderProblem);
      continue;
    }
    try {
      ConvertDocument(*document, report);
    } catch (const std::exception& e) {
      Fail(report, e.what());
    } catch (...) {
      Fail(report, "unexpected failure");
    }
  }
  HandOverToWordProcessor();
  if (Token.stop_requested()) FCanceled = true;
}

void TConvertToWord::ConvertDocument(TPDFDocument& Document, size_t Report) {
  const std::string inputProblem = InputFileProblem(Document.Filename());
  if (!inputProblem.empty()) return Fail(Report, inputProblem);
  Document.LoadPDFFromFile(Document.Filename(), Document.Password());
  if (!Document.Loaded()) return Fail(Report, LoadFailure(Document.DocumentID(), !Document.Password().empty()));
  TPDFLibrary& library = *Document.PDFLib();
  const int32_t engineDocument = library.SelectedDocument();
  // An abort is answered inside a long page too, not only between pages.
  library.SetStop(FAbort);
  std::string problem = PageRangeProblem(Document.StartPageIndex(), Document.StopPageIndex(),
                                         static_cast<int32_t>(Document.PageCount()));
  // Without a name: whatever ends the run, even a kill, leaves nothing of it.
  platform::TAnonymousFile rtf = problem.empty() ? platform::TAnonymousFile::Temporary(&problem)
                                                 : platform::TAnonymousFile();
  if (!rtf.Valid()) {
    library.RemoveDocument(engineDocument);
    return Fail(Report, problem);
  }
  bool written = false;
  try {
    platform::TFileStream stream(rtf.Path(), platform::fmOpenWrite);
    written = WriteRtf(Document, stream);
  } catch (...) {
    // A writer left holding a begun document would add the next one's pages to it.
    if (FRTFEngine.IsDocumentStarted()) FRTFEngine.DiscardOutputFiles();
    FRTFEngine.SetUserStream(nullptr);
    library.RemoveDocument(engineDocument);
    throw;
  }
  FRTFEngine.SetUserStream(nullptr);
  std::vector<std::string> cuts = library.ContentCutWarnings(engineDocument);
  // The task loaded its own copy of the file; it is not needed any longer.
  library.RemoveDocument(engineDocument);
  if (!written) return Fail(Report, kInterrupted);
  FReports[Report].Warnings = FRTFEngine.Warnings();
  FReports[Report].Warnings.insert(FReports[Report].Warnings.end(), FScaledPages.begin(), FScaledPages.end());
  FReports[Report].Warnings.insert(FReports[Report].Warnings.end(), FUnreadPictures.begin(), FUnreadPictures.end());
  FReports[Report].Warnings.insert(FReports[Report].Warnings.end(), cuts.begin(), cuts.end());
  const std::string rangeCut = PageRangeCut(Document.StartPageIndex(), Document.StopPageIndex(),
                                            static_cast<int32_t>(Document.PageCount()));
  if (!rangeCut.empty()) FReports[Report].Warnings.push_back(rangeCut);
  ConvertRtfToTarget(Document, std::move(rtf), Report);
}

bool TConvertToWord::WriteRtf(TPDFDocument& Document, platform::TStream& Rtf) {
  FUnreadPictures.clear();
  FScaledPages.clear();
  const int32_t first = std::max(1, Document.StartPageIndex());
  const int32_t last = std::min(Document.StopPageIndex(), static_cast<int32_t>(Document.PageCount()));
  SetupEnginePage(Document, first <= last ? first : 1);
  FRTFEngine.Preferences().SetShowSetupDialog(false);
  FRTFEngine.Preferences().SetOpenAfterCreate(false);
  FRTFEngine.ImageSettings().Center = true;
  FRTFEngine.ImageSettings().Stretch = true;
  FRTFEngine.ImageSettings().JPEGQuality = 95;
  // Each picture is drawn once: none is kept as a resource for a later
  // drawing, so the writer frees it as soon as it has made the item's picture.
  FRTFEngine.Preferences().SetUseImagesAsResources(false);
  // A page is written out when the next begins: what is held while a long
  // document converts does not grow with its pages.
  FRTFEngine.Preferences().SetProcessAfterEachPage(true);
  FRTFEngine.Preferences().SetOutputToUserStream(true);
  FRTFEngine.SetUserStream(&Rtf);
  FRTFEngine.BeginDoc();
  for (int32_t page = first; page <= last; ++page) {
    if (FAbort.stop_requested()) {
      FRTFEngine.DiscardOutputFiles();
      return false;
    }
    if (page != first) {
      // Each output page takes its own PDF page's size.
      SetupEnginePage(Document, page);
      FRTFEngine.NewPage();
    }
    TPDFObjectQueue objects = Document.GetPageObjects(page);
    // An abort ends the page's reading early: what came of it is not the page.
    if (FAbort.stop_requested()) {
      FRTFEngine.DiscardOutputFiles();
      return false;
    }
    DrawPageObjects(Document, objects, page);
    // The page's pictures are written: what the engine parsed for them goes.
    Document.PDFLib()->ReleaseDonePages();
    if (FMonitor) FMonitor->PageConverted(Document, page, first, last);
  }
  FRTFEngine.EndDoc();
  return true;
}

void TConvertToWord::SetupEnginePage(TPDFDocument& Document, int32_t PageIndex) {
  const std::unique_ptr<TPDFPage> page = Document.GetPageProperties(PageIndex);
  if (!page) return;
  // Beyond the limit a page comes out cut or of another size, its objects
  // misplaced or lost: made smaller, it keeps them all where they stand.
  const bool tooLarge = page->Width > kMaxPageSide || page->Height > kMaxPageSide;
  const double fit = tooLarge ? kMaxPageSide / std::max(page->Width, page->Height) : 1.0;
  const double width = std::max(page->Width * fit, kMinPageSide);
  const double height = std::max(page->Height * fit, kMinPageSide);
  if (tooLarge)
    FScaledPages.push_back("page " + std::to_string(PageIndex) + ": " + InchText(page->Width) + " x " +
                           InchText(page->Height) + " inches, larger than a document page can be, was scaled down to " +
                           InchText(width) + " x " + InchText(height) + " inches");
  // A page enlarged on both sides shows its objects enlarged with it; one
  // only too narrow or too low keeps them as they are.
  FPageScale = page->Width > 0.0 && page->Height > 0.0 ? std::min(width / page->Width, height / page->Height) : 1.0;
  de::TdePageSettings& settings = FRTFEngine.Page();
  settings.SetPaperSize(de::TdePaperSize::Custom);
  settings.SetWidth(width);
  settings.SetHeight(height);
  settings.SetLeftMargin(kSideMargin);
  settings.SetRightMargin(kSideMargin);
  settings.SetTopMargin(0.0);
  settings.SetBottomMargin(0.0);
  FPageWidth = width;
  FPageHeight = height;
}

void TConvertToWord::DrawPageObjects(TPDFDocument& Document, TPDFObjectQueue& Objects, int32_t PageIndex) {
  while (!Objects.empty()) {
    const std::unique_ptr<TPDFObjectProp> object = std::move(Objects.front());
    Objects.pop_front();
    if (!object) continue;
    switch (object->objSort) {
      case TPDFObjectSort::poText: DrawRun(*object); break;
      case TPDFObjectSort::poImage: DrawPicture(Document, *object, PageIndex); break;
      case TPDFObjectSort::poVectorGraphic: DrawFill(*object); break;
      case TPDFObjectSort::poPageView: DrawPageView(Document, *object, PageIndex); break;
    }
  }
}

void TConvertToWord::DrawRun(const TPDFObjectProp& Object) {
  const std::u16string font = LowerAscii(Object.TextFontName);
  const double s = FPageScale;
  // A run on a filled area gets its box filled in that colour: word
  // processors may give a frame a ground of its own, which would hide the
  // area under it.
  FRTFEngine.SetTextFrameColor(Object.FillColor);
  DrawTextRun(Object.Text, pdf::TextRunColorValue(Object.TextColor, platform::clBlack), Contains(font, u"bold"),
              Contains(font, u"italic"), Object.TextSize * s, Object.leftTop.x * s, Object.leftTop.y * s,
              std::hypot(Object.rightTop.x - Object.leftTop.x, Object.rightTop.y - Object.leftTop.y) * s);
  FRTFEngine.SetTextFrameColor(platform::clNone);
}

void TConvertToWord::DrawFill(const TPDFObjectProp& Object) {
  // In its colour without an outline; the pen and brush go back to what the
  // runs and pictures are drawn with.
  const platform::TPen pen = FRTFEngine.Pen();
  const platform::TBrush brush = FRTFEngine.Brush();
  FRTFEngine.SetPen({Object.FillColor, 0, platform::TPenStyle::psClear});
  FRTFEngine.SetBrush({Object.FillColor, platform::TBrushStyle::bsSolid});
  const double s = FPageScale;
  FRTFEngine.Rectangle(Object.leftTop.x * s, Object.leftTop.y * s, Object.rightBottom.x * s, Object.rightBottom.y * s,
                       true);
  FRTFEngine.SetPen(pen);
  FRTFEngine.SetBrush(brush);
}

void TConvertToWord::DrawTextRun(const std::u16string& Text, platform::TColor Color, bool Bold, bool Italic,
                                 double Size, double X, double Y, double Width) {
  platform::TFont& font = FRTFEngine.Font();
  const double points = std::isfinite(Size) ? std::clamp(std::trunc(Size), 0.0, 1638.0) : 0.0;
  font.SetSize(static_cast<int32_t>(points));
  font.Color = Color;
  font.Style = {};
  if (Bold) font.Style.Include(platform::TFontStyle::fsBold);
  if (Italic) font.Style.Include(platform::TFontStyle::fsItalic);
  FRTFEngine.TextOutFitted(X, Y, Width, Text);
}

void TConvertToWord::DrawPicture(TPDFDocument& Document, const TPDFObjectProp& Object, int32_t PageIndex) {
  // A picture the engine made goes to the writer as its pixels; any other as
  // its file bytes, from memory, as the file they would make would be read back.
  // Each picture is drawn once: taken from the page's list, it goes as soon as
  // the writer has made its own of it, before the next one is drawn.
  std::shared_ptr<const platform::PackedPicture> pixels = Document.TakePageImagePicture(PageIndex, Object.ImageID);
  std::unique_ptr<platform::Graphic> graphic;
  if (pixels != nullptr)
    graphic = LoadGraphicOfPicture(std::move(pixels));
  else
    graphic = LoadGraphicOfBytes(Document.GetPageImageData(PageIndex, Object.ImageID));
  if (graphic == nullptr) {
    // Left out, as the writer would leave a picture it cannot take, and said so.
    FUnreadPictures.push_back("page " + std::to_string(PageIndex) +
                              ": a picture was left out (its data could not be read)");
    return;
  }
  DrawGraphic(PictureRect(Object, FPageScale), *graphic);
}

void TConvertToWord::DrawPageView(TPDFDocument& Document, const TPDFObjectProp& /*Object*/, int32_t PageIndex) {
  // The page is drawn at several times the picture's resolution and shrunk,
  // straight from what it was drawn on, to the very pixels the writer makes
  // the picture of, so that it only encodes them, at its own quality.
  de::TdeRect place;
  const auto fit = [&](int32_t Width, int32_t Height) {
    place = PageViewPlace(Width, Height);
    const de::TdeRect pixels = FRTFEngine.RectToPixels(place);
    return std::pair{std::max(1, static_cast<int32_t>(std::nearbyint(pixels.Right - pixels.Left))),
                     std::max(1, static_cast<int32_t>(std::nearbyint(pixels.Bottom - pixels.Top)))};
  };
  auto picture = std::make_shared<const platform::Bitmap>(Document.GetPagePicture(PageIndex, 3.5, fit));
  if (picture->Empty()) return;
  // Handed on as its pixels: no BMP file made only to be decoded again.
  std::string error;
  platform::Graphic graphic;
  if (graphic.LoadFromBitmap(std::move(picture), error)) DrawGraphic(place, graphic);
}

de::TdeRect TConvertToWord::PageViewPlace(int32_t Width, int32_t Height) const {
  // The picture fills the page's width from its corner, whatever the
  // rendering's resolution, and keeps the rendering's proportions so that
  // nothing on it is squeezed. Those are the output page's own (both are the
  // page as a viewer shows it) but for a page widened to the smallest side,
  // whose picture is made smaller until it fits the page's height too.
  double width = FPageWidth;
  double height = Width > 0 ? width * Height / Width : 0.0;
  if (height > FPageHeight && height > 0.0) {
    width *= FPageHeight / height;
    height = FPageHeight;
  }
  return de::TdeRect{0.0, 0.0, width, height};
}

void TConvertToWord::DrawGraphic(const de::TdeRect& Rect, const platform::Graphic& Graphic) {
  // A picture the writer cannot take is left out; the rest of the document still comes.
  try {
    FRTFEngine.DrawImage(Rect, Graphic);
  } catch (const de::EUnsupportedGraphics&) {
  }
}

int32_t TConvertToWord::SaveFormat() const {
  const std::u16string ext = LowerAscii(FWordFileExt);
  if (ext == u".doc") return platform::wpFormatDOC;
  if (ext == u".docx") return platform::wpFormatDOCX;
  return platform::wpFormatRTF;
}

void TConvertToWord::ConvertRtfToTarget(const TPDFDocument& Document, platform::TAnonymousFile Rtf, size_t Report) {
  const int32_t format = SaveFormat();
  if (format != platform::wpFormatRTF) {
    FPending.push_back({Report, std::move(Rtf), &Document});
    return;
  }
  PlaceOutput(Document, Rtf.Path(), Report);
  Finish(Report);
}

void TConvertToWord::PlaceOutput(const TPDFDocument& Document, const std::u16string& Source, size_t Report) {
  TOutputFile output(GetTargetFileName(Document));
  std::string error;
  if (output.Commit(Source, error))
    FReports[Report].TargetFileName = output.ReservedName();
  else
    FReports[Report].Error = error;
}

void TConvertToWord::HandOverToWordProcessor() {
  if (FPending.empty()) return;
  std::vector<std::u16string> sources;
  for (const TPending& p : FPending) sources.push_back(p.Rtf.Path());
  // A cancel that came before the hand-over has been answered: the documents
  // whose RTF is complete are still made. One that comes during it stops the
  // office program, which may otherwise go on for minutes.
  std::stop_source stop;
  auto stopOffice = [&stop] { stop.request_stop(); };
  using TStopOffice = std::stop_callback<decltype(stopOffice)>;
  const TStopOffice onAbort(FAbort, stopOffice);
  const TStopOffice onCancelAgain(FCancelAgain, stopOffice);
  std::optional<TStopOffice> onCancel;
  if (!FCancel.stop_requested()) onCancel.emplace(FCancel, stopOffice);
  std::string error;
  std::vector<std::u16string> written(sources.size());
  std::vector<std::string> warnings(sources.size());
  // Our own writer's documents are made without a name too; the office
  // program's go into a folder of its own.
  std::vector<platform::TAnonymousFile> docx;
  std::vector<std::u16string> docxFiles;
  if (SaveFormat() == platform::wpFormatDOCX) {
    for (size_t i = 0; i < sources.size() && error.empty(); ++i) {
      docx.push_back(platform::TAnonymousFile::Temporary(&error));
      docxFiles.push_back(docx.back().Path());
    }
  }
  if (!FTextControl) {
    error = "no word processor to write Word documents";
  } else if (error.empty()) {
    if (FMonitor) FMonitor->OfficeStepStarted(sources.size(), SaveFormat());
    written = FTextControl->ConvertFiles(sources, SaveFormat(), u"", error, stop.get_token(), &warnings, docxFiles);
  }
  if (stop.stop_requested()) FCanceled = true;
  for (size_t i = 0; i < FPending.size(); ++i) {
    TConvertReport& report = FReports[FPending[i].Report];
    if (!warnings[i].empty()) report.Warnings.push_back(warnings[i]);
    if (FAbort.stop_requested() || (stop.stop_requested() && written[i].empty())) {
      report.Error = kInterrupted;
    } else if (written[i].empty()) {
      report.Error = error.empty() ? "the word processor wrote no document" : error;
    } else {
      PlaceOutput(*FPending[i].Document, written[i], FPending[i].Report);
      if (FMonitor && report.Converted()) FMonitor->OfficeOutputPlaced(report, i + 1, FPending.size());
    }
    Finish(FPending[i].Report);
  }
  FPending.clear();
  if (FTextControl) FTextControl->ReleaseOutputs();
}

void TConvertToWord::Fail(size_t Report, const std::string& Error) {
  FReports[Report].Error = Error;
  Finish(Report);
}

void TConvertToWord::Finish(size_t Report) {
  if (FMonitor) FMonitor->DocumentFinished(FReports[Report]);
}

std::u16string TConvertToWord::GetTargetFileName(const TPDFDocument& Document) const {
  return OutputFileName(FSaveFolder, Document.Filename(), FWordFileExt);
}

bool TConvertOutcome::AnyConverted() const {
  return std::any_of(Reports.begin(), Reports.end(), [](const TConvertReport& Report) { return Report.Converted(); });
}

void ConvertToWordTask(const TConvertJob& Job, platform::TTask& Task, IConvertMonitor* Monitor,
                       TConvertOutcome& Outcome, std::stop_token CancelAgain) {
  if (Job.Documents == nullptr || Job.RTFEngine == nullptr) return;
  TConvertToWord convert(*Job.RTFEngine, Job.TextControl, Job.SaveFolder, Job.WordFileExt, Monitor);
  convert.Execute(*Job.Documents, Task.CancellationToken(), Task.AbortToken(), CancelAgain);
  Outcome.Canceled = convert.Canceled() || Task.AbortToken().stop_requested();
  Outcome.Reports = convert.Reports();
}

}  // namespace app
