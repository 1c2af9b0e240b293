// Writes the demonstration document of the RTF writer to a file.
#include <cstdio>
#include <exception>
#include <string>

#include "docengine/rtf_demo.h"
#include "platform/stream.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rtfdemo FILE\n");
    return 2;
  }
  try {
    platform::TMemoryStream Out;
    de::TdeRTFEngine Engine;
    Engine.Preferences().SetOutputToUserStream(true);
    Engine.SetUserStream(&Out);
    de::WriteDemoDocument(Engine);
    std::FILE* File = std::fopen(argv[1], "wb");
    if (File == nullptr) {
      std::fprintf(stderr, "rtfdemo: cannot create %s\n", argv[1]);
      return 1;
    }
    const bool Written = std::fwrite(Out.Data().data(), 1, Out.Data().size(), File) == Out.Data().size();
    if (std::fclose(File) != 0 || !Written) {
      std::fprintf(stderr, "rtfdemo: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "rtfdemo: %s\n", Error.what());
    return 1;
  }
  return 0;
}
