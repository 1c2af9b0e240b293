// Writes the demonstration document of the RTF writer to a file, with every
// text run in a frame of its own or, with --ease-of-editing, as tabbed lines.
#include <cstdio>
#include <exception>
#include <string>

#include "docengine/rtf_demo.h"
#include "platform/runtime/stream.h"

int main(int argc, char** argv) {
  const bool ease = argc == 3 && std::string(argv[1]) == "--ease-of-editing";
  if (argc != 2 && !ease) {
    std::fprintf(stderr, "usage: rtfdemo [--ease-of-editing] FILE\n");
    return 2;
  }
  const char* name = argv[argc - 1];
  try {
    platform::TMemoryStream out;
    de::TdeRTFEngine engine;
    if (ease) engine.SetDocumentEncodingType(de::TdeRTFEncodingType::etEaseOfEditing);
    engine.Preferences().SetOutputToUserStream(true);
    engine.SetUserStream(&out);
    de::WriteDemoDocument(engine);
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
      std::fprintf(stderr, "rtfdemo: cannot create %s\n", name);
      return 1;
    }
    const bool written = std::fwrite(out.Data().data(), 1, out.Data().size(), file) == out.Data().size();
    if (std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "rtfdemo: cannot write %s\n", name);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rtfdemo: %s\n", error.what());
    return 1;
  }
  return 0;
}
