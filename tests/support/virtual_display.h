// Tests that need a display run their body in a copy of the test program
// started under a virtual X server (xvfb-run); the test in the first program
// only waits for it.
#pragma once

#include <string>

namespace testsupport {

// Whether this program is that copy.
bool UnderVirtualDisplay();
// Runs the test named Test ("Suite.Name") in a copy of this program under
// xvfb-run and returns its exit status; -1 when xvfb-run is not installed.
int RunUnderVirtualDisplay(const std::string& Test);
// Makes this process one without a display, whatever session started it.
void HideDisplay();

}  // namespace testsupport
