#include "platform/runtime/interrupt_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <utility>

#include "platform/runtime/child_groups.h"
#include "platform/runtime/temp_file.h"

namespace platform {

namespace {

// A signal ignored when the program starts (SIGHUP under nohup, SIGINT for
// a job a shell started in the background) stays ignored.
sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&set, signal);
  }
  return set;
}

}  // namespace

TInterruptWatcher::TInterruptWatcher(THandler OnInterrupt, std::string LastWords)
    : FOnInterrupt(std::move(OnInterrupt)), FLastWords(std::move(LastWords)) {
  const sigset_t set = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  FSignalFd = signalfd(-1, &set, SFD_CLOEXEC);
  if (pipe2(FStopPipe, O_CLOEXEC) != 0) FStopPipe[0] = FStopPipe[1] = -1;
  if (FSignalFd >= 0 && FStopPipe[0] >= 0) FThread = std::thread([this] { Watch(); });
}

TInterruptWatcher::~TInterruptWatcher() {
  if (FThread.joinable()) {
    const char stop = 0;
    (void)!write(FStopPipe[1], &stop, 1);
    FThread.join();
  }
  for (const int fd : {FSignalFd, FStopPipe[0], FStopPipe[1]})
    if (fd >= 0) close(fd);
}

void TInterruptWatcher::Watch() {
  pollfd fds[2] = {{FSignalFd, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    signalfd_siginfo info;
    if (read(FSignalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    const int signal = static_cast<int>(info.ssi_signo);
    int none = 0;
    if (FSignal.compare_exchange_strong(none, signal)) {
      if (FOnInterrupt) FOnInterrupt(signal);
      continue;
    }
    // A second signal means the user will not wait for the orderly stop:
    // end the children, which would go on writing, take away what was made
    // and end now.
    StopTrackedProcessGroups();
    RemoveTrackedPaths();
    if (!FLastWords.empty()) (void)!write(STDERR_FILENO, FLastWords.data(), FLastWords.size());
    _exit(ExitStatus(FSignal.load()));
  }
}

}  // namespace platform
