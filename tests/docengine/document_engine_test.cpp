/*
 * Runs the document engine with an output format that records its encoder calls, and checks page
 * geometry, unit conversion, the life of a document and saved states. RecordingEngine overrides
 * the start and end hooks; BeginDoc, NewPage and EndDoc lead to them, and the tests compare the
 * recorded list with the expected order. The list grows from one document to the next, so a test
 * that looks at a later document alone clears it first. Unless a test changes the input
 * resolution, expected pixel values are inches times 96.
 */
#include "docengine/document_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docengine/items.h"
#include "platform/runtime/file.h"

namespace de {
namespace {

constexpr double kTolerance = 1e-9;

// An output format that lists the encoder calls it receives and writes one
// output file named after the engine's file name.
class RecordingEngine : public TdeCustomDocumentEngine {
 public:
  // With the setup dialog and opening afterwards off, a test runs through BeginDoc and EndDoc with
  // no one to answer; tests about either turn it on themselves.
  RecordingEngine() {
    SetFileExtension(u"rtf");
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
  }

  std::vector<std::string> Calls;
  bool FailAtEndPage = false;

  void StartDocument() override {
    Calls.push_back("StartDocument");
    if (FileName().empty()) return;
    const std::u16string name = FileName() + u"." + FileExtension();
    FOutput = CreateOutputFile(name);
    // Reached only when the file could be created, so a name in the list stands for a file that
    // this document made.
    EngineFileNames().push_back(name);
  }
  void EndDocument() override {
    Calls.push_back("EndDocument");
    FOutput.reset();
  }
  void StartPage() override { Calls.push_back("StartPage " + std::to_string(CurrentPage())); }
  void EndPage() override {
    // Thrown before the call is noted, so a failed page leaves no EndPage in Calls.
    if (FailAtEndPage) throw std::runtime_error("encoder failure");
    Calls.push_back("EndPage " + std::to_string(CurrentPage()));
  }

 private:
  std::unique_ptr<platform::TStream> FOutput;
};

// The process number keeps test programs that run at the same time from sharing a file.
std::u16string TempName(const std::string& Name) {
  return platform::TempPath() + platform::Utf8ToUtf16("docovia_engine_" + std::to_string(::getpid()) + "_" + Name);
}

void ExpectRect(const TdeRect& Actual, const TdeRect& Expected) {
  EXPECT_NEAR(Actual.Left, Expected.Left, kTolerance);
  EXPECT_NEAR(Actual.Top, Expected.Top, kTolerance);
  EXPECT_NEAR(Actual.Right, Expected.Right, kTolerance);
  EXPECT_NEAR(Actual.Bottom, Expected.Bottom, kTolerance);
}

// A4 is 8.2677 by 11.6929 inches here: times 96 that gives 793.6992 by 1122.5184 pixels, and a
// margin of 0.1 inch takes 9.6 off each side, so the right edge is 784.0992.
TEST(BandRectangle, A4WithSideMarginsInInches) {
  RecordingEngine engine;
  engine.Page().SetLeftMargin(0.1);
  engine.Page().SetRightMargin(0.1);
  engine.BeginDoc();
  ASSERT_NE(engine.GetPageItem(0), nullptr);
  EXPECT_NEAR(engine.GetPageItem(0)->Settings().Width(), 793.6992, kTolerance);
  ExpectRect(engine.BandRect(), deRect(9.6, 0.0, 784.0992, 1122.5184));
  // A text at (1, 2) inches lands at (105.6, 192) pixels.
  EXPECT_NEAR(engine.ToPixelsX(1.0) + engine.BandRect().Left, 105.6, kTolerance);
  EXPECT_NEAR(engine.ToPixelsY(2.0) + engine.BandRect().Top, 192.0, kTolerance);
  // 8.2 inches are 787.2 pixels and the band starts at 9.6, which makes 796.8, past the right
  // edge; 11.7 inches are 1123.2, just below the bottom edge.
  EXPECT_FALSE(engine.IsInsideBand(engine.ToPixelsX(8.2) + engine.BandRect().Left, 10.0));
  EXPECT_FALSE(engine.IsInsideBand(20.0, engine.ToPixelsY(11.7)));
  // Left and top edges are inside, right and bottom edges outside.
  EXPECT_TRUE(engine.IsInsideBand(engine.BandRect().Left, 0.0));
  EXPECT_FALSE(engine.IsInsideBand(784.0992, 10.0));
  EXPECT_FALSE(engine.IsInsideBand(20.0, 1122.5184));
  engine.EndDoc();
}

// 612 by 792 points are 8.5 by 11 inches, or 816 by 1056 pixels; the 0.1 inch margins leave 9.6 to
// 806.4.
TEST(BandRectangle, CustomPageOfAPdfPageSize) {
  RecordingEngine engine;
  engine.Page().SetWidth(612.0 / 72.0);  // ignored: the paper is still A4
  EXPECT_NEAR(engine.Page().Width(), 8.2677, kTolerance);
  // Custom has to be chosen before the size is set, so the width is given again below.
  engine.Page().SetPaperSize(TdePaperSize::Custom);
  engine.Page().SetWidth(612.0 / 72.0);
  engine.Page().SetHeight(792.0 / 72.0);
  engine.Page().SetLeftMargin(0.1);
  engine.Page().SetRightMargin(0.1);
  engine.Page().SetTopMargin(0.0);
  engine.Page().SetBottomMargin(0.0);
  engine.BeginDoc();
  ExpectRect(engine.BandRect(), deRect(9.6, 0.0, 806.4, 1056.0));
  // Margins changed during a page apply from the next page on.
  engine.Page().SetTopMargin(1.0);
  // Choosing a band again does not bring in the new margin either; the page started with 0 and
  // keeps it.
  engine.SetBandType(TdeBandType::btContent);
  EXPECT_NEAR(engine.BandRect().Top, 0.0, kTolerance);
  engine.NewPage();
  EXPECT_NEAR(engine.BandRect().Top, 96.0, kTolerance);
  engine.EndDoc();
}

// In pixels the margins are 96 left, 48 right, 24 top and 48 bottom, the header is 48 high and the
// footer 96. The content band thus runs from 24 + 48 = 72 down to h - (48 + 96) = h - 144.
TEST(BandRectangle, ReferencePointsBandsAndInputResolution) {
  RecordingEngine engine;
  engine.Page().SetLeftMargin(1.0);
  engine.Page().SetRightMargin(0.5);
  engine.Page().SetTopMargin(0.25);
  engine.Page().SetBottomMargin(0.5);
  engine.Page().SetHeaderHeight(0.5);
  engine.Page().SetFooterHeight(1.0);
  engine.SetReferencePoint(TdeReferencePoint::rpPage);  // no document: stored only
  ExpectRect(engine.BandRect(), TdeRect{});
  engine.BeginDoc();
  const double w = 793.6992;
  const double h = 1122.5184;
  ExpectRect(engine.BandRect(), deRect(0, 0, w, h));
  engine.BeginHeader();
  ExpectRect(engine.BandRect(), deRect(0, 0, w, h));
  engine.EndHeader();
  engine.SetReferencePoint(TdeReferencePoint::rpMargin);
  ExpectRect(engine.BandRect(), deRect(96, 24, w - 48, h - 48));
  // Measured from the band, header, footer and content each have a rectangle of their own: the
  // header fills 24 to 72, the footer the 96 pixels above the bottom margin.
  engine.SetReferencePoint(TdeReferencePoint::rpBand);
  ExpectRect(engine.BandRect(), deRect(96, 72, w - 48, h - 144));
  engine.BeginHeader();
  ExpectRect(engine.BandRect(), deRect(96, 24, w - 48, 72));
  engine.EndHeader();
  engine.BeginFooter();
  ExpectRect(engine.BandRect(), deRect(96, h - 144, w - 48, h - 48));
  engine.EndFooter();
  // A stamp may cover the header and footer areas too, so only the margins bound it.
  engine.BeginStamp();
  ExpectRect(engine.BandRect(), deRect(96, 24, w - 48, h - 48));
  engine.EndStamp();
  EXPECT_EQ(engine.BandType(), TdeBandType::btContent);
  // One inch of margin now counts as 192 across, not 96; the reference point is set again before
  // the band is read.
  engine.SetInputXRes(192);
  engine.SetReferencePoint(TdeReferencePoint::rpBand);
  EXPECT_NEAR(engine.BandRect().Left, 192.0, kTolerance);
  engine.EndDoc();
}

// Only X is set to 72 to the inch, so 72 pixels across are one inch, or 96 output pixels, while 72
// down stay 72. Points and millimetres have a fixed size and do not follow that setting.
TEST(Units, PixelsAtTheInputResolution) {
  TdeCustomDocumentEngine engine;
  engine.SetMeasurementUnit(TdeUnitType::muPixels);
  engine.SetInputXRes(72);
  EXPECT_NEAR(engine.ToPixelsX(72.0), 96.0, kTolerance);
  EXPECT_NEAR(engine.ToPixelsY(72.0), 72.0, kTolerance);
  engine.SetMeasurementUnit(TdeUnitType::muPoints);
  EXPECT_NEAR(engine.ToPixelsX(72.0), 96.0, kTolerance);
  engine.SetMeasurementUnit(TdeUnitType::muMM);
  // The factor is 3.77952 pixels to the millimetre, a little under 96 / 25.4, so one inch comes
  // out as 95.999808 and not 96.
  EXPECT_NEAR(engine.ToPixelsX(25.4), 95.999808, 1e-6);
  const TdeRect r = engine.RectToPixels(deRect(0, 10, 20, 30));
  EXPECT_NEAR(r.Right, 20 * 3.77952, kTolerance);
}

TEST(Lifecycle, DocumentsPagesAndEncoderCalls) {
  RecordingEngine engine;
  EXPECT_EQ(engine.EngineStatus(), TdeEngineStatus::esNone);
  engine.NewPage();  // no document: nothing
  engine.EndDoc();
  EXPECT_TRUE(engine.Calls.empty());
  engine.BeginDoc();
  engine.BeginDoc();  // already started: nothing
  EXPECT_EQ(engine.CurrentPage(), 1);
  EXPECT_EQ(engine.PageCount(), 1);
  EXPECT_EQ(engine.EngineStatus(), TdeEngineStatus::esStarted);
  engine.NewPage();
  engine.NewPage();
  EXPECT_EQ(engine.PageCount(), 3);
  engine.EndDoc();
  EXPECT_EQ(engine.EngineStatus(), TdeEngineStatus::esFinished);
  EXPECT_FALSE(engine.IsDocumentStarted());
  EXPECT_EQ(engine.PageCount(), 0);
  const std::vector<std::string> expected = {"StartDocument", "StartPage 1", "EndPage 1", "StartPage 2",
                                             "EndPage 2",     "StartPage 3", "EndPage 3", "EndDocument"};
  EXPECT_EQ(engine.Calls, expected);
  engine.Calls.clear();
  engine.BeginDoc();  // the engine runs any number of documents
  EXPECT_EQ(engine.CurrentPage(), 1);
  engine.EndDoc();
  EXPECT_EQ(engine.Calls.size(), 4u);
}

// One engine runs document after document: each starts without the bands,
// saved states, image resources and item lists of the one before.
TEST(Lifecycle, ADocumentStartsWithoutWhatTheLastOneRecorded) {
  struct TextEngine : RecordingEngine {
    void EncodeText(TdeTextItem&) override { Calls.push_back("text"); }
  };
  TextEngine engine;
  platform::TMemoryStream stream;
  engine.BeginDoc();
  engine.BeginWaterMark();
  engine.TextOut(0.5, 0.5, u"W");
  engine.EndWaterMark();
  EXPECT_EQ(engine.SaveEngineState(), 1);
  EXPECT_EQ(engine.AddStreamResource(stream), 0);
  engine.EndDoc();
  EXPECT_EQ(engine.Calls,
            (std::vector<std::string>{"StartDocument", "StartPage 1", "text", "EndPage 1", "EndDocument"}));
  EXPECT_EQ(engine.AddItem(std::make_unique<TdeTextItem>()), -1);  // no list between documents

  engine.Calls.clear();
  engine.BeginDoc();
  EXPECT_EQ(engine.ImageResourceCount(), 0);
  EXPECT_EQ(engine.AddStreamResource(stream), 0);
  EXPECT_THROW(engine.RestoreEngineState(1), EInvalidEngineState);
  engine.EndDoc();
  EXPECT_EQ(engine.Calls, (std::vector<std::string>{"StartDocument", "StartPage 1", "EndPage 1", "EndDocument"}));
}

TEST(Lifecycle, ProcessAfterEachPageRendersAPageWhenTheNextBegins) {
  RecordingEngine engine;
  engine.Preferences().SetProcessAfterEachPage(true);
  IdeDocumentEngine& document = engine;  // driven through the interface
  document.BeginDoc();
  // The start of the second page is what sends the first to the encoder; its item is then gone,
  // and asking for page 1 leaves the current page at 2.
  document.NewPage();
  EXPECT_EQ(engine.Calls, (std::vector<std::string>{"StartDocument", "StartPage 1", "EndPage 1"}));
  EXPECT_EQ(engine.GetPageItem(0), nullptr);
  document.SetWorkingPage(1);  // not available page by page
  EXPECT_EQ(engine.CurrentPage(), 2);
  document.EndDoc();
  EXPECT_EQ(engine.Calls.back(), "EndDocument");
  EXPECT_EQ(engine.Calls.size(), 6u);
}

TEST(Lifecycle, SetupDialogDecidesWhetherTheDocumentStarts) {
  // The dialog is declared before the engine that points to it, so it outlives the engine;
  // changing Result lets one dialog first refuse and then allow the start.
  struct Dialog : TdeBaseDlg {
    TModalResult Result = TModalResult::mrCancel;
    TModalResult Execute(TdeCustomDocumentEngine&) override { return Result; }
  } dialog;
  RecordingEngine engine;
  engine.Preferences().SetShowSetupDialog(true);
  engine.SetSetupDialog(&dialog);
  engine.BeginDoc();
  EXPECT_EQ(engine.EngineStatus(), TdeEngineStatus::esCancelled);
  EXPECT_FALSE(engine.IsDocumentStarted());
  dialog.Result = TModalResult::mrOk;
  engine.BeginDoc();
  EXPECT_TRUE(engine.IsDocumentStarted());
  engine.EndDoc();
  engine.SetSetupDialog(nullptr);
  engine.BeginDoc();  // the engine's own setup answers OK
  EXPECT_TRUE(engine.IsDocumentStarted());
  engine.EndDoc();
}

TEST(Lifecycle, AFreedSetupDialogIsForgottenByItsEngines) {
  struct Dialog : TdeBaseDlg {
    TModalResult Execute(TdeCustomDocumentEngine&) override { return TModalResult::mrCancel; }
  };
  RecordingEngine first;
  RecordingEngine second;
  auto dialog = std::make_unique<Dialog>();
  Dialog kept;
  first.Preferences().SetShowSetupDialog(true);
  first.SetSetupDialog(dialog.get());
  second.SetSetupDialog(dialog.get());
  {
    RecordingEngine brief;  // an engine freed first leaves the dialog alone
    brief.SetSetupDialog(dialog.get());
  }
  // second has moved on to kept, so the end of the old dialog must clear the pointer in first and
  // leave this one.
  second.SetSetupDialog(&kept);
  dialog.reset();
  EXPECT_EQ(first.SetupDialog(), nullptr);
  EXPECT_EQ(second.SetupDialog(), &kept);
  first.BeginDoc();  // the engine's own setup answers OK
  EXPECT_TRUE(first.IsDocumentStarted());
  first.EndDoc();
  // kept goes before the engines, and second forgets it too.
}

TEST(Lifecycle, FileNameDropsOnlyTheEnginesOwnExtension) {
  RecordingEngine engine;
  // The case of the extension does not matter, and the dot in dir.x is not taken for one; .doc is
  // not the engine's own, so it stays.
  engine.SetFileName(u"/tmp/dir.x/Report.RTF");
  EXPECT_EQ(engine.FileName(), u"/tmp/dir.x/Report");
  engine.SetFileName(u"/tmp/dir.x/Report.doc");
  EXPECT_EQ(engine.FileName(), u"/tmp/dir.x/Report.doc");
  engine.SetFileName(u"/tmp/dir.x/Report");
  EXPECT_EQ(engine.FileName(), u"/tmp/dir.x/Report");
  engine.SetFileName(u"");
  engine.BeginDoc();
  engine.SetFileName(u"other.rtf");  // ignored during a document
  EXPECT_EQ(engine.FileName(), u"");
  engine.DiscardOutputFiles();
}

TEST(Lifecycle, OutputFileGetsTheEnginesExtension) {
  RecordingEngine engine;
  const std::u16string base = TempName("named");
  engine.SetFileName(base + u".RTF");
  engine.BeginDoc();
  EXPECT_TRUE(platform::FileExists(base + u".rtf"));
  engine.EndDoc();
  EXPECT_TRUE(platform::FileExists(base + u".rtf"));
  platform::DeleteFile(base + u".rtf");
}

TEST(Lifecycle, AbortCreationEndsTheDocumentAtTheNextNewPage) {
  RecordingEngine engine;
  engine.Preferences().SetOpenAfterCreate(true);
  const std::u16string base = TempName("aborted");
  engine.SetFileName(base);
  engine.BeginDoc();
  ASSERT_TRUE(platform::FileExists(base + u".rtf"));
  // NewPage acts on the request: it finishes page 1 without starting page 2, removes the file and
  // clears the request.
  engine.SetAbortCreation(true);
  engine.NewPage();
  EXPECT_FALSE(engine.IsDocumentStarted());
  EXPECT_FALSE(engine.AbortCreation());
  EXPECT_FALSE(engine.Preferences().OpenAfterCreate());
  EXPECT_EQ(engine.EngineStatus(), TdeEngineStatus::esFinished);
  EXPECT_FALSE(platform::FileExists(base + u".rtf"));
  const std::vector<std::string> expected = {"StartDocument", "StartPage 1", "EndPage 1", "EndDocument"};
  EXPECT_EQ(engine.Calls, expected);
}

TEST(Lifecycle, UncreatableOutputFileRaisesAndLeavesTheEngineIdle) {
  RecordingEngine engine;
  // The folder is not created, so CreateOutputFile fails within StartDocument and BeginDoc passes
  // the error on.
  engine.SetFileName(TempName("missing_folder") + u"/out");
  try {
    engine.BeginDoc();
    FAIL() << "no exception";
  } catch (const EFileCreateError& e) {
    EXPECT_STREQ(e.what(),
                 "File could not be created!\r\n\r\nPossible cause: It could be in use by some other application");
  }
  EXPECT_EQ(engine.EngineStatus(), TdeEngineStatus::esError);
  EXPECT_FALSE(engine.IsDocumentStarted());
  engine.SetFileName(u"");
  engine.BeginDoc();
  EXPECT_TRUE(engine.IsDocumentStarted());
  EXPECT_EQ(engine.CurrentPage(), 1);
  engine.EndDoc();
}

TEST(Lifecycle, DiscardOutputFilesAfterAFailedEndDoc) {
  RecordingEngine engine;
  const std::u16string base = TempName("discarded");
  engine.SetFileName(base);
  engine.BeginDoc();
  engine.NewPage();
  // Set only after NewPage, so the failure falls within EndDoc.
  engine.FailAtEndPage = true;
  EXPECT_THROW(engine.EndDoc(), std::runtime_error);
  // A failed EndDoc leaves the document started; DiscardOutputFiles ends it and removes the file,
  // after which the same engine can run again.
  EXPECT_TRUE(engine.IsDocumentStarted());
  engine.DiscardOutputFiles();
  EXPECT_FALSE(engine.IsDocumentStarted());
  EXPECT_FALSE(platform::FileExists(base + u".rtf"));
  engine.FailAtEndPage = false;
  engine.SetFileName(u"");
  engine.Calls.clear();
  engine.BeginDoc();
  EXPECT_EQ(engine.CurrentPage(), 1);
  EXPECT_EQ(engine.PageCount(), 1);
  engine.EndDoc();
  EXPECT_EQ(engine.Calls.size(), 4u);
}

TEST(EngineStates, SavedAtBeginDocAndRestoredAtTheEnd) {
  RecordingEngine engine;
  engine.Font().SetSize(10);
  EXPECT_EQ(engine.SaveEngineState(), -1);  // no document
  engine.BeginDoc();
  EXPECT_EQ(engine.SaveEngineState(), 1);
  // RestoreEngineState(-1) takes the size back to the saved 10; the later changes to font and
  // margin are undone by EndDoc, without a restore of their own.
  engine.Font().SetSize(20);
  engine.RestoreEngineState(-1);
  EXPECT_EQ(engine.Font().Size(), 10);
  engine.Font().SetSize(30);
  engine.Page().SetLeftMargin(2.0);
  engine.EndDoc();
  EXPECT_EQ(engine.Font().Size(), 10);
  EXPECT_NEAR(engine.Page().LeftMargin(), 0.0, kTolerance);
}

TEST(EngineStates, InvalidIdentifiersAndPagesAreReported) {
  RecordingEngine engine;
  engine.BeginDoc();
  engine.NewPage();
  engine.NewPage();
  try {
    engine.RestoreEngineState(1);
    FAIL() << "no exception";
  } catch (const EInvalidEngineState& e) {
    EXPECT_STREQ(e.what(), "Not a valid Engine State identifier");
  }
  try {
    // Pages count from 1 and there are three, so 4 is the first number too high and 0, tried
    // below, the first too low.
    engine.SetWorkingPage(4);
    FAIL() << "no exception";
  } catch (const EInvalidPageNumber& e) {
    EXPECT_STREQ(e.what(), "Invalid Page Number");
  }
  // Once OnErrorMessage is set, the same mistakes go to it and no longer throw, so the two calls
  // below simply return.
  std::vector<std::string> reported;
  engine.OnErrorMessage = [&](TdeCustomDocumentEngine&, const Exception& e) { reported.push_back(e.what()); };
  engine.RestoreEngineState(-2);
  engine.SetWorkingPage(0);
  EXPECT_EQ(reported, (std::vector<std::string>{"Not a valid Engine State identifier", "Invalid Page Number"}));
  engine.SetWorkingPage(1);
  EXPECT_EQ(engine.CurrentPage(), 1);
  EXPECT_EQ(engine.PageCount(), 3);
  engine.ClearEngineStates();  // the end of the document then restores nothing
  engine.EndDoc();
  EXPECT_FALSE(engine.IsDocumentStarted());
}

}  // namespace
}  // namespace de
