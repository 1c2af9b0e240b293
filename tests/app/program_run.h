// A program of the suite run as a user runs it, in a child process: its
// output collected as it comes, signals sent to it, its exit status.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace apptest {

class ProgramRun {
 public:
  // Program in Folder with Args, its environment changed by Env
  // ("NAME=value"), the interrupt signals at their defaults as a shell
  // leaves them.
  ProgramRun(const std::string& Program, const std::filesystem::path& Folder, const std::vector<std::string>& Args,
             const std::vector<std::string>& Env);
  // Kills a program still running.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Collects output until Done answers true; false when the program closed
  // its output first (it ended), or after a generous guard against a hang.
  bool WaitUntil(const std::function<bool()>& Done);
  void Signal(int Number) const;
  // Waits for the end: the exit status, or 128 plus the signal that ended it.
  int Finish();
  // As Finish, but kills a program still running after Seconds and answers
  // -1: for a program that might hang.
  int FinishWithin(int Seconds);
  const std::string& Out() const { return FOutText; }
  const std::string& Err() const { return FErrText; }

 private:
  // Reads what is there within Timeout ms; false once both pipes are closed.
  bool Drain(int Timeout);

  pid_t FPid = -1;
  int FOut = -1;
  int FErr = -1;
  bool FOutOpen = true;
  bool FErrOpen = true;
  std::string FOutText;
  std::string FErrText;
};

}  // namespace apptest
