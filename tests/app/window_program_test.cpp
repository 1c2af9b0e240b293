// The window program interrupted during a run in which a file has already
// failed: it ends at once, with its office program, its temporary files and
// any partial output gone, also when a question was waiting for an answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/app/app_fixtures.h"
#include "tests/app/program_run.h"

namespace {

TEST(WindowProgram, AnInterruptDuringARunEndsItAtOnceAndLeavesNothing) {
  const struct {
    int Signal;
    bool QuestionOpen;
  } Cases[] = {{SIGTERM, false}, {SIGINT, true}, {SIGHUP, false}};
  apptest::ScratchFolder Dir;
  const std::filesystem::path Tmp = Dir.Path() / "tmp", Out = Dir.Path() / "out", Pids = Dir.Path() / "pids";
  std::filesystem::create_directories(Tmp);
  // Qt makes its runtime folder in the temporary folder when the session
  // names none; that folder is Qt's, not the run's.
  const std::filesystem::path Runtime = Dir.Path() / "runtime";
  std::filesystem::create_directories(Runtime);
  chmod(Runtime.c_str(), 0700);
  const std::filesystem::path Office = Dir.Write("office", apptest::SlowOffice(Pids));
  chmod(Office.c_str(), 0755);
  const std::vector<std::string> Env = {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + Tmp.string(),
                                        "DOCOVIA_SOFFICE=" + Office.string(), "HOME=" + Dir.Path().string(),
                                        "XDG_CONFIG_HOME=" + (Dir.Path() / "config").string(),
                                        "XDG_RUNTIME_DIR=" + Runtime.string()};
  for (const auto& C : Cases) {
    SCOPED_TRACE("signal " + std::to_string(C.Signal) + (C.QuestionOpen ? ", the cancel question open" : ""));
    std::filesystem::remove(Pids);
    const std::filesystem::path Good = Dir.Write("a.pdf", apptest::OneLinePdf("a"));
    const std::filesystem::path Gone = Dir.Write("gone.pdf", apptest::OneLinePdf("gone"));
    std::vector<std::string> Args = {Good.string(), Gone.string(), Out.string()};
    if (C.QuestionOpen) Args.push_back("--ask");
    apptest::ProgramRun Run(DOCOVIA_WINDOW_CHILD, Dir.Path(), Args, Env);
    ASSERT_TRUE(Run.WaitUntil([&] {
      return apptest::OfficeStarted(Tmp) && (!C.QuestionOpen || Run.Out().find("asked\n") != std::string::npos);
    })) << Run.Out() << Run.Err();

    Run.Signal(C.Signal);
    // Nothing waits for an answer that an unattended session never gives.
    EXPECT_EQ(Run.FinishWithin(30), 128 + C.Signal) << Run.Err();
    std::ifstream Numbers(Pids);
    int Count = 0;
    for (int Pid; Numbers >> Pid; ++Count) EXPECT_TRUE(apptest::ProcessGone(Pid)) << Pid;
    EXPECT_EQ(Count, 2);
    EXPECT_EQ(apptest::ProcessesMentioning(Tmp.string()), std::vector<std::string>{});
    EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(Out));
  }
}

}  // namespace
