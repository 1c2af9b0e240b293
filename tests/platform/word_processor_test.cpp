#include "platform/word_processor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <atomic>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/file.h"
#include "platform/task.h"
#include "platform/temp_file.h"

namespace platform {
namespace {

// A folder with a stand-in office program made of Script.
class FakeOffice {
 public:
  explicit FakeOffice(const std::string& Script) : FDir(CreateTempFolder()) {
    FProgram = Utf16ToUtf8(FDir) + "/office";
    std::ofstream(FProgram) << "#!/bin/sh\n" << Script << "\n";
    chmod(FProgram.c_str(), 0755);
    std::ofstream(Utf16ToUtf8(FDir) + "/in.rtf") << "{\\rtf1 x}";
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
  EXPECT_EQ(words.ConvertFiles({office.Input()}, wpFormatDOCX, office.Dir(), error),
            std::vector<std::u16string>{u""});
  setenv("WRITE", "1", 1);
  EXPECT_EQ(words.ConvertFiles({office.Input()}, wpFormatDOCX, office.Dir(), error),
            std::vector<std::u16string>{office.Dir() + u"/in.docx"});
  unsetenv("WRITE");
  EXPECT_TRUE(error.empty());
}

TEST(WordProcessor, ARunPastItsLimitIsStopped) {
  FakeOffice office("sleep 30");
  WordProcessor words(office.Program());
  words.SetTimeLimit(std::chrono::seconds(1), std::chrono::seconds(0));
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(words.ConvertFiles({office.Input()}, wpFormatDOC, office.Dir(), error),
            std::vector<std::u16string>{u""});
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

TEST(WordProcessor, MissingProgramIsReported) {
  WordProcessor words("/nonexistent/office");
  EXPECT_FALSE(words.Available());
  std::string error;
  EXPECT_EQ(words.ConvertFiles({u"/tmp/x.rtf"}, wpFormatDOC, u"/tmp", error), std::vector<std::u16string>{u""});
  EXPECT_NE(error.find("not found"), std::string::npos);
}

TEST(Task, ParametersCancellationAndTheEndNoticeOnTheMainThread) {
  TCallQueue queue;
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id bodyThread, endThread;
  bool sawStop = false, ended = false;
  std::atomic<bool> started = false;
  TTask task("Job", [&](TTask& T) {
    bodyThread = std::this_thread::get_id();
    EXPECT_EQ(*T.Param<int>("n"), 7);
    EXPECT_EQ(T.Param<std::string>("n"), nullptr);
    started = true;
    while (!T.CancellationToken().stop_requested()) std::this_thread::yield();
    sawStop = true;
    throw std::runtime_error("stays on its thread");
  });
  task.SetParameter("n", 7);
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
