// The window program's run, from start-up to its exit status.
#pragma once

#include <functional>

namespace app {

class TfrmMain;

// Shows the main window and runs the program until it closes. An interrupt
// (SIGINT, SIGTERM, SIGHUP) closes the window as the user would, which
// stops a running conversion with its office program and dismisses every
// window waiting for an answer, removes what the run made and ends the
// program with 128 plus the signal's number. Shown, when given, is called
// from the event loop once the window is shown, for a caller that drives it.
// Call it first in main, before any thread starts.
int RunWindowProgram(int argc, char** argv, const std::function<void(TfrmMain& Main)>& Shown = {});

}  // namespace app
