/*
 * Pins down the ASCII85 codec: decoding with its tolerance for blanks and odd endings, encoding
 * with its line breaks, and the two run back to back.
 */
#include "pdf/core/ascii85.h"

#include <gtest/gtest.h>

#include <string>

using pdf::ASCII85DecodeString;
using pdf::ASCII85EncodeString;

TEST(Ascii85, Decode) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // In the case with two markers the inner one is data: ~ counts as digit 93 and > as 29,
  // completing the group 88/~> to the bytes 48 69 1D 4E. A group above 32 bits gives zeros instead
  // of wrapping.
  const Case cases[] = {
      {"88/~>", "Hi"},
      {"z~>", std::string(4, '\0')},
      {"!!~>", std::string(1, '\0')},
      {"88/", ""},  // no end marker
      {"~>", ""},
      {"8 8\r\n/\t~>", "Hi"},
      {"88/~>9jqo^~>", "Hi\x1D\x4EMan "},  // the last end marker counts
      {"88/~> trailing", "Hi"},
      {"9jqo^BlbD-BleB1DJ+*+F(f,q~>", "Man is distinguished"},
      {"9jqo^z!!!!!~>", std::string("Man ") + std::string(8, '\0')},
      {"s8W-!~>", "\xFF\xFF\xFF\xFF"},
      {"uuuuu~>", std::string(4, '\0')},  // above 32 bits
      {"9~>", ""},                        // a lone last character adds nothing
  };
  for (const Case& c : cases) EXPECT_EQ(ASCII85DecodeString(c.text), c.expected) << c.text;
}

TEST(Ascii85, Encode) {
  EXPECT_EQ(ASCII85EncodeString("Hi"), "88/~>");
  EXPECT_EQ(ASCII85EncodeString(std::string(4, '\0')), "z~>");
  // The short form z stands only for four whole zero bytes.
  EXPECT_EQ(ASCII85EncodeString(std::string(1, '\0')), "!!~>");
  EXPECT_EQ(ASCII85EncodeString(""), "~>");
  // Lines break after the group that takes them past 70 characters.
  const std::string encoded = ASCII85EncodeString(std::string(60, '\1'));
  // Fourteen groups fill exactly 70 characters, which is not yet past the limit, so the fifteenth
  // still joins the line.
  EXPECT_EQ(encoded.find("\r\n"), 75u);
  EXPECT_EQ(encoded.substr(77), "~>");
}

TEST(Ascii85, RoundTrip) {
  std::string data;
  for (int i = 0; i < 1003; ++i) data += static_cast<char>((i * 7919) % 251 * (i % 5 != 0));
  // The zeros finish the open group, fill one whole group (z) and leave a tail of three bytes.
  data += std::string(8, '\0');
  EXPECT_EQ(ASCII85DecodeString(ASCII85EncodeString(data)), data);
}
