// docovia-convert run as a user runs it: its options, its reasons for files
// it cannot convert, and what an interrupt leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "app_fixtures.h"
#include "platform/codecs/zip_archive.h"
#include "platform/office/word_processor.h"
#include "platform/runtime/unicode_transcoders.h"
#include "tests/app/program_run.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_pdfs.h"

namespace {

// docovia-convert in Folder with Args, its environment changed by Env.
class ConvertProcess : public apptest::ProgramRun {
 public:
  ConvertProcess(const std::filesystem::path& Folder, const std::vector<std::string>& Args,
                 const std::vector<std::string>& Env)
      : ProgramRun(DOCOVIA_CONVERT_PROGRAM, Folder, Args, Env) {}
};

std::string ThirtyPages() {
  std::vector<apptest::TestPage> pages;
  for (int p = 1; p <= 30; ++p)
    pages.push_back({612, 792, "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(p) + ") Tj ET"});
  return apptest::BuildPdf(pages);
}

// Page 1 a line of text, page 2 a chain of forms each drawing the next four
// times: its interpretation runs until the page's work budget is spent,
// long enough for an interrupt to come in the middle of it.
std::string FanOutPdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>");
  const std::string resources = "/Resources << /Font << /F1 5 0 R >> /XObject << /X 10 0 R >> >>";
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + resources + " /Contents 4 0 R >>");
  pdf.SetStream(4, "", "BT /F1 12 Tf 72 700 Td (Plain) Tj ET");
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.SetObject(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + resources + " /Contents 7 0 R >>");
  pdf.SetStream(7, "", "BT /F1 12 Tf 72 700 Td (Forms) Tj ET /X Do");
  const int levels = 30;
  for (int level = 0; level < levels; ++level) {
    const int number = 10 + level;
    const bool last = level + 1 == levels;
    const std::string next = " /Resources << /XObject << /X " + std::to_string(number + 1) + " 0 R >> >>";
    pdf.SetStream(number, "/Subtype /Form /BBox [0 0 612 792]" + (last ? std::string() : next),
                  last ? "0 0 1 1 re f" : "0 0 1 1 re f /X Do /X Do /X Do /X Do");
  }
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

// One page crowded with tiny words, each a run of its own: our DOCX writer
// takes seconds over it, long enough for an interrupt to come in the middle.
std::string CrowdedPage() {
  std::string content;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 100; ++x)
      content += "BT /F1 1 Tf " + std::to_string(2 + x * 6) + " " + std::to_string(2 + y * 2) + " Td (w" +
                 std::to_string(y * 100 + x) + ") Tj ET\n";
  return apptest::BuildPdf({{612, 812, content}});
}

// Three pages, each with a word of its own.
std::string ThreePages() {
  std::vector<apptest::TestPage> pages;
  for (const std::string word : {"Alpha", "Bravo", "Charlie"})
    pages.push_back({612, 792, "BT /F1 12 Tf 72 700 Td (" + word + ") Tj ET"});
  return apptest::BuildPdf(pages);
}

std::string LockedPdf() {
  return testsupport::BuildEncryptedPagePdf(testsupport::PdfCipher::AES128, "secret", "owner");
}

class ConvertProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Tmp());
    Dir.Write("thirty.pdf", ThirtyPages());
    Dir.Write("three.pdf", ThreePages());
    Dir.Write("locked.pdf", LockedPdf());
    // A revision no handler knows, in as many bytes: the offsets hold.
    std::string unknown = LockedPdf();
    unknown.replace(unknown.find("/R 4 "), 5, "/R 9 ");
    Dir.Write("unknown.pdf", unknown);
    Dir.Write("fanout.pdf", FanOutPdf());
    std::filesystem::create_directories(Dir.Path() / "adir");
  }
  std::filesystem::path Tmp() const { return Dir.Path() / "tmp"; }
  std::string At(const std::string& Name) const { return (Dir.Path() / Name).string(); }

  apptest::ScratchFolder Dir;
};

TEST_F(ConvertProgram, OptionsAndTheReasonsForFilesThatFail) {
  struct Case {
    std::vector<std::string> Args;
    std::vector<std::string> Env;  // in place of the private temporary folder
    int Status;
    std::string Expected;  // in the standard output for status 0, else in the error output
  };
  const std::string thirty = At("thirty.pdf"), three = At("three.pdf"), locked = At("locked.pdf");
  const std::string unknown = At("unknown.pdf");
  const std::string noPassword = ": its encryption is unknown or damaged: no password can open it\n";
  const std::string badPages = "--pages takes FIRST-LAST or PAGE, page numbers from 1 with FIRST not after LAST\n";
  const Case cases[] = {
      {{"--help"}, {}, 0, "  --pages FIRST-LAST|PAGE\n                         convert only these pages"},
      {{"-h"}, {}, 0, "--password PW          the password of encrypted files"},
      {{"--version"}, {}, 0, "docovia-convert 1.0\n"},
      // Each value in either form, format names in any letter case.
      {{"--format=DOCX", "--pages=2", "--out=o", three}, {}, 0, three + " -> o/three.docx\n"},
      {{"--format", "Rtf", "--pages", "2-3", "--out", "o", three}, {}, 0, three + " -> o/three.rtf\n"},
      {{"--format=ePub", three, "--out", "o"}, {}, 0, three + " -> o/three.epub\n"},
      {{"--password=secret", locked}, {}, 0, locked + " -> "},
      {{"--pages", "5-3", thirty}, {}, 2, badPages + "usage: docovia-convert"},
      {{"--pages", "0-3", thirty}, {}, 2, badPages},
      {{"--pages", "0", thirty}, {}, 2, badPages},
      {{"--pages=2-", thirty}, {}, 2, badPages},
      {{"--pages", "+2", thirty}, {}, 2, badPages},
      {{"--pages", "2 3", thirty}, {}, 2, badPages},
      {{"--format=pdf", thirty}, {}, 2, "unknown format \"pdf\""},
      {{"--format=", thirty}, {}, 2, "unknown format \"\""},
      {{"-x", thirty}, {}, 2, "unknown option \"-x\""},
      {{"--Format=docx", thirty}, {}, 2, "unknown option \"--Format=docx\""},
      {{thirty, "--out"}, {}, 2, "option \"--out\" needs a value"},
      {{"--version=2"}, {}, 2, "option \"--version\" takes no value"},
      {{}, {}, 2, "no PDF file given"},
      {{"--pages", "40-50", thirty}, {}, 1, thirty + ": pages 40-50 lie past the last page (30)\n"},
      {{"--pages", "4", three}, {}, 1, three + ": page 4 lies past the last page (3)\n"},
      {{At("missing.pdf")}, {}, 1, At("missing.pdf") + ": no such file\n"},
      {{At("adir")}, {}, 1, At("adir") + ": is a folder\n"},
      {{locked}, {}, 1, locked + ": encrypted: give its password with --password\n"},
      {{"--password", "wrong", locked}, {}, 1, locked + ": the password was refused\n"},
      {{"--password", "secret", locked}, {}, 0, locked + " -> "},
      {{unknown}, {}, 1, unknown + noPassword},
      {{"--password", "secret", unknown}, {}, 1, unknown + noPassword},
      {{thirty},
       {"TMPDIR=" + At("gone")},
       1,
       "cannot create a temporary file in " + At("gone") + "/: No such file or directory\n"},
      {{"--out", thirty + "/sub", thirty},
       {},
       2,
       "docovia-convert: cannot make the output folder " + thirty + "/sub: Not a directory\n"},
  };
  for (const Case& c : cases) {
    ConvertProcess run(Dir.Path(), c.Args,
                       c.Env.empty() ? std::vector<std::string>{"TMPDIR=" + Tmp().string()} : c.Env);
    const int status = run.Finish();
    const std::string what = c.Args.empty() ? "(no arguments)" : c.Args.front() + " ...";
    EXPECT_EQ(status, c.Status) << what << "\n" << run.Err();
    EXPECT_NE((c.Status == 0 ? run.Out() : run.Err()).find(c.Expected), std::string::npos)
        << what << "\nout: " << run.Out() << "\nerr: " << run.Err();
  }
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

TEST_F(ConvertProgram, APageOrARangeRunningPastTheLastPageConvertsThePagesThereAre) {
  struct Case {
    std::vector<std::string> Args;
    std::string Progress;  // the last progress line
    std::string Warning;   // after "three.pdf: warning: "; empty for none
    std::vector<std::string> Words;
  };
  const Case cases[] = {
      {{"--pages", "2"}, "page 2 (1 of 1)", "", {"Bravo"}},
      {{"--pages=2-9"},
       "page 3 (2 of 2)",
       "the file has 3 pages: pages 2-3 were converted, not 2-9",
       {"Bravo", "Charlie"}},
      {{"--pages", "3-4"}, "page 3 (1 of 1)", "the file has 3 pages: page 3 was converted, not 3-4", {"Charlie"}},
      {{"--pages", "3-4", "--format", "epub"},
       "page 3 (1 of 1)",
       "the file has 3 pages: page 3 was converted, not 3-4",
       {}},
  };
  const std::string three = At("three.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args.back());
    std::filesystem::remove_all(Dir.Path() / "out");
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {"--out", "out", three});
    ConvertProcess run(Dir.Path(), args, {"TMPDIR=" + Tmp().string()});
    EXPECT_EQ(run.Finish(), 0) << run.Err();
    const std::string& err = run.Err();
    const std::string progress = three + ": " + c.Progress + "\n";
    EXPECT_NE(err.find(progress), std::string::npos) << err;
    EXPECT_EQ(err.find(" of ", err.find(progress) + progress.size()), std::string::npos) << err;
    const std::string warning = "docovia-convert: " + three + ": warning: " + c.Warning + "\n";
    EXPECT_EQ(err.find(warning) != std::string::npos, !c.Warning.empty()) << err;
    EXPECT_EQ(err.find("warning") != std::string::npos, !c.Warning.empty()) << err;
    if (c.Words.empty()) continue;
    const std::string rtf = apptest::ReadFile(Dir.Path() / "out/three.rtf");
    for (const std::string word : {"Alpha", "Bravo", "Charlie"}) {
      const bool wanted = std::find(c.Words.begin(), c.Words.end(), word) != c.Words.end();
      EXPECT_EQ(rtf.find(word) != std::string::npos, wanted) << word;
    }
  }
}

TEST_F(ConvertProgram, AnOutputFolderThatTakesNoFileEndsTheRunBeforeAnyFileIsRead) {
  const std::filesystem::path readOnly = Dir.Path() / "readonly";
  std::filesystem::create_directories(readOnly);
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // The superuser passes the permission bits: for it the folder is made
  // immutable, which it cannot pass, where the file system allows.
  const apptest::ImmutableFolder immutable(geteuid() == 0 ? readOnly : std::filesystem::path());
  const bool readOnlyHolds = geteuid() != 0 || immutable.Holds();
  struct Case {
    std::string Format;
    std::string Folder;
    std::string Problem;
  };
  const Case cases[] = {
      {"rtf", readOnly.string(), "cannot write into the output folder " + readOnly.string() + ": "},
      {"epub", (readOnly / "new").string(), "cannot make the output folder " + (readOnly / "new").string() + ": "},
      // Its permission bits let the superuser in, yet it takes no file.
      {"docx", "/proc", "cannot write into the output folder /proc: "},
      {"rtf", "/proc/new", "cannot make the output folder /proc/new: "},
  };
  for (const Case& c : cases) {
    if (c.Folder.starts_with(readOnly.string()) && !readOnlyHolds) continue;
    SCOPED_TRACE(c.Format + " into " + c.Folder);
    ConvertProcess run(Dir.Path(), {"--format=" + c.Format, "--out=" + c.Folder, At("three.pdf"), At("missing.pdf")},
                       {"TMPDIR=" + Tmp().string()});
    EXPECT_EQ(run.Finish(), 2) << run.Err();
    // One line: no page was read, and no file was looked at.
    EXPECT_TRUE(run.Err().starts_with("docovia-convert: " + c.Problem)) << run.Err();
    EXPECT_EQ(std::count(run.Err().begin(), run.Err().end(), '\n'), 1) << run.Err();
    EXPECT_EQ(run.Out(), "");
    EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
  }
  EXPECT_EQ(Dir.Files("readonly"), std::vector<std::string>{});
  if (!readOnlyHolds) GTEST_SKIP() << "no immutable folder here: the read-only folder was left out for the superuser";
}

TEST_F(ConvertProgram, AnOutputFolderItMadeGoesWhenNothingWasWrittenIntoIt) {
  ConvertProcess failed(Dir.Path(), {"--out", "new/deeper", At("missing.pdf")}, {});
  EXPECT_EQ(failed.Finish(), 1);
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "new"));

  ConvertProcess converted(Dir.Path(), {"--out", "new/deeper", "--pages", "2-2", At("thirty.pdf"), At("missing.pdf")},
                           {});
  EXPECT_EQ(converted.Finish(), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(Dir.Path() / "new/deeper/thirty.rtf"));
}

TEST_F(ConvertProgram, AnInterruptLeavesNoOfficeProgramNoTemporaryFileAndNoPartialOutput) {
  enum class Moment { AfterFirstPage, WhileTheOfficeRuns };
  struct Case {
    bool RealOffice;
    int Signal;
    Moment When;
  };
  const Case cases[] = {
      {false, SIGINT, Moment::AfterFirstPage},     {false, SIGTERM, Moment::WhileTheOfficeRuns},
      {false, SIGHUP, Moment::WhileTheOfficeRuns}, {true, SIGINT, Moment::AfterFirstPage},
      {true, SIGINT, Moment::WhileTheOfficeRuns},
  };
  const std::filesystem::path office = Dir.Write("office", apptest::SlowOffice(Dir.Path() / "pids"));
  chmod(office.c_str(), 0755);
  const bool haveOffice = platform::WordProcessor().Available();
  for (const Case& c : cases) {
    if (c.RealOffice && !haveOffice) continue;
    SCOPED_TRACE(std::string(c.RealOffice ? "office" : "stand-in") + ", signal " + std::to_string(c.Signal) +
                 (c.When == Moment::AfterFirstPage ? ", after the first page" : ", while the office runs"));
    std::filesystem::remove_all(Dir.Path() / "out");
    std::filesystem::remove(Dir.Path() / "pids");
    std::vector<std::string> env = {"TMPDIR=" + Tmp().string()};
    if (!c.RealOffice) env.push_back("DOCOVIA_SOFFICE=" + office.string());
    // A DOC: our own writer makes the DOCX, the office program the DOC from it.
    ConvertProcess run(Dir.Path(), {"--format", "doc", "--out", "out", At("thirty.pdf")}, env);
    const bool reached = c.When == Moment::AfterFirstPage
                             ? run.WaitUntil(
                                   [&] { return run.Err().find(": page 1 (1 of 30)\n") != std::string::npos; })
                             : run.WaitUntil([&] { return apptest::OfficeStarted(Tmp()); });
    ASSERT_TRUE(reached) << run.Err();
    run.Signal(c.Signal);
    EXPECT_EQ(run.Finish(), 128 + c.Signal) << run.Err();
    EXPECT_NE(run.Err().find("docovia-convert: interrupted\n"), std::string::npos) << run.Err();
    EXPECT_EQ(run.Out(), "");
    EXPECT_EQ(apptest::ProcessesMentioning(Tmp().string()), std::vector<std::string>{});
    std::ifstream pids(Dir.Path() / "pids");
    for (pid_t pid; pids >> pid;) EXPECT_TRUE(apptest::ProcessGone(pid)) << pid;
    EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out"));
  }
  if (!haveOffice) GTEST_SKIP() << "no office program: only the stand-in was interrupted";
}

TEST_F(ConvertProgram, TheOfficeStepSaysWhenItStartsAndAsEachDocumentIsPlaced) {
  // Saves each source in the format asked for once Release exists (it gives
  // up after a minute), but none that holds "NOSAVE".
  const std::filesystem::path release = Dir.Path() / "release";
  const std::filesystem::path office = Dir.Write(
      "office",
      "#!/bin/sh\nrelease='" + release.string() +
          "'\nout=''; ext=''; prev=''\n"
          "for a; do [ \"$prev\" = --outdir ] && out=$a; [ \"$prev\" = --convert-to ] && ext=${a%%:*}; prev=$a; done\n"
          "i=0; while [ ! -e \"$release\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
          "[ -e \"$release\" ] || exit 1\n"
          "for a; do case \"$a\" in *.docx) unzip -p \"$a\" word/document.xml | grep -q NOSAVE && continue\n"
          "  n=$(basename \"$a\"); echo PK > \"$out/${n%.*}.$ext\";; esac; done\n");
  chmod(office.c_str(), 0755);
  const std::string a = Dir.Write("a.pdf", apptest::OneLinePdf("a")).string();
  const std::string b = Dir.Write("b.pdf", apptest::OneLinePdf("b")).string();
  const std::string unsaved = Dir.Write("unsaved.pdf", apptest::OneLinePdf("NOSAVE")).string();
  const std::string missing = At("missing.pdf");
  // Our own writer makes every DOCX, without the office program.
  {
    ConvertProcess run(Dir.Path(), {"--format", "docx", "--out", "out", a, missing, unsaved, b},
                       {"TMPDIR=" + Tmp().string(), "DOCOVIA_SOFFICE=" + office.string()});
    EXPECT_EQ(run.Finish(), 1) << run.Err();
    EXPECT_NE(run.Err().find("docovia-convert: making 3 DOCX documents\n"), std::string::npos) << run.Err();
    EXPECT_NE(run.Err().find(b + ": written as out/b.docx (3 of 3)\n"), std::string::npos) << run.Err();
    EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"a.docx", "b.docx", "unsaved.docx"}));
  }
  const struct {
    std::string Format;
    std::string Start;
  } cases[] = {
      {"doc", "docovia-convert: office program: making 3 DOC documents (DOCX first, then DOC in the office program)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    std::filesystem::remove(release);
    std::filesystem::remove_all(Dir.Path() / "out");
    ConvertProcess run(Dir.Path(), {"--format", c.Format, "--out", "out", a, missing, unsaved, b},
                       {"TMPDIR=" + Tmp().string(), "DOCOVIA_SOFFICE=" + office.string()});
    // Said while the office program is still at work, not after it.
    ASSERT_TRUE(run.WaitUntil([&] { return run.Err().find(c.Start) != std::string::npos; })) << run.Err();
    EXPECT_EQ(run.Err().find("written as"), std::string::npos) << run.Err();
    std::ofstream(release).put('\n');
    EXPECT_EQ(run.Finish(), 1) << run.Err();
    const std::string& err = run.Err();
    const size_t first = err.find(a + ": written as out/a." + c.Format + " (1 of 3)\n");
    const std::string last = b + ": written as out/b." + c.Format + " (3 of 3)\n";
    const size_t second = err.find(last);
    EXPECT_NE(second, std::string::npos) << err;
    EXPECT_LT(err.find(c.Start), first) << err;
    EXPECT_LT(first, second) << err;
    EXPECT_EQ(err.find(missing + ": written as"), std::string::npos) << err;
    EXPECT_EQ(err.find(unsaved + ": written as"), std::string::npos) << err;
    EXPECT_EQ(err.find("written as", second + last.size()), std::string::npos) << err;
    EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"a." + c.Format, "b." + c.Format}));
  }
}

TEST_F(ConvertProgram, AnyFileNameConvertsAndIsShownWithoutItsControls) {
  struct Case {
    std::string Stem;  // of the PDF, which ends in ".pdf"
    std::string Format;
    std::string Output;  // the output's name
    std::string Shown;   // the output as the run names it
  };
  const std::string longest(251, 'n');  // 255 bytes with ".pdf"
  const Case cases[] = {
      // Latin-1 bytes, as an older system names its files.
      {"caf\xE9", "rtf", "caf\xE9.rtf", "caf\\xE9.rtf"},
      {"caf\xE9", "epub", "caf\xE9.epub", "caf\\xE9.epub"},
      // A line feed and an escape sequence in the name reach no terminal.
      {"line\nbreak\x1B[2J", "rtf", "line\nbreak\x1B[2J.rtf", "line\\x0Abreak\\x1B[2J.rtf"},
      // A name as long as the system allows keeps as much of it as fits.
      {longest, "rtf", longest + ".rtf", longest + ".rtf"},
      {longest, "epub", longest.substr(0, 250) + ".epub", longest.substr(0, 250) + ".epub"},
      {longest, "docx", longest.substr(0, 250) + ".docx", longest.substr(0, 250) + ".docx"},
  };
  const std::string sample = apptest::OneLinePdf("Named");
  for (const Case& c : cases) {
    std::filesystem::remove_all(Dir.Path() / "named");
    std::filesystem::remove_all(Dir.Path() / "o");
    std::filesystem::create_directories(Dir.Path() / "named");
    const std::string pdf = At("named/" + c.Stem + ".pdf");
    std::ofstream(pdf, std::ios::binary) << sample;
    ConvertProcess run(Dir.Path(), {"--format", c.Format, "--out", "o", pdf}, {"TMPDIR=" + Tmp().string()});
    const std::string what = platform::PrintableName(platform::NameOfPath(c.Output));
    EXPECT_EQ(run.Finish(), 0) << what << "\n" << run.Err();
    EXPECT_EQ(Dir.Files("o"), std::vector<std::string>{c.Output}) << what;
    EXPECT_NE(run.Out().find(" -> o/" + c.Shown + "\n"), std::string::npos) << what << "\n" << run.Out();
    for (const std::string& text : {run.Out(), run.Err()})
      EXPECT_EQ(text.find_first_of(std::string("\x1B\r\xE9", 3)), std::string::npos) << what << "\n" << text;
  }
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

TEST_F(ConvertProgram, EpubBooksAndAnInterruptedOne) {
  const std::vector<std::string> tmp = {"TMPDIR=" + Tmp().string()};
  ConvertProcess books(Dir.Path(), {"--format", "epub", "--out", "books", At("thirty.pdf"), At("missing.pdf")}, tmp);
  EXPECT_EQ(books.Finish(), 1);
  EXPECT_NE(books.Out().find(At("thirty.pdf") + " -> books/thirty.epub\n"), std::string::npos) << books.Out();
  EXPECT_NE(books.Err().find(": page 30 (30 of 30)\n"), std::string::npos) << books.Err();
  EXPECT_NE(books.Err().find(At("missing.pdf") + ": no such file\n"), std::string::npos) << books.Err();
  EXPECT_EQ(Dir.Files("books"), std::vector<std::string>{"thirty.epub"});

  // More progress than a pipe holds: the book cannot be finished before the
  // signal, as the program waits for its progress lines to be read.
  Dir.Write("long.pdf", testsupport::BuildManyPagesPdf(1500));
  ConvertProcess run(Dir.Path(), {"--format", "epub", "--out", "out", At("long.pdf")}, tmp);
  ASSERT_TRUE(run.WaitUntil([&] { return run.Err().find(": page 1 (1 of 1500)\n") != std::string::npos; }));
  run.Signal(SIGINT);
  EXPECT_EQ(run.Finish(), 128 + SIGINT) << run.Err();
  EXPECT_NE(run.Err().find("docovia-convert: interrupted\n"), std::string::npos);
  EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out"));
}

TEST_F(ConvertProgram, AnInterruptInsideALongPageEndsTheRunAndKeepsWhatWasAnnouncedBefore) {
  const std::vector<std::string> tmp = {"TMPDIR=" + Tmp().string()};
  const std::string plain = Dir.Write("plain.pdf", apptest::OneLinePdf("plain")).string();
  for (const std::string format : {"rtf", "docx", "epub"}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(format + ", signal " + std::to_string(signal));
      std::filesystem::remove_all(Dir.Path() / "out");
      // The plain file is done when the signal comes and the second file's
      // long page is being read: a book's pages are all read before its
      // first chapter is written, the others' page by page. DOCX documents
      // are made together at the run's end, so the plain one never is.
      const bool book = format == "epub";
      ConvertProcess run(Dir.Path(), {"--format", format, "--out", "out", plain, At("fanout.pdf")}, tmp);
      ASSERT_TRUE(run.WaitUntil([&] {
        return book ? run.Out().find(" -> out/plain.epub\n") != std::string::npos
                    : run.Err().find("fanout.pdf: page 1 (1 of 2)\n") != std::string::npos;
      })) << run.Err();
      run.Signal(signal);
      EXPECT_EQ(run.FinishWithin(120), 128 + signal) << run.Err();
      EXPECT_NE(run.Err().find("docovia-convert: interrupted\n"), std::string::npos) << run.Err();
      EXPECT_EQ(run.Err().find("fanout.pdf: page 2 (2 of 2)"), std::string::npos) << run.Err();
      EXPECT_EQ(run.Err().find("Content cut"), std::string::npos) << run.Err();
      if (format == "docx") {
        EXPECT_EQ(run.Out(), "");
        EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out"));
      } else {
        EXPECT_EQ(run.Out(), plain + " -> out/plain." + format + "\n");
        EXPECT_EQ(Dir.Files("out"), std::vector<std::string>{"plain." + format});
      }
      EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
    }
  }
}

TEST_F(ConvertProgram, AnInterruptWhileOurWriterMakesADocxEndsTheRunAndLeavesNothing) {
  Dir.Write("crowded.pdf", CrowdedPage());
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove_all(Dir.Path() / "out");
    ConvertProcess run(Dir.Path(), {"--format", "docx", "--out", "out", At("crowded.pdf")},
                       {"TMPDIR=" + Tmp().string()});
    ASSERT_TRUE(run.WaitUntil([&] { return run.Err().find("making 1 DOCX document\n") != std::string::npos; }))
        << run.Err();
    run.Signal(signal);
    EXPECT_EQ(run.FinishWithin(120), 128 + signal) << run.Err();
    EXPECT_NE(run.Err().find("docovia-convert: interrupted\n"), std::string::npos) << run.Err();
    EXPECT_EQ(run.Err().find("written as"), std::string::npos) << run.Err();
    EXPECT_EQ(run.Out(), "");
    EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out"));
  }
}

TEST_F(ConvertProgram, AnInterruptAtAnyMomentEitherFinishesTheRunOrLeavesNothing) {
  const std::vector<std::string> tmp = {"TMPDIR=" + Tmp().string()};
  // From before the program is ready for signals, through the pages and the
  // placing of the output, to after its end.
  const int delays[] = {0, 2, 5, 10, 20, 40, 70, 100, 150, 200, 300, 450, 700, 1000};
  for (const std::string format : {"rtf", "docx", "epub"}) {
    for (const int delay : delays) {
      SCOPED_TRACE(format + ", signal after " + std::to_string(delay) + " ms");
      std::filesystem::remove_all(Dir.Path() / "out");
      ConvertProcess run(Dir.Path(), {"--format", format, "--out", "out/deeper", At("thirty.pdf")}, tmp);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      run.Signal(SIGTERM);
      const int status = run.FinishWithin(120);
      EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
      if (status == 0) {
        // The signal came after the run's end: all is written and said.
        EXPECT_EQ(run.Out(), At("thirty.pdf") + " -> out/deeper/thirty." + format + "\n");
        EXPECT_EQ(Dir.Files("out/deeper"), std::vector<std::string>{"thirty." + format});
        continue;
      }
      EXPECT_EQ(status, 128 + SIGTERM) << run.Err();
      // Killed before it could watch for signals, it had said nothing yet.
      if (!run.Err().empty()) {
        EXPECT_NE(run.Err().find("docovia-convert: interrupted\n"), std::string::npos) << run.Err();
      }
      // An output announced before the signal is kept: one the document step
      // had said was written, whose line then follows, or one whose line came
      // out before the signal and the run's end met. Nothing else is.
      const std::string line = At("thirty.pdf") + " -> out/deeper/thirty." + format + "\n";
      if (run.Err().find(": written as out/deeper/thirty." + format) != std::string::npos || run.Out() == line) {
        EXPECT_EQ(run.Out(), line);
        EXPECT_EQ(Dir.Files("out/deeper"), std::vector<std::string>{"thirty." + format});
        continue;
      }
      EXPECT_EQ(run.Out(), "");
      EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out"));
    }
  }
}

TEST_F(ConvertProgram, AKillAtAnyMomentLeavesNoTemporaryFileNoPartialOutputAndNoEmptyFolder) {
  Dir.Write("crowded.pdf", CrowdedPage());
  struct Case {
    std::string Format;
    std::string Stem;
    // Killed this long after this line comes.
    std::string After;
    int DelayMs;
  };
  const Case cases[] = {
      {"docx", "crowded", ": page 1 (1 of 1)\n", 0},          // the RTF written, before the DOCX step
      {"docx", "crowded", "making 1 DOCX document\n", 0},     // as our writer begins
      {"docx", "crowded", "making 1 DOCX document\n", 1500},  // in the middle of it
      {"docx", "thirty", "making 1 DOCX document\n", 5},      // as the document is placed
      {"docx", "thirty", "making 1 DOCX document\n", 60},
      {"rtf", "thirty", ": page 30 (30 of 30)\n", 0},  // as the RTF is placed
      {"rtf", "thirty", ": page 30 (30 of 30)\n", 10},
      {"epub", "thirty", ": page 1 (1 of 30)\n", 0},  // the book's files being written
      {"epub", "thirty", ": page 15 (15 of 30)\n", 0},
      {"epub", "thirty", ": page 30 (30 of 30)\n", 0},  // as the book is zipped and placed
      {"epub", "thirty", ": page 30 (30 of 30)\n", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stem + " as " + c.Format + ", killed " + std::to_string(c.DelayMs) + " ms after " + c.After);
    std::filesystem::remove_all(Dir.Path() / "out");
    ConvertProcess run(Dir.Path(), {"--format", c.Format, "--out", "out/deeper", At(c.Stem + ".pdf")},
                       {"TMPDIR=" + Tmp().string()});
    ASSERT_TRUE(run.WaitUntil([&] { return run.Err().find(c.After) != std::string::npos; })) << run.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(c.DelayMs));
    run.Signal(SIGKILL);
    const int status = run.FinishWithin(120);
    EXPECT_TRUE(status == 0 || status == 128 + SIGKILL) << status;
    EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
    if (!std::filesystem::exists(Dir.Path() / "out")) continue;
    // The output is there only whole, under its own name, alone.
    const std::string name = c.Stem + "." + c.Format;
    ASSERT_EQ(Dir.Files("out/deeper"), std::vector<std::string>{name});
    const std::string bytes = apptest::ReadFile(Dir.Path() / "out/deeper" / name);
    std::vector<platform::TZipEntry> entries;
    EXPECT_TRUE(c.Format == "rtf" ? bytes.ends_with("}") : platform::ReadZipArchive(bytes, entries));
  }
}

TEST_F(ConvertProgram, RunsAtOnceIntoOneNewFolderEachKeepTheirOwnOutput) {
  constexpr int kRuns = 4;
  std::vector<std::unique_ptr<ConvertProcess>> runs;
  for (int i = 0; i < kRuns; ++i)
    runs.push_back(std::make_unique<ConvertProcess>(Dir.Path(),
                                                    std::vector<std::string>{"--out", "out", At("three.pdf")},
                                                    std::vector<std::string>{"TMPDIR=" + Tmp().string()}));
  std::set<std::string> said;
  for (const auto& run : runs) {
    EXPECT_EQ(run->Finish(), 0) << run->Err();
    said.insert(run->Out());
  }
  EXPECT_EQ(said.size(), static_cast<size_t>(kRuns));
  EXPECT_EQ(Dir.Files("out"), (std::vector<std::string>{"three.rtf", "three_1.rtf", "three_2.rtf", "three_3.rtf"}));
  for (const std::string& name : Dir.Files("out"))
    EXPECT_EQ(apptest::ReadFile(Dir.Path() / "out" / name), apptest::ReadFile(Dir.Path() / "out/three.rtf"));
  EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
}

TEST_F(ConvertProgram, TwoSignalsAtOnceDuringTheOfficeStepLeaveNoProfileAndNoOfficeProgram) {
  // An office program that keeps making its profile, as a real one writes
  // into it while it works.
  const std::filesystem::path pids = Dir.Path() / "pids";
  // clang-format off
  const std::filesystem::path office = Dir.Write(
      "office", "#!/bin/sh\n"
                "for a; do case \"$a\" in -env:UserInstallation=file://*) profile=${a#-env:UserInstallation=file://};; "
                "esac; done\n"
                "sleep 60 &\n"
                "echo $$ $! > '" + pids.string() + "'\n"
                "while :; do mkdir -p \"$profile/user\"; touch \"$profile/user/registrymodifications.xcu\"; "
                "sleep 0.01; done\n");
  // clang-format on
  chmod(office.c_str(), 0755);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove_all(Dir.Path() / "out");
    std::filesystem::remove(pids);
    ConvertProcess run(Dir.Path(), {"--format", "doc", "--out", "out", At("thirty.pdf")},
                       {"TMPDIR=" + Tmp().string(), "DOCOVIA_SOFFICE=" + office.string()});
    ASSERT_TRUE(run.WaitUntil([&] { return apptest::OfficeStarted(Tmp()) && std::filesystem::exists(pids); }))
        << run.Err();
    run.Signal(signal);
    run.Signal(signal);
    EXPECT_EQ(run.FinishWithin(120), 128 + signal) << run.Err();
    EXPECT_NE(run.Err().find("docovia-convert: interrupted\n"), std::string::npos) << run.Err();
    EXPECT_EQ(run.Out(), "");
    std::ifstream ids(pids);
    for (pid_t pid; ids >> pid;) EXPECT_TRUE(apptest::ProcessGone(pid)) << pid;
    // Time enough for an office program left running to make its profile again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out"));
  }
}

}  // namespace
