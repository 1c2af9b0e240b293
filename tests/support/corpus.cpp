/*
 * Finds the corpus folder through the environment and reads its PDFs and its manifest. CorpusPdfs
 * and CorpusManifest both ask CorpusDir anew on each call and return an empty list when it gives
 * an empty path.
 */
#include "tests/support/corpus.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testsupport {

std::filesystem::path CorpusDir() {
  const char* dir = std::getenv("DOCOVIA_CORPUS");
  if (dir == nullptr || *dir == '\0') return {};
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return {};
  return dir;
}

std::vector<std::filesystem::path> CorpusPdfs() {
  std::vector<std::filesystem::path> files;
  const auto dir = CorpusDir();
  if (dir.empty()) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsKnownPassword(const std::string& Password) { return Password != "-" && Password != "?"; }

std::string ManifestEntry::Password() const {
  // User "?" with owner "abc" gives "abc"; "-" in both gives the empty string. An empty user
  // password is passed over as well, so a known owner password wins over it.
  if (IsKnownPassword(UserPassword) && !UserPassword.empty()) return UserPassword;
  return IsKnownPassword(OwnerPassword) ? OwnerPassword : std::string();
}

std::vector<ManifestEntry> CorpusManifest() {
  std::vector<ManifestEntry> rows;
  const auto dir = CorpusDir();
  if (dir.empty()) return rows;
  std::ifstream in(dir / "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream fields(line);
    std::string cell;
    while (std::getline(fields, cell, '\t')) cells.push_back(cell);
    // Cells 1 and 2 are not kept below, but they still count towards the seven that a row needs.
    if (cells.size() < 7) continue;
    rows.push_back({cells[0], cells[3], cells[4], std::stoi(cells[5]), cells[6]});
  }
  return rows;
}

}  // namespace testsupport
