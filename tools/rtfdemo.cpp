// Writes the demonstration document of the RTF writer to a file, with every
// text run in a frame of its own or, with --ease-of-editing, as tabbed lines.
#include <cstdio>
#include <exception>
#include <string>

#include "docengine/rtf_demo.h"
#include "platform/runtime/stream.h"

int main(int argc, char** argv) {
  const bool Ease = argc == 3 && std::string(argv[1]) == "--ease-of-editing";
  if (argc != 2 && !Ease) {
    std::fprintf(stderr, "usage: rtfdemo [--ease-of-editing] FILE\n");
    return 2;
  }
  const char* Name = argv[argc - 1];
  try {
    platform::TMemoryStream Out;
    de::TdeRTFEngine Engine;
    if (Ease) Engine.SetDocumentEncodingType(de::TdeRTFEncodingType::etEaseOfEditing);
    Engine.Preferences().SetOutputToUserStream(true);
    Engine.SetUserStream(&Out);
    de::WriteDemoDocument(Engine);
    std::FILE* File = std::fopen(Name, "wb");
    if (File == nullptr) {
      std::fprintf(stderr, "rtfdemo: cannot create %s\n", Name);
      return 1;
    }
    const bool Written = std::fwrite(Out.Data().data(), 1, Out.Data().size(), File) == Out.Data().size();
    if (std::fclose(File) != 0 || !Written) {
      std::fprintf(stderr, "rtfdemo: cannot write %s\n", Name);
      return 1;
    }
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "rtfdemo: %s\n", Error.what());
    return 1;
  }
  return 0;
}
