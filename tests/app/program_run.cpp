/*
 * Starts a program in a child process with its output and error streams tied to two pipes, then
 * gathers what it writes. WaitUntil, Finish and FinishWithin all read through Drain, which polls
 * both pipes and appends to the two texts, so the child is read while it runs. A finished wait
 * sets FPid to -1, which tells the destructor that there is nothing left to kill or reap.
 */
#include "tests/app/program_run.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace apptest {

namespace {

// A closed write end may show as POLLHUP alone, so that counts as readable too: the read then
// gives 0 and marks the pipe closed.
void ReadInto(const pollfd& Fd, std::string& Text, bool& Open) {
  if (!Open || !(Fd.revents & (POLLIN | POLLHUP))) return;
  char buffer[4096];
  const ssize_t n = read(Fd.fd, buffer, sizeof buffer);
  if (n <= 0)
    Open = false;
  else
    Text.append(buffer, static_cast<size_t>(n));
}

int StatusOf(int Status) { return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status); }

}  // namespace

ProgramRun::ProgramRun(const std::string& Program, const std::filesystem::path& Folder,
                       const std::vector<std::string>& Args, const std::vector<std::string>& Env) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return;
  std::vector<std::string> argStore{Program};
  argStore.insert(argStore.end(), Args.begin(), Args.end());
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // Names are compared up to the equals sign, so HOME=/a in Env drops an inherited HOME=/b and
    // the child gets one HOME.
    for (const std::string& change : Env)
      replaced |= entry.substr(0, entry.find('=')) == change.substr(0, change.find('='));
    if (!replaced) envStore.push_back(entry);
  }
  envStore.insert(envStore.end(), Env.begin(), Env.end());
  std::vector<char*> argv, envp;
  // The arrays point into the strings of both stores, which must not grow or go before the spawn.
  for (std::string& a : argStore) argv.push_back(a.data());
  for (std::string& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, Folder.c_str());
  // A shell starts it with the interrupt signals at their defaults, unblocked.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (posix_spawn(&FPid, argv[0], &actions, &attr, argv.data(), envp.data()) != 0) FPid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent's copies of the write ends must go, or the pipes would never report their end and
  // Finish would not return.
  close(out[1]);
  close(err[1]);
  FOut = out[0];
  FErr = err[0];
}

ProgramRun::~ProgramRun() {
  if (FPid > 0) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  close(FOut);
  close(FErr);
}

bool ProgramRun::WaitUntil(const std::function<bool()>& Done) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!Done()) {
    // Done is asked once more, since the last read may have brought the text it waits for.
    if (!Drain(50) || std::chrono::steady_clock::now() > guard) return Done();
  }
  return true;
}

void ProgramRun::Signal(int Number) const { kill(FPid, Number); }

int ProgramRun::Finish() {
  // Reading to the end comes before waitpid: a child blocked on a full pipe would never exit.
  while (Drain(-1)) {
  }
  int status = 0;
  waitpid(FPid, &status, 0);
  FPid = -1;
  return StatusOf(status);
}

int ProgramRun::FinishWithin(int Seconds) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  int status = 0;
  for (;;) {
    Drain(50);
    if (waitpid(FPid, &status, WNOHANG) == FPid) break;
    if (std::chrono::steady_clock::now() > guard) return -1;
  }
  FPid = -1;
  // What it wrote last; a child it left behind may hold its output open.
  for (int i = 0; i < 100 && Drain(0);) ++i;
  return StatusOf(status);
}

bool ProgramRun::Drain(int Timeout) {
  pollfd fds[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};
  if (FOutOpen + FErrOpen == 0) return false;
  if (poll(fds, 2, Timeout) <= 0) return true;
  ReadInto(fds[0], FOutText, FOutOpen);
  ReadInto(fds[1], FErrText, FErrOpen);
  return FOutOpen || FErrOpen;
}

}  // namespace apptest
