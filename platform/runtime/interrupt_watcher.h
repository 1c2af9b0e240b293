// The interrupt signals (SIGINT, SIGTERM, SIGHUP) turned into a call on a
// thread of the watcher's own, so that the program stops its work and
// removes what it made outside a signal handler, where nearly nothing may
// be done safely.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace platform {

class TInterruptWatcher {
 public:
  // Called on the watcher's thread for the first signal. It should ask the
  // program to stop and return at once; the program then ends itself.
  using THandler = std::function<void(int Signal)>;

  // Construct it in main before any other thread starts: the signals are
  // blocked in the constructing thread, and threads inherit that, so only
  // the watcher receives them. They stay blocked after it is destroyed. A
  // signal that was ignored when the program started is left alone. A
  // second signal ends the program at once, after writing LastWords to the
  // standard error: the orderly stop that would say them never comes.
  explicit TInterruptWatcher(THandler OnInterrupt, std::string LastWords = {});
  ~TInterruptWatcher();
  TInterruptWatcher(const TInterruptWatcher&) = delete;
  TInterruptWatcher& operator=(const TInterruptWatcher&) = delete;

  // The first signal caught, 0 while none was.
  int Signal() const { return FSignal.load(); }
  // The exit status of a program ended by Signal: 128 plus its number.
  static int ExitStatus(int Signal) { return 128 + Signal; }

 private:
  void Watch();

  THandler FOnInterrupt;
  std::string FLastWords;
  std::atomic<int> FSignal{0};
  int FSignalFd = -1;
  int FStopPipe[2] = {-1, -1};
  std::thread FThread;
};

}  // namespace platform
