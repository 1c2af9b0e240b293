// Every JBIG2 image of the corpus decodes to the same pixels as the
// reference decoder (jbig2dec), or where that one fails or disagrees with
// the image extractor's own decoding (pdfimages), to the latter's. The
// streams are taken out of the PDFs with pdfimages; the test skips without
// the corpus or the tools.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "pdf/images/jbig2_decoder.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;

bool HaveTool(const std::string& Name) { return std::system(("command -v " + Name + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quoted(const fs::path& Path) { return "'" + Path.string() + "'"; }

struct Picture {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  bool operator==(const Picture&) const = default;
};

// A P4 file as one byte per pixel; empty when it is not one.
Picture ReadPBM(const fs::path& Path) {
  Picture p;
  std::ifstream in(Path, std::ios::binary);
  std::string magic;
  in >> magic >> p.Width >> p.Height;
  in.get();
  if (magic != "P4" || !in || p.Width <= 0 || p.Height <= 0) return {};
  const size_t rowBytes = (static_cast<size_t>(p.Width) + 7) / 8;
  std::string bytes(rowBytes * static_cast<size_t>(p.Height), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) return {};
  for (int32_t y = 0; y < p.Height; ++y) {
    for (int32_t x = 0; x < p.Width; ++x) {
      const auto byte = static_cast<uint8_t>(bytes[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8]);
      p.Pixels.push_back((byte >> (7 - x % 8)) & 1);
    }
  }
  return p;
}

Picture Ours(const pdf::TPDFJBIG2Decoder& Decoder) {
  Picture p{Decoder.FWidth, Decoder.FHeight, {}};
  // The packed rows, as the image decoder takes them.
  for (int32_t y = 0; y < p.Height; ++y) {
    const uint8_t* row = Decoder.PackedScanline(y);
    for (int32_t x = 0; x < p.Width; ++x) p.Pixels.push_back((row[x / 8] >> (7 - x % 8)) & 1);
  }
  return p;
}

struct Result {
  Picture Ours, Reference, Extractor;
  bool ReferenceFailed = false;
  bool Damaged = false;
};

// Images that neither tool decodes as coded: they must come out as the
// picture of another corpus image that every decoder agrees on, which the
// same encoder made from the same source picture.
const std::map<std::string, std::string> kSamePictureAs = {
    // refinement with typical prediction and custom adaptive pixels
    {"bitmap-refine-customat-tpgron", "bitmap-template2"},
    // symbol dictionaries that reuse retained arithmetic statistics
    {"bitmap-symbol-context-reuse", "bitmap-template2"},
};

TEST(JBIG2CorpusTest, EveryImageMatchesTheReferenceDecoders) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (!HaveTool("pdfimages") || !HaveTool("jbig2dec")) GTEST_SKIP() << "pdfimages or jbig2dec missing";
  const fs::path work = fs::temp_directory_path() / ("jbig2-corpus-" + std::to_string(::getpid()));
  std::map<std::string, Result> results;  // by PDF name and image number
  for (const fs::path& pdf : testsupport::CorpusPdfs()) {
    const fs::path folder = work / pdf.stem();
    fs::create_directories(folder);
    if (std::system(
            ("pdfimages -jbig2 " + Quoted(pdf) + " " + Quoted(folder / "image") + " >/dev/null 2>&1").c_str()) != 0) {
      continue;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const fs::path stream = entry.path();
      if (stream.extension() != ".jb2e") continue;
      const std::string number = stream.stem().string().substr(5);  // "-000"
      fs::path globals = stream;
      globals.replace_extension(".jb2g");
      const bool hasGlobals = fs::exists(globals);
      Result r;
      const fs::path reference = folder / ("reference" + number + ".pbm");
      const fs::path log = folder / "jbig2dec.log";
      std::system(("jbig2dec -e -t pbm -o " + Quoted(reference) + " " + (hasGlobals ? Quoted(globals) + " " : "") +
                   Quoted(stream) + " >" + Quoted(log) + " 2>&1")
                      .c_str());
      r.ReferenceFailed = testsupport::ReadFileBytes(log).find("FATAL") != std::string::npos;
      r.Reference = ReadPBM(reference);
      if (!fs::exists(folder / ("decoded" + number + ".pbm"))) {
        std::system(("pdfimages " + Quoted(pdf) + " " + Quoted(folder / "decoded") + " >/dev/null 2>&1").c_str());
      }
      r.Extractor = ReadPBM(folder / ("decoded" + number + ".pbm"));
      pdf::TPDFJBIG2Decoder decoder;
      const std::string global = hasGlobals ? testsupport::ReadFileBytes(globals) : std::string();
      if (decoder.LoadFromByteArray(testsupport::ReadFileBytes(stream), global)) r.Ours = Ours(decoder);
      r.Damaged = decoder.FDamaged;
      results[pdf.stem().string() + number] = std::move(r);
    }
  }
  fs::remove_all(work);
  if (results.empty()) GTEST_SKIP() << "the corpus holds no JBIG2 image";
  for (const auto& [name, r] : results) {
    SCOPED_TRACE(name);
    const std::string pdfName = name.substr(0, name.size() - 4);
    EXPECT_FALSE(r.Damaged);
    ASSERT_FALSE(r.Ours.Pixels.empty());
    if (const auto same = kSamePictureAs.find(pdfName); same != kSamePictureAs.end()) {
      const auto other = results.find(same->second + "-000");
      ASSERT_NE(other, results.end());
      EXPECT_EQ(r.Ours, other->second.Ours);
      EXPECT_NE(r.Ours, r.Extractor);
      continue;
    }
    // Where the two tools disagree, one of them is matched.
    const bool matchesReference = !r.ReferenceFailed && r.Ours == r.Reference;
    const bool matchesExtractor = r.Ours == r.Extractor && (r.ReferenceFailed || r.Reference != r.Extractor);
    EXPECT_TRUE(matchesReference || matchesExtractor)
        << "jbig2dec "
        << (r.ReferenceFailed       ? "failed"
            : r.Reference == r.Ours ? "agrees"
                                    : "differs")
        << ", pdfimages " << (r.Extractor == r.Ours ? "agrees" : "differs");
  }
}

}  // namespace
