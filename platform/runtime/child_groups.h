// The process groups of child programs still running (the office program
// and its helpers). A program ended by a second interrupt leaves at once,
// without the orderly stop that ends them: it ends them here first, as a
// child left running would go on writing into the folders being removed.
#pragma once

#include <sys/types.h>

namespace platform {

// Group Leader (a child of ours that leads its own group) is running.
// Untrack it once it has ended but before it is reaped, so that its number
// never stands for another process while it is tracked. Safe from any thread.
void TrackProcessGroup(pid_t Leader);
void UntrackProcessGroup(pid_t Leader);
// Kills every tracked group and waits until each leader has ended.
void StopTrackedProcessGroups();

}  // namespace platform
