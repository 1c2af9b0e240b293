/*
 * Covers the way an output file gets its name and its place: the name built from the PDF's, the
 * counter that avoids a taken name, the cut that keeps it within the system's limit, and the
 * commit that puts the finished content there. Commits are run from several threads at once and
 * with a forced write error, and the folder is listed afterwards to show that nothing extra
 * remains. Folders made for an output are noted before they are created, so that just those can be
 * removed again.
 */
#include "app/output_file.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app_fixtures.h"
#include "platform/runtime/file.h"

namespace app {
namespace {

TEST(OutputFileName, DropsOnlyAFinalPdfInAnyCase) {
  struct Case {
    std::u16string Pdf, Extension, Expected;
  };
  // One ending is dropped at most, so "draft.pdf.pdf" keeps its first. A file called just ".pdf"
  // keeps its name, as nothing would be left of it, and "/in.pdf/plain" shows that a folder's
  // ending is not touched.
  const Case cases[] = {
      {u"/in/report.pdf", u".rtf", u"/out/report.rtf"}, {u"/in/report", u".rtf", u"/out/report.rtf"},
      {u"/in/abc", u".rtf", u"/out/abc.rtf"},           {u"/in/notes.pdf.bak", u".rtf", u"/out/notes.pdf.bak.rtf"},
      {u"/in/A.PDF", u".rtf", u"/out/A.rtf"},           {u"/in/mixed.pDf", u".docx", u"/out/mixed.docx"},
      {u"/in/x.pdfa", u".docx", u"/out/x.pdfa.docx"},   {u"/in/draft.pdf.pdf", u".doc", u"/out/draft.pdf.doc"},
      {u"/in/.pdf", u".rtf", u"/out/.pdf.rtf"},         {u"/in.pdf/plain", u".rtf", u"/out/plain.rtf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OutputFileName(u"/out", c.Pdf, c.Extension), c.Expected) << platform::Utf16ToUtf8(c.Pdf);
  // A folder given with a closing slash does not get a second one.
  EXPECT_EQ(OutputFileName(u"/out/", u"a.pdf", u".rtf"), u"/out/a.rtf");
}

TEST(OutputFileName, CountersGoBeforeTheLastExtension) {
  // Counter 0 stands for the plain name, so the first file gets no suffix.
  EXPECT_EQ(NumberedFileName(u"/out/report.docx", 0), u"/out/report.docx");
  EXPECT_EQ(NumberedFileName(u"/out/report.docx", 1), u"/out/report_1.docx");
  EXPECT_EQ(NumberedFileName(u"/out/notes.pdf.bak.rtf", 12), u"/out/notes.pdf.bak_12.rtf");
  // The dot in the folder "out.d" is not taken for the start of an extension; the counter goes to
  // the end.
  EXPECT_EQ(NumberedFileName(u"/out.d/plain", 2), u"/out.d/plain_2");
}

TEST(OutputFileName, ANameLongerThanTheSystemTakesLosesTheEndOfItsStem) {
  struct Case {
    std::u16string Stem;
    std::u16string Extension;
    int32_t N;
    size_t Kept;  // units of Stem kept
  };
  // The limit is 255 bytes for the name with counter and extension. 251 letters and ".rtf" just
  // fit; ".epub" leaves 250, "_1.rtf" 249 and "_12.rtf" 248. For accents, 250 bytes hold 125
  // units. For faces, 250 bytes hold 62 whole pairs, which are 124 units.
  const std::u16string a251(251, u'a');
  // Two bytes a unit; four bytes a pair, which goes whole.
  const std::u16string accents(130, u'\u00E9');
  std::u16string faces;
  for (int i = 0; i < 70; ++i) faces += u"\U0001F600";
  // Each of these units stands for a single byte of the path, so 251 of them fit beside ".rtf", as
  // with plain letters.
  const std::u16string bytes(300, static_cast<char16_t>(0xDCE9));  // a path's bytes that are not UTF-8
  const Case cases[] = {
      {a251, u".rtf", 0, 251},  {a251, u".epub", 0, 250},    {a251, u".docx", 0, 250},  {a251, u".rtf", 1, 249},
      {a251, u".rtf", 12, 248}, {accents, u".epub", 0, 125}, {faces, u".docx", 0, 124}, {bytes, u".rtf", 0, 251},
  };
  for (const Case& c : cases) {
    const std::u16string name = NumberedFileName(u"/out/" + c.Stem + c.Extension, c.N);
    const std::u16string tail = (c.N == 0 ? u"" : u"_" + platform::Utf8ToUtf16(std::to_string(c.N))) + c.Extension;
    EXPECT_EQ(name, u"/out/" + c.Stem.substr(0, c.Kept) + tail) << platform::PrintableName(name);
    // Drops the five characters of "/out/" and measures the name in the bytes the system sees, not
    // in UTF-16 units.
    EXPECT_LE(platform::PathOfName(name.substr(5)).size(), 255u);
  }
}

TEST(OutputFolder, OnlyTheFoldersMadeGoAndOnlyWhileEmpty) {
  apptest::ScratchFolder dir;
  const std::filesystem::path top = dir.Path() / "a", middle = top / "b", deepest = middle / "c";
  // Asked before the folders are created, since afterwards none would be missing. The list runs
  // from the deepest up, the order in which empty folders can be removed.
  const std::vector<std::filesystem::path> made = MissingFolders(apptest::U16(deepest));
  EXPECT_EQ(made, (std::vector<std::filesystem::path>{deepest, middle, top}));
  EXPECT_TRUE(MissingFolders(apptest::U16(dir.Path())).empty());
  std::filesystem::create_directories(deepest);
  // Someone else's file keeps its folder, and the folders above it.
  dir.Write("a/b/theirs.txt", "x");
  // "c" is empty and goes; "b" holds the other file and stays, and "a" stays because it holds "b".
  RemoveEmptyFolders(made);
  EXPECT_FALSE(std::filesystem::exists(deepest));
  EXPECT_EQ(dir.Files("a/b"), std::vector<std::string>{"theirs.txt"});
}

TEST(OutputFile, ConcurrentCommitsTakeDistinctNamesAndLeaveNoTemporaryFiles) {
  apptest::ScratchFolder dir;
  const auto source = dir.Write("source.rtf", std::string(1000, 'x') + "}");
  constexpr int kRuns = 8;
  const std::vector<std::string> expected = {"a.rtf",   "a_1.rtf", "a_2.rtf", "a_3.rtf",
                                             "a_4.rtf", "a_5.rtf", "a_6.rtf", "a_7.rtf"};
  // Rounds, since a race shows in some of them only.
  for (int round = 0; round < 20; ++round) {
    // A fresh folder for each round makes the names start at a.rtf again.
    const std::string out = "out" + std::to_string(round);
    std::filesystem::create_directories(dir.Path() / out);
    const std::u16string target = apptest::U16(dir.Path() / out / "a.rtf");
    std::vector<std::u16string> names(kRuns);
    // Holds the threads until all eight have built their output object, so that the commits start
    // together and compete for the same name.
    std::latch start(kRuns);
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i)
      runs.emplace_back([&, i] {
        TOutputFile output(target);
        std::string error;
        start.arrive_and_wait();
        // Each thread writes only its own element, so no lock is needed. A failed commit leaves
        // its element empty, and the folder listing below then comes out one file short.
        if (output.Commit(apptest::U16(source), error)) names[i] = output.ReservedName();
      });
    // The names may be read only after all threads have ended.
    for (std::thread& t : runs) t.join();
    ASSERT_EQ(std::set<std::u16string>(names.begin(), names.end()).size(), static_cast<size_t>(kRuns)) << round;
    ASSERT_EQ(dir.Files(out), expected) << round;
    // Distinct names are not enough: each file must also hold the whole source, not a mixture or a
    // part.
    for (const std::u16string& name : names)
      ASSERT_EQ(apptest::ReadFile(platform::Utf16ToUtf8(name)), apptest::ReadFile(source));
  }
}

TEST(OutputFile, FailedWriteLeavesNothingAndAnUncommittedOutputIsRemoved) {
  apptest::ScratchFolder dir;
  const auto source = dir.Write("source.rtf", std::string(300000, 'x'));
  std::filesystem::create_directories(dir.Path() / "out");
  const std::u16string target = apptest::U16(dir.Path() / "out" / "a.rtf");
  {
    TOutputFile output(target);
    std::string error;
    // The source has 300000 bytes, so a fault set at 1000 strikes after writing has begun, when
    // there is something to clean up.
    platform::SetWriteFaultForTesting(1000);
    EXPECT_FALSE(output.Commit(apptest::U16(source), error));
    // Switches the fault off again; it is not tied to this output and would also hit later writes.
    platform::SetWriteFaultForTesting(-1);
    EXPECT_EQ(error, "cannot write " + platform::Utf16ToUtf8(target) + ": No space left on device");
    // Both names are already cleared by the failed commit, before the object is destroyed at the
    // end of the block.
    EXPECT_TRUE(output.TempName().empty());
    EXPECT_TRUE(output.ReservedName().empty());
  }
  EXPECT_TRUE(dir.Files("out").empty());

  // A source that cannot be read is named with its reason.
  {
    TOutputFile output(target);
    std::string error;
    // Here the reading side fails, so the message has to name the source instead of the target.
    EXPECT_FALSE(output.Commit(apptest::U16(dir.Path() / "missing.rtf"), error));
    EXPECT_NE(error.find("missing.rtf: No such file or directory"), std::string::npos) << error;
  }
  EXPECT_TRUE(dir.Files("out").empty());
}

}  // namespace
}  // namespace app
