#include "platform/runtime/child_groups.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Process-wide, as the temporary paths are: an interrupt concerns the whole
// process, whichever thread started the child.
class TChildGroups {
 public:
  static TChildGroups& Instance() {
    static TChildGroups groups;
    return groups;
  }

  void Add(pid_t Leader) {
    const std::lock_guard<std::mutex> hold(FLock);
    FLeaders.push_back(Leader);
  }
  void Remove(pid_t Leader) {
    const std::lock_guard<std::mutex> hold(FLock);
    FLeaders.erase(std::remove(FLeaders.begin(), FLeaders.end(), Leader), FLeaders.end());
  }
  void StopAll() {
    const std::lock_guard<std::mutex> hold(FLock);
    for (const pid_t leader : FLeaders) kill(-leader, SIGKILL);
    for (const pid_t leader : FLeaders) {
      // Left unreaped: its owner may still be waiting for it.
      siginfo_t info{};
      while (waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
      }
    }
    // Its helpers in the group die with it; give them a moment to be gone.
    if (!FLeaders.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

 private:
  std::mutex FLock;
  std::vector<pid_t> FLeaders;
};

}  // namespace

void TrackProcessGroup(pid_t Leader) { TChildGroups::Instance().Add(Leader); }

void UntrackProcessGroup(pid_t Leader) { TChildGroups::Instance().Remove(Leader); }

void StopTrackedProcessGroups() { TChildGroups::Instance().StopAll(); }

}  // namespace platform
