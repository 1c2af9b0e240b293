#include "tests/support/virtual_display.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testsupport {

namespace {

constexpr char kMarker[] = "DOCOVIA_VIRTUAL_DISPLAY";

}  // namespace

bool UnderVirtualDisplay() { return std::getenv(kMarker) != nullptr; }

int RunUnderVirtualDisplay(const std::string& Test) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) return -1;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  // Copies started side by side begin their search for a free server
  // number at different places. A copy must not pick an off-screen or
  // Wayland platform from the environment of the first program. Its display
  // application lives until the process ends, by design, so what the display
  // libraries still hold then is not counted as leaked in a sanitised build.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string asanOptions = (sanitizer != nullptr && *sanitizer != 0 ? std::string(sanitizer) + ":" : "") +
                                  "detect_leaks=0";
  const std::string command = "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY ASAN_OPTIONS='" + asanOptions + "' " +
                              std::string(kMarker) + "=1 xvfb-run -a -n " + std::to_string(100 + ::getpid() % 20000) +
                              " -s '-screen 0 640x480x24' '" + program + "' --gtest_filter='" + Test + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void HideDisplay() {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
}

}  // namespace testsupport
