// Writes the demonstration document of the RTF writer to a file, with every
// text run in a frame of its own or, with --ease-of-editing, as tabbed lines.
#include <cstdio>
#include <exception>

#include "docengine/rtf_demo.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/stream.h"

namespace {

// The document is built completely in memory and the output file is opened only afterwards, so an
// exception from the engine leaves an existing file as it was. Wrong usage exits with 2, a failed
// build or write with 1.
constexpr const char* kUsage = "usage: rtfdemo [--ease-of-editing] FILE\n";
constexpr const char* kEaseOfEditing = "--ease-of-editing";

}  // namespace

int main(int argc, char** argv) {
  const platform::TCommandLine line = platform::ReadCommandLine({argv + 1, argv + argc}, {{}, {kEaseOfEditing}});
  if (line.Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!line.Error.empty() || line.Words.size() != 1) {
    if (!line.Error.empty()) std::fprintf(stderr, "rtfdemo: %s\n", line.Error.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  const bool ease = line.Flag(kEaseOfEditing);
  const char* name = line.Words.front().c_str();
  try {
    // Declared before the engine, and so destroyed after it, because the engine is given a pointer
    // to this stream.
    platform::TMemoryStream out;
    de::TdeRTFEngine engine;
    if (ease) engine.SetDocumentEncodingType(de::TdeRTFEncodingType::etEaseOfEditing);
    engine.Preferences().SetOutputToUserStream(true);
    engine.SetUserStream(&out);
    de::WriteDemoDocument(engine);
    // Binary mode keeps the bytes as built; text mode on Windows would expand each line feed.
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
      std::fprintf(stderr, "rtfdemo: cannot create %s\n", name);
      return 1;
    }
    const bool written = std::fwrite(out.Data().data(), 1, out.Data().size(), file) == out.Data().size();
    // fclose comes first in the test so that the file is closed even after a short write; it can
    // also report buffered data that failed to reach the disk.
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
