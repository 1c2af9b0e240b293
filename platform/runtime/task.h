// A background task: a named body run on its own thread with a cancellation
// token, whose end is announced on the thread that started it. The body
// carries what it works on.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace platform {

// Queues a call for the main thread (a window system's event queue, or a
// loop of the program's own).
using TMainThreadPost = std::function<void(std::function<void()>)>;

// The main thread's own queue of calls, for programs without a window
// system's event loop.
class TCallQueue {
 public:
  // A poster that queues on this queue; it must not outlive it.
  TMainThreadPost Poster();
  // Runs queued calls on the calling thread until Done answers true.
  void RunUntil(const std::function<bool()>& Done);

 private:
  std::mutex FLock;
  std::condition_variable FReady;
  std::deque<std::function<void()>> FCalls;
};

class TTask {
 public:
  using TBody = std::function<void(TTask& Task)>;

  TTask(std::string Name, TBody Body);
  // Cancels a task still running and waits for its thread.
  ~TTask();
  TTask(const TTask&) = delete;
  TTask& operator=(const TTask&) = delete;

  const std::string& Name() const { return FName; }

  // Starts the body on a new thread. When it ends (normally, by an exception
  // it let through, or after a cancel) OnTerminated is handed to Post, so it
  // runs on the main thread. A second Run does nothing.
  void Run(TMainThreadPost Post, std::function<void()> OnTerminated);
  // Signals the cancellation token; the body decides where it stops.
  void Cancel();
  std::stop_token CancellationToken() const { return FStop.get_token(); }
  // Asks the body to stop as soon as it can, its work unfinished (the
  // program is being interrupted or closed): signals the abort token and the
  // cancellation token.
  void Abort();
  std::stop_token AbortToken() const { return FAbort.get_token(); }
  // Blocks until the body has returned.
  void WaitFor();

 private:
  std::string FName;
  TBody FBody;
  std::stop_source FStop;
  std::stop_source FAbort;
  std::jthread FThread;
};

}  // namespace platform
