#include "tests/support/virtual_display.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace testsupport {

namespace {

constexpr char kMarker[] = "DOCOVIA_VIRTUAL_DISPLAY";

}  // namespace

bool UnderVirtualDisplay() { return std::getenv(kMarker) != nullptr; }

int RunUnderVirtualDisplay(const std::string& Test) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) return -1;
  const std::string Program = std::filesystem::read_symlink("/proc/self/exe").string();
  // The copy must not pick an off-screen or Wayland platform from the
  // environment of the first program.
  const std::string Command = "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY " + std::string(kMarker) +
                              "=1 xvfb-run -a -s '-screen 0 640x480x24' '" + Program + "' --gtest_filter='" + Test +
                              "'";
  const int Status = std::system(Command.c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128;
}

void HideDisplay() {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
}

}  // namespace testsupport
