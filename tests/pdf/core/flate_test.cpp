/*
 * Checks zlib compression and decompression and the PNG and TIFF predictors that are undone on the
 * inflated bytes. SampleText supplies repeatable input, Deflate builds a stream with a flush point
 * in its middle so that damage can be placed behind it, and DecodeWith compresses hand-written
 * rows before passing them to the predictor decoder. Where the decoder also reports how it ended,
 * the tests first set that value to something else, so that a call which never writes it fails.
 * The tests share no state and can run in any order.
 */
#include "pdf/core/flate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/support/bytes.h"

using pdf::FlateDecodeString;
using pdf::FlateDecodeWithPredictor;
using pdf::FlateEncodeString;
using pdf::TPDFDecodeEnd;
using pdf::TPDFFlateParms;
using testsupport::Bytes;

namespace {

// A generator with a fixed seed makes the same text on each run; the unsigned multiplication wraps
// by definition. The changing numbers keep the text from shrinking to almost nothing, and the
// final cut may fall in the middle of a line.
std::string SampleText(size_t size) {
  std::string s;
  uint32_t seed = 12345;
  while (s.size() < size) {
    seed = seed * 1103515245 + 12345;
    s += "BT /F1 " + std::to_string(seed % 20) + " Tf (word" + std::to_string(seed >> 20) + ") Tj ET\n";
  }
  s.resize(size);
  return s;
}

// zlib data at a chosen level, with a full flush after `flushAt` bytes so that
// everything before it can be inflated on its own.
std::string Deflate(const std::string& data, size_t flushAt) {
  // Zeroing the struct also sets the allocator pointers to null, which tells zlib to use its own
  // allocators.
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
  // deflateBound reckons with a single finishing call, so the extra 64 bytes leave room for the
  // flush in between.
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(flushAt);
  // A full flush ends on a byte boundary and forgets the earlier data, so nothing after this point
  // refers back across it.
  EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
  // next_in has already moved past the first part; only the count of remaining bytes must be set
  // again.
  z.avail_in = static_cast<uInt>(data.size() - flushAt);
  // One call has to finish the stream, which works only because the buffer was made large enough
  // for all the output.
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The argument is data as it stands after prediction, tag bytes included; it is compressed here
// only because the decoder expects zlib input.
std::string DecodeWith(const std::string& data, int predictor, int colors, int bits, int columns) {
  TPDFFlateParms parms;
  parms.Predictor = predictor;
  parms.Colors = colors;
  parms.BitsPerComponent = bits;
  parms.Columns = columns;
  return FlateDecodeWithPredictor(FlateEncodeString(data), parms);
}

}  // namespace

TEST(Flate, EncodeDecodeRoundTrip) {
  // Empty input gives empty output in both directions, without even a zlib header.
  EXPECT_EQ(FlateEncodeString(""), "");
  EXPECT_EQ(FlateDecodeString(""), "");
  for (const std::string& data : {std::string("abc"), std::string(1, '\0'), SampleText(3 << 20)}) {
    const std::string z = FlateEncodeString(data);
    ASSERT_FALSE(z.empty());
    // The low four bits of the first zlib byte name the method, and 8 is deflate.
    EXPECT_EQ(static_cast<uint8_t>(z[0]) & 0x0F, 8) << "zlib header expected";
    EXPECT_EQ(FlateDecodeString(z), data);
  }
}

TEST(Flate, ResourcesInflateWholeWhateverTheirRatio) {
  // The buffer is sized for tables that deflate to a third or a half: data
  // that deflates far better must still come out whole, and a resource
  // the same as FlateDecodeString makes of it.
  for (const std::string& data :
       {std::string("abc"), SampleText(200000), std::string(1 << 20, '\0'), std::string(5000, 'x')}) {
    const std::string z = FlateEncodeString(data);
    EXPECT_EQ(pdf::InflateResource(z), data) << data.size();
    EXPECT_EQ(pdf::InflateResource(z), FlateDecodeString(z));
  }
  // Input that is not zlib has to give the same answer through both functions too.
  EXPECT_EQ(pdf::InflateResource("not zlib"), FlateDecodeString("not zlib"));
}

TEST(Flate, ASizeGuessNeverChangesWhatIsInflated) {
  // A guess comes from a dictionary the file may lie in: too small, too
  // large or past the cap, the data alone decides the result.
  const std::string text = SampleText(300000);
  const std::string z = FlateEncodeString(text);
  const std::string rows = FlateEncodeString(Bytes({2, 5, 6, 2, 1, 255}));
  TPDFFlateParms png;
  png.Predictor = 12;
  png.Columns = 2;
  // The guesses run from one byte to 2^40, which could not be allocated if it were taken at its
  // word.
  for (const size_t guess : {size_t{1}, text.size() / 3, text.size(), text.size() * 50, size_t{1} << 40}) {
    TPDFDecodeEnd end = TPDFDecodeEnd::deCapped;
    EXPECT_EQ(FlateDecodeString(z, &end, pdf::kMaxDecodedStreamSize, guess), text) << guess;
    EXPECT_EQ(end, TPDFDecodeEnd::deComplete) << guess;
    // The limit of 1000 bytes holds even when the guess is far above it.
    EXPECT_EQ(FlateDecodeString(z, nullptr, 1000, guess), text.substr(0, 1000)) << guess;
    EXPECT_EQ(FlateDecodeWithPredictor(rows, png, nullptr, pdf::kMaxDecodedStreamSize, guess), Bytes({5, 6, 6, 5}))
        << guess;
  }
}

TEST(Flate, DamagedDataKeepsWhatWasInflated) {
  const std::string text = SampleText(40000);
  const std::string good = Deflate(text, 20000);
  std::string firstHalfGood = Deflate(text, 20000);
  // Everything after the flush point becomes a block of the reserved type.
  const size_t flushEnd = good.find(std::string("\x00\x00\xFF\xFF", 4)) + 4;
  // A failed search returns npos, and adding 4 wraps it round to 3, so the comparison adds the
  // same 4.
  ASSERT_NE(flushEnd, std::string::npos + 4);
  // In a byte of 0xFF the low three bits say "last block" and type 3, which deflate reserves, so
  // inflating fails right here.
  firstHalfGood.replace(flushEnd, std::string::npos, std::string(16, '\xFF'));
  std::string badChecksum = good;
  // The stream ends with its checksum, so flipping this bit leaves the compressed data itself
  // intact. The text is still expected whole, and the end counts as complete.
  badChecksum.back() ^= 1;
  // Cutting off two bytes removes the zlib header and leaves bare deflate data.
  std::string raw = good.substr(2);

  struct Case {
    const char* name;
    std::string input;
    std::string expected;
    TPDFDecodeEnd end;
  };
  const Case cases[] = {
      {"whole stream", good, text, TPDFDecodeEnd::deComplete},
      {"corrupt second half", firstHalfGood, text.substr(0, 20000), TPDFDecodeEnd::deDataError},
      {"cut after the flush", good.substr(0, flushEnd), text.substr(0, 20000), TPDFDecodeEnd::deTruncated},
      {"bad checksum", badChecksum, text, TPDFDecodeEnd::deComplete},
      {"bytes after the end", good + "trailing garbage", text, TPDFDecodeEnd::deComplete},
      {"raw deflate without header", raw, "", TPDFDecodeEnd::deDataError},
      {"not zlib at all", "hello world", "", TPDFDecodeEnd::deDataError},
  };
  for (const Case& c : cases) {
    TPDFDecodeEnd end = TPDFDecodeEnd::deCapped;
    EXPECT_EQ(FlateDecodeString(c.input, &end), c.expected) << c.name;
    EXPECT_EQ(end, c.end) << c.name;
  }
}

// The arguments are left, up and upper left, and the estimate is p = left + up - upper left. In
// the last case p is 510, more than a byte holds; left and up are equally near and both 255.
TEST(Flate, PaethPredictor) {
  EXPECT_EQ(pdf::PaethPredictor(10, 20, 10), 20);  // p = 20: up is nearest
  EXPECT_EQ(pdf::PaethPredictor(20, 10, 10), 20);  // p = 20: left is nearest
  EXPECT_EQ(pdf::PaethPredictor(10, 10, 10), 10);  // ties go to left
  EXPECT_EQ(pdf::PaethPredictor(1, 9, 5), 5);      // p = 5: upper left
  EXPECT_EQ(pdf::PaethPredictor(255, 255, 0), 255);
}

// Each row begins with a tag byte that picks the filter for that row, whatever PNG predictor
// number the parameters give. In the average case the second row is 2 + (0 + 4) / 2 = 4, then 2 +
// (4 + 8) / 2 = 8. In the two-row case a row takes five bytes, so the eleventh byte is left over
// and dropped.
TEST(Flate, PngPredictors) {
  struct Case {
    const char* name;
    std::string data;
    int colors, bits, columns;
    std::string expected;
  };
  const Case cases[] = {
      {"none", Bytes({0, 1, 2, 3}), 1, 8, 3, Bytes({1, 2, 3})},
      {"sub", Bytes({1, 1, 1, 1, 255}), 1, 8, 4, Bytes({1, 2, 3, 2})},
      {"up, first row unchanged", Bytes({2, 5, 6, 2, 1, 255}), 1, 8, 2, Bytes({5, 6, 6, 5})},
      {"average", Bytes({3, 4, 6, 3, 2, 2}), 1, 8, 2, Bytes({4, 8, 4, 8})},
      {"paeth", Bytes({4, 10, 20, 4, 1, 1}), 1, 8, 2, Bytes({10, 30, 11, 31})},
      {"unknown tag", Bytes({7, 5, 6}), 1, 8, 2, Bytes({5, 6})},
      {"11 bytes with Columns 4: two rows", Bytes({2, 1, 2, 3, 4, 2, 1, 1, 1, 1, 9}), 1, 8, 4,
       Bytes({1, 2, 3, 4, 2, 3, 4, 5})},
      // 3 colours at 4 bits: 12-bit pixels, the left neighbour two bytes back.
      {"4-bit RGB, 2 bytes per pixel", Bytes({1, 0x10, 0x20, 0x30, 0x01, 0x02, 0x03}), 3, 4, 4,
       Bytes({0x10, 0x20, 0x40, 0x21, 0x42, 0x24})},
      {"1-bit gray, 1 byte per pixel", Bytes({1, 0x01, 0x01}), 1, 1, 16, Bytes({0x01, 0x02})},
      {"16-bit gray, 2 bytes per pixel", Bytes({1, 1, 2, 1, 1}), 1, 16, 2, Bytes({1, 2, 2, 3})},
      {"5 colours at 4 bits round up to 3 bytes", Bytes({1, 1, 2, 3, 1, 1}), 5, 4, 2, Bytes({1, 2, 3, 2, 3})},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeWith(c.data, 12, c.colors, c.bits, c.columns), c.expected) << c.name;
}

// TIFF rows have no tag byte; each sample is added to the sample of the same colour one pixel to
// the left, modulo its own width. For 2 bits, 0x57 holds the samples 1, 1, 1 and two bits of
// padding; the sums 1, 2, 3 pack into 0x6C.
TEST(Flate, TiffPredictor) {
  struct Case {
    const char* name;
    std::string data;
    int colors, bits, columns;
    std::string expected;
  };
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += static_cast<char>(i);
  std::string twelvePlus = twelve;
  // The second pixel adds 1 to each of the twelve colours, which turns 1 to 12 into 2 to 13.
  for (int i = 2; i <= 13; ++i) twelvePlus += static_cast<char>(i);
  const Case cases[] = {
      {"8-bit RGB", Bytes({10, 20, 30, 1, 2, 3}), 3, 8, 2, Bytes({10, 20, 30, 11, 22, 33})},
      {"rows start over, tail dropped", Bytes({5, 1, 7, 1, 9}), 1, 8, 2, Bytes({5, 6, 7, 8})},
      {"sums wrap", Bytes({200, 100}), 1, 8, 2, Bytes({200, 44})},
      {"1-bit", Bytes({0x80, 0x80}), 1, 1, 8, Bytes({0xFF, 0xFF})},
      {"2-bit, padding cleared", Bytes({0x57}), 1, 2, 3, Bytes({0x6C})},
      {"4-bit", Bytes({0x12, 0x3F}), 1, 4, 3, Bytes({0x13, 0x60})},
      {"16-bit", Bytes({0x01, 0xFF, 0x00, 0x02}), 1, 16, 2, Bytes({0x01, 0xFF, 0x02, 0x01})},
      {"12 colours", twelve + std::string(12, '\1'), 12, 8, 2, twelvePlus},
      {"32-bit left as it is", Bytes({1, 2, 3, 4, 1, 1, 1, 1}), 1, 32, 2, Bytes({1, 2, 3, 4, 1, 1, 1, 1})},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeWith(c.data, 2, c.colors, c.bits, c.columns), c.expected) << c.name;
}

TEST(Flate, PredictorRowsThatCannotExist) {
  const std::string data = Bytes({0, 1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(DecodeWith(data, 12, 1, 8, 0), "");
  EXPECT_EQ(DecodeWith(data, 12, 0, 8, 4), "");
  EXPECT_EQ(DecodeWith(data, 12, -3, 8, 4), "");
  EXPECT_EQ(DecodeWith(data, 12, 1, 8, 9), "");  // one row is longer than the data
  // The product of these three values needs about 93 bits, so a row size computed carelessly would
  // overflow and might look usable.
  EXPECT_EQ(DecodeWith(data, 2, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF), "");
  // Eight bytes hold two rows of three; the last two bytes are dropped.
  EXPECT_EQ(DecodeWith(data, 1, 1, 8, 3), Bytes({0, 1, 2, 3, 4, 5}));  // no predictor: whole rows
}
