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
  } cases[] = {{SIGTERM, false}, {SIGINT, true}, {SIGHUP, false}};
  apptest::ScratchFolder dir;
  const std::filesystem::path tmp = dir.Path() / "tmp", out = dir.Path() / "out", pids = dir.Path() / "pids";
  std::filesystem::create_directories(tmp);
  // Qt makes its runtime folder in the temporary folder when the session
  // names none; that folder is Qt's, not the run's.
  const std::filesystem::path runtime = dir.Path() / "runtime";
  std::filesystem::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  const std::filesystem::path office = dir.Write("office", apptest::SlowOffice(pids));
  chmod(office.c_str(), 0755);
  const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                        "TMPDIR=" + tmp.string(),
                                        "DOCOVIA_SOFFICE=" + office.string(),
                                        "HOME=" + dir.Path().string(),
                                        "XDG_CONFIG_HOME=" + (dir.Path() / "config").string(),
                                        "XDG_RUNTIME_DIR=" + runtime.string()};
  for (const auto& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.Signal) + (c.QuestionOpen ? ", the cancel question open" : ""));
    std::filesystem::remove(pids);
    const std::filesystem::path good = dir.Write("a.pdf", apptest::OneLinePdf("a"));
    const std::filesystem::path gone = dir.Write("gone.pdf", apptest::OneLinePdf("gone"));
    std::vector<std::string> args = {good.string(), gone.string(), out.string()};
    if (c.QuestionOpen) args.push_back("--ask");
    apptest::ProgramRun run(DOCOVIA_WINDOW_CHILD, dir.Path(), args, env);
    ASSERT_TRUE(run.WaitUntil([&] {
      return apptest::OfficeStarted(tmp) && (!c.QuestionOpen || run.Out().find("asked\n") != std::string::npos);
    })) << run.Out()
        << run.Err();

    run.Signal(c.Signal);
    // Nothing waits for an answer that an unattended session never gives.
    EXPECT_EQ(run.FinishWithin(30), 128 + c.Signal) << run.Err();
    std::ifstream numbers(pids);
    int count = 0;
    for (int pid; numbers >> pid; ++count) EXPECT_TRUE(apptest::ProcessGone(pid)) << pid;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(apptest::ProcessesMentioning(tmp.string()), std::vector<std::string>{});
    EXPECT_EQ(dir.Files("tmp"), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
