/*
 * Looks for an installed colour profile that suits a test: it collects the candidate paths, sorts
 * them, then reads them in that order until a header matches.
 */
#include "tests/support/color_profiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tests/support/corpus.h"

namespace testsupport {

std::string InstalledProfile(std::string_view Space) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it("/usr/share/color", error), end; !error && it != end; it.increment(error)) {
    std::string extension = it->path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (it->is_regular_file(error) && (extension == ".icc" || extension == ".icm")) paths.push_back(it->path());
  }
  // Directory iteration has no specified order; sorting makes the choice repeatable.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    const std::string bytes = ReadFileBytes(path);
    // Keeps the header reads below, at offsets 12 to 19, inside the data.
    if (bytes.size() < 132) continue;
    const std::string_view deviceClass(bytes.data() + 12, 4);
    // Input, display and output devices; profiles of other classes are passed over.
    const bool device = deviceClass == "scnr" || deviceClass == "mntr" || deviceClass == "prtr";
    if (device && std::string_view(bytes.data() + 16, 4) == Space) return bytes;
  }
  return {};
}

}  // namespace testsupport
