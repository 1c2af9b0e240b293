// The first image search over every corpus file finds each image XObject
// that poppler's pdfimages lists, once per reference, with its size; skipped
// without the corpus or without pdfimages.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "pdf/api/engine_api.h"
#include "pdf/api/pdf_image.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"

namespace {

// Builds two maps from object number to size for each corpus file that opens, one from the API's
// image search and one from the text that pdfimages prints, and looks up every listed object in
// the first. The comparison runs one way, so an image that only the search finds is accepted. File
// names and passwords reach pdfimages through a shell, which is why they are wrapped in quotes
// here.
std::string Quoted(const std::string& Text) { return "'" + Text + "'"; }

// Object number to width and height of the images and stencils that
// pdfimages lists; inline images have no object and are left out.
std::map<int32_t, std::pair<int32_t, int32_t>> ListedImages(const std::string& File, const std::string& Password) {
  const std::string command = "pdfimages -list " + (Password.empty() ? "" : "-upw " + Quoted(Password) + " ") +
                              Quoted(File) + " 2>/dev/null";
  std::map<int32_t, std::pair<int32_t, int32_t>> listed;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return listed;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream row(line);
    std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
    row >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object;
    // The heading row, the dashed rule and soft mask rows fail the type test; a row cut short
    // leaves object empty.
    if ((type != "image" && type != "stencil") || object.empty() ||
        !std::isdigit(static_cast<unsigned char>(object[0])))
      continue;
    // An object listed on several pages keeps a single entry, the last one read.
    listed[std::stoi(object)] = {std::stoi(width), std::stoi(height)};
  }
  pclose(pipe);
  return listed;
}

bool HavePdfImages() { return std::system("pdfimages -v >/dev/null 2>&1") == 0; }

TEST(ImageSearchCorpus, FindsWhatPdfImagesLists) {
  DOCOVIA_CORPUS_OR_SKIP();
  if (!HavePdfImages()) GTEST_SKIP() << "pdfimages not installed";
  int32_t matched = 0;
  for (const testsupport::ManifestEntry& entry : testsupport::CorpusManifest()) {
    if (entry.UserPassword == "?" && entry.OwnerPassword == "?") continue;
    const std::string file = (testsupport::CorpusDir() / entry.File).string();
    pdf::TZadevORE api;
    if (api.LoadFromFile(platform::Utf8ToUtf16(file), platform::Utf8ToUtf16(entry.Password())) != 1) continue;
    api.FindImages();
    std::map<int32_t, std::pair<int32_t, int32_t>> found;
    for (int32_t i = 1; i <= api.ImageCount(); ++i) {
      const int32_t id = api.GetImageID(i);
      // Width, height and type are read from the selected image, so selection comes first.
      ASSERT_EQ(api.SelectImage(id), 1);
      const int32_t num = api.ImageFromID(id)->ObjNum();
      // emplace refuses a number already present, which turns a repeated object into a failure.
      EXPECT_TRUE(found.emplace(num, std::make_pair(api.ImageWidth(), api.ImageHeight())).second)
          << entry.File << " object " << num << " found twice";
      EXPECT_GE(api.ImageType(), 1) << entry.File;
      EXPECT_LE(api.ImageType(), 4) << entry.File;
    }
    for (const auto& [num, size] : ListedImages(file, entry.Password())) {
      const auto it = found.find(num);
      ASSERT_NE(it, found.end()) << entry.File << " object " << num;
      EXPECT_EQ(it->second, size) << entry.File << " object " << num;
      ++matched;
    }
  }
  // Files that do not open are passed over, so without this check a run that compared nothing
  // would pass.
  EXPECT_GT(matched, 0);
}

}  // namespace
