#include "platform/office/word_processor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "platform/codecs/zip_archive.h"
#include "platform/office/docx_package.h"
#include "platform/office/rtf_document_reader.h"
#include "platform/runtime/file.h"
#include "platform/runtime/task.h"
#include "platform/runtime/temp_file.h"

namespace platform {
namespace {

// A folder with a stand-in office program made of Script.
class FakeOffice {
 public:
  explicit FakeOffice(const std::string& Script) : FDir(CreateTempFolder()) {
    FProgram = Utf16ToUtf8(FDir) + "/office";
    std::ofstream(FProgram) << "#!/bin/sh\n" << Script << "\n";
    chmod(FProgram.c_str(), 0755);
    // A control word our own reader does not know: the office program makes
    // even the DOCX.
    std::ofstream(Utf16ToUtf8(FDir) + "/in.rtf") << "{\\rtf1\\unknownword x}";
  }
  ~FakeOffice() { RemoveFolderTree(FDir); }
  const std::string& Program() const { return FProgram; }
  std::u16string Input() const { return FDir + u"/in.rtf"; }
  const std::u16string& Dir() const { return FDir; }

 private:
  std::u16string FDir;
  std::string FProgram;
};

TEST(WordProcessor, OnlyAFileWrittenCountsAsConverted) {
  // Exits 0 whatever happens, like the real one; writes only when told to.
  FakeOffice office(
      "out=''; prev=''; for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
      "[ -n \"$WRITE\" ] && touch \"$out/in.docx\"; exit 0");
  WordProcessor words(office.Program());
  ASSERT_TRUE(words.Available());
  std::string error;
  unsetenv("WRITE");
  EXPECT_EQ(words.ConvertFiles({office.Input()}, wpFormatDOCX, office.Dir(), error), std::vector<std::u16string>{u""});
  setenv("WRITE", "1", 1);
  EXPECT_EQ(words.ConvertFiles({office.Input()}, wpFormatDOCX, office.Dir(), error),
            std::vector<std::u16string>{office.Dir() + u"/in.docx"});
  unsetenv("WRITE");
  EXPECT_TRUE(error.empty());
}

TEST(WordProcessor, ADocIsSavedFromTheDocxInASecondRun) {
  // Notes each run's filter and source and writes the file asked for.
  FakeOffice office(
      "out=''; prev=''; for a; do [ \"$prev\" = --outdir ] && out=$a; [ \"$prev\" = --convert-to ] && f=$a; prev=$a; "
      "done\nsrc=$a; base=$(basename \"${src%.*}\"); echo \"$f|$src\" >> \"$LOG\"; touch \"$out/$base.${f%%:*}\"");
  const std::string log = Utf16ToUtf8(office.Dir()) + "/log";
  setenv("LOG", log.c_str(), 1);
  WordProcessor words(office.Program());
  std::string error;
  EXPECT_EQ(words.ConvertFiles({office.Input()}, wpFormatDOC, office.Dir(), error),
            std::vector<std::u16string>{office.Dir() + u"/in.doc"});
  unsetenv("LOG");
  std::ifstream runs(log);
  std::string first, second;
  ASSERT_TRUE(std::getline(runs, first) && std::getline(runs, second));
  EXPECT_EQ(first, "docx:MS Word 2007 XML|" + Utf16ToUtf8(office.Input()));
  EXPECT_EQ(second.rfind("doc:MS Word 97|", 0), 0u) << second;
  const std::string source = second.substr(second.find('|') + 1);
  EXPECT_EQ(std::filesystem::path(source).filename(), "in.docx");
  // The DOCX was made in a folder of its own, gone with it.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(source).parent_path()));
}

TEST(WordProcessor, OurOwnWriterMakesTheDocxAndTheOfficeProgramOnlyWhatItCannotRead) {
  // Notes each source it is given and writes the DOCX asked for.
  FakeOffice office(
      "out=''; prev=''; for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
      "for a; do case \"$a\" in *.rtf) echo \"$a\" >> \"$LOG\";"
      " cp \"$WHOLE\" \"$out/$(basename \"$a\" .rtf).docx\";; esac; done");
  const std::string dir = Utf16ToUtf8(office.Dir());
  std::ofstream(dir + "/ours.rtf")
      << "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\sectd{\\pard\\f0\\fs20 Ours\\par}\\sect}";
  std::ofstream(dir + "/whole.docx", std::ios::binary) << WriteZipArchive({{"word/document.xml", "<w:document/>"}});
  const std::string log = dir + "/log";
  setenv("LOG", log.c_str(), 1);
  setenv("WHOLE", (dir + "/whole.docx").c_str(), 1);
  WordProcessor words(office.Program());
  std::string error;
  std::vector<std::string> warnings;
  const std::vector<std::u16string> written = words.ConvertFiles({office.Dir() + u"/ours.rtf", office.Input()},
                                                                 wpFormatDOCX, office.Dir(), error, {}, &warnings);
  unsetenv("LOG");
  unsetenv("WHOLE");
  EXPECT_EQ(written, (std::vector<std::u16string>{office.Dir() + u"/ours.docx", office.Dir() + u"/in.docx"})) << error;
  // Only the source our reader does not understand went to the office
  // program, with a warning that names what it did not know.
  std::ifstream runs(log);
  std::string source, more;
  ASSERT_TRUE(std::getline(runs, source));
  EXPECT_EQ(source, Utf16ToUtf8(office.Input()));
  EXPECT_FALSE(std::getline(runs, more)) << more;
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "");
  EXPECT_NE(warnings[1].find("\\unknownword"), std::string::npos) << warnings[1];
  std::ifstream ours(dir + "/ours.docx", std::ios::binary);
  std::vector<TZipEntry> parts;
  ASSERT_TRUE(ReadZipArchive({std::istreambuf_iterator<char>(ours), std::istreambuf_iterator<char>()}, parts));
  std::string document;
  for (const TZipEntry& part : parts)
    if (part.Name == "word/document.xml") document = part.Data;
  EXPECT_NE(document.find(">Ours<"), std::string::npos) << document;
}

TEST(WordProcessor, ARunPastItsLimitIsStopped) {
  FakeOffice office("sleep 30");
  WordProcessor words(office.Program());
  words.SetTimeLimit(std::chrono::seconds(1), std::chrono::seconds(0));
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(words.ConvertFiles({office.Input()}, wpFormatDOC, office.Dir(), error), std::vector<std::u16string>{u""});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(error.find("stopped"), std::string::npos);
}

TEST(WordProcessor, AnAbortStopsTheOfficeProgramAndItsChildren) {
  // Notes its own number and its child's (whole, when the file appears),
  // then waits for the child.
  FakeOffice office("sleep 30 & echo $$ $! > \"$PIDS.new\"; mv \"$PIDS.new\" \"$PIDS\"; wait");
  WordProcessor words(office.Program());
  std::stop_source abort;
  const std::string pids = Utf16ToUtf8(office.Dir()) + "/pids";
  setenv("PIDS", pids.c_str(), 1);
  std::thread aborter([&] {
    while (!std::filesystem::exists(pids)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    abort.request_stop();
  });
  std::string error;
  EXPECT_EQ(words.ConvertFiles({office.Input()}, wpFormatDOCX, office.Dir(), error, abort.get_token()),
            std::vector<std::u16string>{u""});
  aborter.join();
  unsetenv("PIDS");
  EXPECT_EQ(error, "interrupted");
  std::ifstream numbers(pids);
  int count = 0;
  for (pid_t pid; numbers >> pid; ++count) {
    // The office program is reaped; its child is gone or a zombie of a parent
    // that does not reap. A killed process takes a moment to die on a busy
    // machine, so its state is read until it is dead, for at most 10 s.
    std::string fields;
    for (int tries = 0; tries < 1000; ++tries) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      if (!std::getline(stat, fields) || fields[fields.rfind(')') + 2] == 'Z') {
        fields.clear();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fields.empty()) << fields;
  }
  EXPECT_EQ(count, 2);
}

TEST(WordProcessor, AStopKeepsTheOutputsTheOfficeProgramHadFinished) {
  // Writes each source's output in turn (a copy of $WHOLE, or a few bytes as
  // of a document cut short), then notes that it has and waits to be stopped.
  FakeOffice office(
      "out=''; prev=''; for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
      "for a; do case \"$a\" in *.rtf) f=\"$out/$(basename \"$a\" .rtf).docx\";"
      " if [ -n \"$WHOLE\" ]; then cp \"$WHOLE\" \"$f\"; else echo PK > \"$f\"; fi;; esac; done\n"
      "touch \"$READY\"; sleep 30 & wait");
  const std::string dir = Utf16ToUtf8(office.Dir());
  std::ofstream(dir + "/second.rtf") << "{\\rtf1\\unknownword y}";
  std::ofstream(dir + "/whole.docx", std::ios::binary) << WriteZipArchive({{"word/document.xml", "<w:document/>"}});
  const std::string ready = dir + "/ready";
  setenv("READY", ready.c_str(), 1);
  const struct {
    bool Whole;
    std::vector<std::u16string> Sources;
    std::vector<std::string> Kept;
  } cases[] = {
      // The program had gone on to the second source: the first is finished.
      {false, {office.Input(), office.Dir() + u"/second.rtf"}, {"in.docx", ""}},
      // A package that reads whole is finished; a cut one is not.
      {true, {office.Input()}, {"in.docx"}},
      {false, {office.Input()}, {""}},
  };
  for (const auto& c : cases) {
    const std::u16string out = CreateTempFolder();
    if (c.Whole)
      setenv("WHOLE", (dir + "/whole.docx").c_str(), 1);
    else
      unsetenv("WHOLE");
    std::filesystem::remove(ready);
    WordProcessor words(office.Program());
    std::stop_source stop;
    std::thread stopper([&] {
      while (!std::filesystem::exists(ready)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      stop.request_stop();
    });
    std::string error;
    const std::vector<std::u16string> written = words.ConvertFiles(c.Sources, wpFormatDOCX, out, error,
                                                                   stop.get_token());
    stopper.join();
    ASSERT_EQ(written.size(), c.Kept.size());
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i], c.Kept[i].empty() ? u"" : out + u"/" + Utf8ToUtf16(c.Kept[i])) << i;
      // What does not count is not left behind either.
      const std::string stem = std::filesystem::path(Utf16ToUtf8(c.Sources[i])).stem().string();
      const std::filesystem::path file(Utf16ToUtf8(out) + "/" + stem + ".docx");
      EXPECT_EQ(std::filesystem::exists(file), !c.Kept[i].empty()) << file;
    }
    RemoveFolderTree(out);
  }
  unsetenv("WHOLE");
  unsetenv("READY");
}

TEST(WordProcessor, AStopMakesOurDocxWriterGiveUpAndLeaveNoFile) {
  // Any office program run would be noted.
  FakeOffice office("echo ran >> \"$LOG\"");
  const std::string dir = Utf16ToUtf8(office.Dir());
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\sectd{\\pard\\f0\\fs20 Ours\\par}\\sect}";
  std::ofstream(dir + "/ours.rtf") << rtf;
  std::stop_source stop;
  stop.request_stop();
  // Each step of the writer looks at the request on its own.
  TWordDocument document;
  std::string why;
  EXPECT_FALSE(ReadRtfDocument(rtf, document, why, stop.get_token()));
  EXPECT_EQ(why, "interrupted");
  ASSERT_TRUE(ReadRtfDocument(rtf, document, why)) << why;
  EXPECT_FALSE(WriteDocxPackage(document).empty());
  EXPECT_EQ(WriteDocxPackage(document, stop.get_token()), "");
  EXPECT_EQ(WriteZipArchive({{"a.xml", "<a/>"}}, stop.get_token()), "");
  // A stopped conversion writes no document, half made or whole, and hands
  // nothing to the office program.
  const std::string log = dir + "/log";
  setenv("LOG", log.c_str(), 1);
  WordProcessor words(office.Program());
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_EQ(words.ConvertFiles({office.Dir() + u"/ours.rtf", office.Input()}, wpFormatDOCX, office.Dir(), error,
                               stop.get_token(), &warnings),
            (std::vector<std::u16string>{u"", u""}));
  unsetenv("LOG");
  EXPECT_EQ(error, "interrupted");
  EXPECT_EQ(warnings, (std::vector<std::string>{"", ""}));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"in.rtf", "office", "ours.rtf"}));
}

TEST(WordProcessor, ADocxHoldsItsPositionedRunsAsFramedParagraphs) {
  WordProcessor words;
  if (!words.Available()) GTEST_SKIP() << "no office program";
  const std::u16string dir = CreateTempFolder();
  ASSERT_FALSE(dir.empty());
  // Two positioned runs, as the RTF writer writes them, on each of two pages.
  std::ofstream(Utf16ToUtf8(dir) + "/doc.rtf")
      << "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\paperw12240\\paperh15840\\sectd"
         "{\\pard\\pvpg\\phpg\\posy720\\posx1440\\absw2000\\overlay\\f0\\fs20 First run\\par}"
         "{\\pard\\pvpg\\phpg\\posy720\\posx4000\\absw1500\\charscalex90\\overlay\\f0\\fs20 Second run\\par}"
         "\\sect\\sectd{\\pard\\pvpg\\phpg\\posy1440\\posx1440\\overlay\\f0\\fs20 Third run\\par}"
         "{\\pard\\pvpg\\phpg\\posy2000\\posx1440\\overlay\\f0\\fs20 Fourth run\\par}}";
  std::string error;
  const std::vector<std::u16string> written = words.ConvertFiles({dir + u"/doc.rtf"}, wpFormatDOCX, dir, error);
  ASSERT_EQ(written, std::vector<std::u16string>{dir + u"/doc.docx"}) << error;
  std::ifstream in(Utf16ToUtf8(written[0]), std::ios::binary);
  std::vector<TZipEntry> parts;
  ASSERT_TRUE(ReadZipArchive({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, parts));
  std::string xml;
  for (const TZipEntry& part : parts)
    if (part.Name == "word/document.xml") xml = part.Data;
  EXPECT_EQ(xml.find("w:txbxContent"), std::string::npos);
  EXPECT_EQ(xml.find("w:drawing"), std::string::npos);
  // Runs of one line share a frame at the first run's place, the next one
  // after a tab to a stop at its own place; runs on other lines have frames
  // of their own.
  const struct {
    const char* Text;
    const char* Place;
  } frames[] = {{"First run", "w:x=\"1440\" w:y=\"720\""},
                {"Third run", "w:x=\"1440\" w:y=\"1440\""},
                {"Fourth run", "w:x=\"1440\" w:y=\"2000\""}};
  size_t from = 0;
  for (const auto& run : frames) {
    const size_t text = xml.find(std::string(">") + run.Text + "<", from);
    ASSERT_NE(text, std::string::npos) << run.Text;
    const size_t paragraph = xml.rfind("<w:p>", text);
    const size_t frame = xml.find("<w:framePr ", paragraph);
    ASSERT_LT(frame, text) << run.Text;
    const std::string framing = xml.substr(frame, xml.find("/>", frame) - frame);
    EXPECT_NE(framing.find(run.Place), std::string::npos) << framing;
    EXPECT_NE(framing.find("w:wrap=\"none\""), std::string::npos) << framing;
    from = text;
  }
  const size_t first = xml.find(">First run<");
  const size_t second = xml.find(">Second run<");
  ASSERT_NE(second, std::string::npos);
  const std::string line = xml.substr(first, second - first);
  EXPECT_EQ(line.find("</w:p>"), std::string::npos) << line;
  EXPECT_NE(line.find("<w:tab/>"), std::string::npos) << line;
  EXPECT_NE(xml.rfind("<w:tab w:val=\"left\" w:pos=\"2560\"/>", first), std::string::npos);
  // The first page's frames stay in its section, before the break.
  EXPECT_LT(xml.find("Second run"), xml.find("<w:sectPr"));
  EXPECT_GT(xml.find("Third run"), xml.find("<w:sectPr"));
  // A DOC is written too, through the DOCX: a compound file.
  ASSERT_EQ(words.ConvertFiles({dir + u"/doc.rtf"}, wpFormatDOC, dir, error),
            std::vector<std::u16string>{dir + u"/doc.doc"})
      << error;
  std::ifstream doc(Utf16ToUtf8(dir) + "/doc.doc", std::ios::binary);
  std::string magic(8, '\0');
  doc.read(magic.data(), 8);
  EXPECT_EQ(magic, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  RemoveFolderTree(dir);
}

TEST(WordProcessor, MissingProgramIsReported) {
  WordProcessor words("/nonexistent/office");
  EXPECT_FALSE(words.Available());
  std::string error;
  EXPECT_EQ(words.ConvertFiles({u"/tmp/x.rtf"}, wpFormatDOC, u"/tmp", error), std::vector<std::u16string>{u""});
  EXPECT_NE(error.find("not found"), std::string::npos);
}

TEST(Task, CancellationAndTheEndNoticeOnTheMainThread) {
  TCallQueue queue;
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id bodyThread, endThread;
  bool sawStop = false, ended = false;
  std::atomic<bool> started = false;
  TTask task("Job", [&](TTask& T) {
    bodyThread = std::this_thread::get_id();
    started = true;
    while (!T.CancellationToken().stop_requested()) std::this_thread::yield();
    sawStop = true;
    throw std::runtime_error("stays on its thread");
  });
  task.Run(queue.Poster(), [&] {
    endThread = std::this_thread::get_id();
    ended = true;
  });
  while (!started) std::this_thread::yield();
  task.Cancel();
  queue.RunUntil([&] { return ended; });
  task.WaitFor();
  EXPECT_TRUE(sawStop);
  EXPECT_NE(bodyThread, main);
  EXPECT_EQ(endThread, main);
}

}  // namespace
}  // namespace platform
