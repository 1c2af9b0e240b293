// Prints a few results of the engine's foundations: a quick sign of life
// until the converter exists.
#include <cstdio>

#include "platform/stream.h"

int main() {
  platform::TMemoryStream stream;
  stream.WriteString("Docovia");
  std::printf("memory stream: %lld bytes\n", static_cast<long long>(stream.GetSize()));
  std::printf("selfcheck: ok\n");
  return 0;
}
