/*
 * Runs a body on a thread of its own and hands the notice of its end to a poster, such as a queue
 * whose calls run on the thread that drains it.
 */
#include "platform/runtime/task.h"

#include <utility>

namespace platform {

TMainThreadPost TCallQueue::Poster() {
  return [this](std::function<void()> Call) {
    {
      const std::lock_guard<std::mutex> hold(FLock);
      FCalls.push_back(std::move(Call));
    }
    FReady.notify_one();
  };
}

void TCallQueue::RunUntil(const std::function<bool()>& Done) {
  while (!Done()) {
    std::function<void()> call;
    {
      std::unique_lock<std::mutex> hold(FLock);
      FReady.wait(hold, [this] { return !FCalls.empty(); });
      call = std::move(FCalls.front());
      FCalls.pop_front();
    }
    // Run with the lock released, so that the call may itself post to this queue without blocking
    // on it.
    call();
  }
}

TTask::TTask(std::string Name, TBody Body) : FName(std::move(Name)), FBody(std::move(Body)) {}

TTask::~TTask() {
  // Without the stop first, the join would last as long as the body chose to run.
  Cancel();
  WaitFor();
}

void TTask::Run(TMainThreadPost Post, std::function<void()> OnTerminated) {
  if (FThread.joinable()) return;
  FThread = std::jthread([this, post = std::move(Post), onTerminated = std::move(OnTerminated)] {
    // Nothing crosses the thread boundary as an exception: the end notice
    // comes whatever way the body left.
    try {
      FBody(*this);
    } catch (...) {
    }
    if (post && onTerminated) post(onTerminated);
  });
}

void TTask::Cancel() { FStop.request_stop(); }

void TTask::Abort() {
  FAbort.request_stop();
  FStop.request_stop();
}

void TTask::WaitFor() {
  // A thread cannot join itself, so a wait from inside the body returns at once.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

}  // namespace platform
