// Every JBIG2 image of the corpus decodes to the same pixels as the
// reference decoder. The streams are taken out of the PDFs with the
// reference image extractor; the test skips without the corpus or the tools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "pdf/images/jbig2_decoder.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;

bool HaveTool(const std::string& Name) {
  return std::system(("command -v " + Name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const fs::path& Path) { return "'" + Path.string() + "'"; }

// A P4 file's size and pixels, one byte per pixel; false when it is not one.
bool ReadPBM(const fs::path& Path, int32_t& Width, int32_t& Height, std::vector<uint8_t>& Pixels) {
  std::ifstream in(Path, std::ios::binary);
  std::string magic;
  in >> magic >> Width >> Height;
  in.get();
  if (magic != "P4" || !in || Width <= 0 || Height <= 0) return false;
  const size_t rowBytes = (static_cast<size_t>(Width) + 7) / 8;
  std::string bytes(rowBytes * static_cast<size_t>(Height), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) return false;
  Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      const auto byte = static_cast<uint8_t>(bytes[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8]);
      Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] = (byte >> (7 - x % 8)) & 1;
    }
  }
  return true;
}

TEST(JBIG2CorpusTest, EveryImageMatchesTheReferenceDecoder) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (!HaveTool("pdfimages") || !HaveTool("jbig2dec")) GTEST_SKIP() << "pdfimages or jbig2dec missing";
  const fs::path work = fs::temp_directory_path() / ("jbig2-corpus-" + std::to_string(::getpid()));
  fs::create_directories(work);
  int images = 0;
  for (const fs::path& pdf : testsupport::CorpusPdfs()) {
    const fs::path folder = work / pdf.stem();
    fs::create_directories(folder);
    const fs::path prefix = folder / "image";
    if (std::system(("pdfimages -jbig2 " + Quoted(pdf) + " " + Quoted(prefix) + " >/dev/null 2>&1").c_str()) != 0) {
      continue;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const fs::path stream = entry.path();
      if (stream.extension() != ".jb2e") continue;
      fs::path globals = stream;
      globals.replace_extension(".jb2g");
      const bool hasGlobals = fs::exists(globals);
      // The reference decoder's page, or where it gives up (it leaves some
      // segment types undecoded) the image extractor's own decoding.
      fs::path expected = stream;
      expected.replace_extension(".ref.pbm");
      const fs::path log = folder / "jbig2dec.log";
      const std::string command = "jbig2dec -e -t pbm -o " + Quoted(expected) + " " +
                                  (hasGlobals ? Quoted(globals) + " " : std::string()) + Quoted(stream) + " >" +
                                  Quoted(log) + " 2>&1";
      std::system(command.c_str());
      if (testsupport::ReadFileBytes(log).find("FATAL") != std::string::npos) {
        expected = folder / ("decoded" + stream.stem().string().substr(5) + ".pbm");
        if (!fs::exists(folder / "decoded-000.pbm")) {
          std::system(("pdfimages " + Quoted(pdf) + " " + Quoted(folder / "decoded") + " >/dev/null 2>&1").c_str());
        }
      }
      int32_t refWidth = 0, refHeight = 0;
      std::vector<uint8_t> refPixels;
      const bool haveReference = ReadPBM(expected, refWidth, refHeight, refPixels);

      pdf::TPDFJBIG2Decoder decoder;
      const std::string data = testsupport::ReadFileBytes(stream);
      const std::string global = hasGlobals ? testsupport::ReadFileBytes(globals) : std::string();
      const bool loaded = decoder.LoadFromByteArray(data, global);
      ++images;
      SCOPED_TRACE(pdf.filename().string() + " " + stream.filename().string());
      if (!haveReference) {
        EXPECT_FALSE(loaded && !decoder.FDamaged) << "the reference decoder refuses this image";
        continue;
      }
      ASSERT_TRUE(loaded);
      EXPECT_FALSE(decoder.FDamaged);
      ASSERT_EQ(decoder.FWidth, refWidth);
      ASSERT_EQ(decoder.FHeight, refHeight);
      int64_t differing = 0;
      for (int32_t y = 0; y < refHeight; ++y) {
        const uint8_t* row = decoder.Scanline(y);
        for (int32_t x = 0; x < refWidth; ++x) {
          differing += row[x] != refPixels[static_cast<size_t>(y) * static_cast<size_t>(refWidth) + static_cast<size_t>(x)];
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }
  fs::remove_all(work);
  if (images == 0) GTEST_SKIP() << "the corpus holds no JBIG2 image";
}

}  // namespace
