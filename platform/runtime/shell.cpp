/*
 * Runs xdg-open on the file's path and takes its exit status 0 as success.
 */
#include "platform/runtime/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include "platform/runtime/file.h"

extern char** environ;

namespace platform {

bool ShellOpenFile(const std::u16string& FileName) {
  std::string program = "xdg-open";
  std::string path = PathOfName(FileName);
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  // Waiting also reaps the child, which would otherwise stay behind as a zombie.
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
