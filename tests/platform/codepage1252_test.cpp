/*
 * Checks the Windows-1252 conversions against glibc's iconv as an independent reference, over all
 * 256 bytes and every UTF-16 unit outside the surrogates. Whole strings, with characters that have
 * no counterpart, are then checked against fixed results.
 */
#include "platform/runtime/codepage1252.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <memory>

using namespace platform;

namespace {

// One conversion through glibc's iconv; false when it has no mapping.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  bool Convert(const void* in, size_t inSize, void* out, size_t outSize, size_t& written) {
    // Null buffers put the descriptor back in its initial state, so a conversion that failed
    // leaves nothing behind for the next one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a pointer to non-const input though it only reads the bytes; it advances src,
    // dst and both counts as it goes.
    char* src = static_cast<char*>(const_cast<void*>(in));
    char* dst = static_cast<char*>(out);
    size_t left = outSize;
    if (iconv(cd_, &src, &inSize, &dst, &left) == static_cast<size_t>(-1)) return false;
    written = outSize - left;
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

TEST(CodePage1252, UnicodeToByteAgreesWithIconv) {
  Iconv toCp("WINDOWS-1252", "UTF-16LE");
  ASSERT_TRUE(toCp.ok());
  int mapped = 0;
  for (unsigned u = 0; u < 0x10000; ++u) {
    // Half of a surrogate pair is no character on its own, so iconv has no answer to compare with.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const unsigned char in[2] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)};
    unsigned char out[4];
    size_t written = 0;
    const bool ok = toCp.Convert(in, 2, out, sizeof out, written) && written == 1;
    const int expected = ok ? out[0] : -1;
    EXPECT_EQ(CharToCodePage1252(static_cast<char16_t>(u)), expected) << std::hex << u;
    mapped += ok;
  }
  EXPECT_EQ(mapped, 251);  // 256 bytes less the five undefined ones
}

TEST(CodePage1252, ByteToUnicodeAgreesWithIconv) {
  Iconv fromCp("UTF-16LE", "WINDOWS-1252");
  ASSERT_TRUE(fromCp.ok());
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char in = static_cast<unsigned char>(b);
    unsigned char out[4];
    size_t written = 0;
    // A byte iconv cannot map, such as 0x81, must become U+FFFD instead of failing.
    if (fromCp.Convert(&in, 1, out, sizeof out, written) && written == 2)
      EXPECT_EQ(CodePage1252ToChar(in), static_cast<char16_t>(out[0] | (out[1] << 8))) << b;
    else
      EXPECT_EQ(CodePage1252ToChar(in), u'\uFFFD') << b;
  }
}

TEST(CodePage1252, StringsBothWays) {
  EXPECT_EQ(CodePage1252ToUnicode("a\x80\x81\xFF"), u"a\u20AC\uFFFD\u00FF");
  // Each character without a byte gives one question mark: U+FFFD, the surrogate pair of U+1F600
  // as a whole, and the lone 0xD800.
  EXPECT_EQ(UnicodeToCodePage1252(u"a\u20AC\uFFFD\u00FF\U0001F600\xD800z"), "a\x80?\xFF??z");
}
