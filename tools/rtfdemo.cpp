// Writes the demonstration document of the RTF writer to a file, with every
// text run in a frame of its own or, with --ease-of-editing, as tabbed lines.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "docengine/rtf_demo.h"
#include "platform/runtime/stream.h"

namespace {

constexpr const char* kUsage = "usage: rtfdemo [--ease-of-editing] FILE\n";
constexpr const char* kEaseOfEditing = "--ease-of-editing";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // An option never becomes a file name: a file whose name starts with a
    // dash is given as ./-name.
    if (arg.starts_with('-') && arg != kEaseOfEditing) {
      std::fprintf(stderr, "rtfdemo: unknown option \"%s\"\n", arg.c_str());
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  const bool ease = args.size() == 2 && args[0] == kEaseOfEditing;
  if ((args.size() != 1 && !ease) || args.back() == kEaseOfEditing) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* name = args.back().c_str();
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
