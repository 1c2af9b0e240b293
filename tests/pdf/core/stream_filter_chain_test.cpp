/*
 * Feeds short stream dictionaries and encoded contents through TPDFStructure and compares the
 * decoded bytes with known results. Document is the common path: it parses the dictionary text,
 * builds a stream over the content and returns its decoded bytes, while references are answered
 * from a map that the test fills. Tests that watch for recovery hook a warning list into the
 * structure before decoding. That list grows from call to call, so sound data is decoded before
 * damaged data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "pdf/core/ascii85.h"
#include "pdf/core/ascii_hex.h"
#include "pdf/core/flate.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/core/structure.h"

using namespace pdf;

namespace {

// PNG rows of five bytes, each tagged Up: the second row adds 1 to the first.
const std::string kPngRows = std::string(
    "\x02"
    "ABCDE"
    "\x02"
    "\x01\x01\x01\x01\x01",
    12);
// The row above the first counts as zeros, so ABCDE stays as it is; the tags are gone from the
// result.
const std::string kUnfiltered = "ABCDEBCDEF";
// LZW codes 256 45 258 258 65 259 66 257.
const std::string kLzw = "\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01";

// A structure whose references resolve to objects parsed from the text given
// for each object number.
struct Document {
  TPDFStructure S;
  std::map<int32_t, TPDFObject*> Objects;
  Document() {
    // The callback holds the address of this Document, so the object has to stay where it was
    // built. A number that is not in the map gives nullptr, which stands for a missing object.
    S.OnIndObjLookup = [this](void*, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
      const auto it = Objects.find(ObjNum);
      Obj = it == Objects.end() ? nullptr : it->second;
    };
  }
  std::string Decode(const std::string& dict, const std::string& content, size_t MaxSize = SIZE_MAX) {
    auto* d = dynamic_cast<TPDFDictionary*>(S.Decode(dict));
    // A marker text instead of a crash: a mistyped dictionary shows up as a readable mismatch in
    // the caller's comparison.
    if (d == nullptr) return "<not a dictionary>";
    return S.NewStreamWithDict(content, d)->GetDecodedStream(MaxSize);
  }
};

}  // namespace

TEST(StreamFilterChain, FiltersAndParameters) {
  const std::string deflated = FlateEncodeString(kPngRows);
  struct Case {
    const char* dict;
    std::string content;
    std::string expected;
  };
  // Some rows turn on how filters and parameters pair up. In [1 /FlateDecode] the number is passed
  // over and the first parameters go to the first name. A null DecodeParms still hides DP, so the
  // tags stay. With Columns 1 the twelve bytes are six rows of tag and byte: the tags B and D are
  // no PNG filters and leave C and E alone, then Up makes F from E. Predictor 2 sums along each
  // row modulo 256: the last byte is C8 + 42 = 10A, kept as 0A.
  const Case cases[] = {
      {"<< /Filter [/ASCII85Decode /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 5 >>] >>",
       ASCII85EncodeString(deflated), kUnfiltered},
      {"<< /Filter /Fl /DP << /Predictor 12 /Columns 5 >> >>", deflated, kUnfiltered},
      {"<< /Filter /FlateDecode /DecodeParms null /DP << /Predictor 12 /Columns 5 >> >>", deflated, kPngRows},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 1 /Columns 5 >> >>", deflated, kPngRows},
      // A Columns that is not a number counts as 1: rows of one byte after the tag.
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns (5) >> >>", deflated, "ACEF\x01\x01"},
      {"<< /Filter /DCTDecode >>", deflated, deflated},
      {"<< /Filter [/FlateDecode /DCTDecode] >>", deflated, kPngRows},
      {"<< /Filter [/A85 /AHx /LZW /RL /CCF /Crypt] >>", "88/~>", "Hi"},
      {"<< /Filter [1 /FlateDecode] /DecodeParms [<< /Predictor 12 /Columns 5 >>] >>", deflated, kUnfiltered},
      {"<< /Filter 42 >>", deflated, deflated},
      {"<< >>", "raw", "raw"},
      {"<< /Filter /ASCIIHexDecode >>", "41 42 4", "AB@"},
      {"<< /Filter /ASCIIHexDecode >>", "41>4 2", "AB"},
      {"<< /Filter /LZWDecode >>", kLzw, "-----A---B"},
      {"<< /Filter /LZWDecode /DecodeParms << /Predictor 2 /Columns 5 >> >>", kLzw,
       "-Z\x87\xB4\xE1"
       "An\x9B\xC8\n"},
  };
  for (const Case& c : cases) {
    Document doc;
    EXPECT_EQ(doc.Decode(c.dict, c.content), c.expected) << c.dict;
  }
}

TEST(StreamFilterChain, ReferencesAreFollowedWhereTheyMayStand) {
  const std::string deflated = FlateEncodeString(kPngRows);
  Document doc;
  doc.Objects[1] = doc.S.Decode("/FlateDecode");
  // Objects 3 and 4 are not in the map yet; the references are looked up only when a stream is
  // decoded.
  doc.Objects[2] = doc.S.Decode("<< /Predictor 3 0 R /Columns 4 0 R >>");
  doc.Objects[3] = doc.S.Decode("12");
  doc.Objects[4] = doc.S.Decode("5");
  doc.Objects[5] = doc.S.Decode("[/FlateDecode]");
  EXPECT_EQ(doc.Decode("<< /Filter 1 0 R /DecodeParms 2 0 R >>", deflated), kUnfiltered);
  EXPECT_EQ(doc.Decode("<< /Filter 5 0 R /DP 2 0 R >>", deflated), kUnfiltered);
  // Array items are taken as they stand: a reference is neither a filter nor parameters.
  EXPECT_EQ(doc.Decode("<< /Filter [1 0 R] >>", deflated), deflated);
  // The filter itself is a plain name and still inflates; only the predictor is lost, so the row
  // tags remain.
  EXPECT_EQ(doc.Decode("<< /Filter [/FlateDecode] /DecodeParms [2 0 R] >>", deflated), kPngRows);
  // A reference that resolves to nothing leaves the content as it is.
  EXPECT_EQ(doc.Decode("<< /Filter 9 0 R >>", deflated), deflated);
}

TEST(StreamFilterChain, DamagedFlateKeepsWhatWasInflated) {
  std::string text;
  // The running number makes every line different, so output that goes wrong cannot pass for a
  // later part of the text.
  for (int i = 0; text.size() < 50000; ++i) text += "BT (line " + std::to_string(i) + ") Tj ET\n";
  std::string damaged = FlateEncodeString(text);
  damaged.resize(damaged.size() / 2);
  damaged += std::string(64, '\xFF');
  Document doc;
  TPDFWarningList warnings;
  doc.S.Warnings = &warnings;
  // Has to come before the damaged data: the list is not cleared in between, and the count of one
  // below relies on it being empty here.
  EXPECT_EQ(doc.Decode("<< /Filter /FlateDecode >>", FlateEncodeString(text)), text);
  EXPECT_TRUE(warnings.Items().empty()) << "a sound stream is no recovery";
  const std::string out = doc.Decode("<< /Filter /FlateDecode >>", damaged);
  // Inflating stops at the first invalid code, which may come a little after the damage.
  const size_t good = std::mismatch(out.begin(), out.end(), text.begin(), text.end()).first - out.begin();
  // Half of the compressed data is intact and should give roughly half of the text; a third leaves
  // room for uneven compression.
  EXPECT_GT(good, text.size() / 3);
  EXPECT_LT(out.size(), text.size());
  ASSERT_EQ(warnings.Items().size(), 1u);
  EXPECT_EQ(warnings.Items()[0].Kind, TPDFWarningKind::wkFilter);
  // Whether the bytes after the damage read as bad codes or as an early end depends on them.
  EXPECT_NE(warnings.Items()[0].Message.find("keeps the " + std::to_string(out.size()) + " bytes decoded"),
            std::string::npos)
      << warnings.Items()[0].Message;
}

TEST(StreamFilterChain, EveryCodingTellsAnEarlyEnd) {
  // Each sound stream cut short: the ASCII85 data before its end marker,
  // the LZW codes before their end code.
  const struct Case {
    const char* Filter;
    // The ASCII85 cut keeps five characters for "hell" and two for "o". The LZW data is eight
    // codes of nine bits, 72 bits in nine bytes; without the last byte 64 bits remain, seven codes
    // and one stray bit.
    std::string Sound, Cut, Told;
  } cases[] = {
      {"/FlateDecode", FlateEncodeString("hello hello hello"), FlateEncodeString("hello hello hello").substr(0, 6),
       "Flate data ends early"},
      {"/ASCII85Decode", ASCII85EncodeString("hello"), ASCII85EncodeString("hello").substr(0, 7),
       "ASCII85 data ends early"},
      {"/LZWDecode", kLzw, kLzw.substr(0, kLzw.size() - 1), "LZW data ends early"},
  };
  for (const Case& c : cases) {
    Document doc;
    TPDFWarningList warnings;
    doc.S.Warnings = &warnings;
    const std::string dict = std::string("<< /Filter ") + c.Filter + " >>";
    doc.Decode(dict, c.Sound);
    // The message after << is evaluated only when the expectation fails, so Items()[0] is not read
    // from an empty list.
    EXPECT_TRUE(warnings.Items().empty()) << c.Filter << ": " << warnings.Items()[0].Message;
    const std::string out = doc.Decode(dict, c.Cut);
    ASSERT_EQ(warnings.Items().size(), 1u) << c.Filter;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(warnings.Items()[0].Message.rfind(c.Told, 0), 0u) << warnings.Items()[0].Message;
    EXPECT_NE(warnings.Items()[0].Message.find("keeps the " + std::to_string(out.size()) + " bytes"), std::string::npos)
        << warnings.Items()[0].Message;
  }
}

TEST(StreamFilterChain, ACallersBoundKeepsTheStartOfEveryCodingWithoutAWarning) {
  // Rows long enough that a bound falls inside one.
  std::string rows;
  // Each row is 30 bytes, which suits both predictors below: a tag and 29 columns for 12, or 30
  // plain columns for 2.
  for (int i = 0; rows.size() < 3000; ++i) rows += '\x02' + std::string(29, char('a' + i % 26));
  std::string plain;
  for (int i = 0; plain.size() < 3000; ++i) plain += "BT (line " + std::to_string(i) + ") Tj ET\n";
  std::string hex;
  for (const unsigned char b : plain) hex += "0123456789ABCDEF"[b >> 4] + std::string(1, "0123456789ABCDEF"[b & 15]);
  const struct Case {
    const char* Dict;
    std::string Content;
  } cases[] = {
      {"<< >>", plain},
      {"<< /Filter /FlateDecode >>", FlateEncodeString(plain)},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 29 >> >>", FlateEncodeString(rows)},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns 30 >> >>", FlateEncodeString(rows)},
      {"<< /Filter /ASCII85Decode >>", ASCII85EncodeString(plain)},
      {"<< /Filter /ASCIIHexDecode >>", hex + ">"},
      {"<< /Filter [/ASCII85Decode /FlateDecode] >>", ASCII85EncodeString(FlateEncodeString(plain))},
      {"<< /Filter /LZWDecode >>", kLzw},
  };
  for (const Case& c : cases) {
    Document doc;
    TPDFWarningList warnings;
    doc.S.Warnings = &warnings;
    const std::string whole = doc.Decode(c.Dict, c.Content);
    // Keeps an empty or tiny result from passing trivially, and the bounds below distinct: the ten
    // bytes of kLzw give 0, 1, 5, 9 and 10.
    ASSERT_GT(whole.size(), 4u) << c.Dict;
    for (const size_t bound : {size_t{0}, size_t{1}, whole.size() / 2, whole.size() - 1, whole.size()}) {
      // A bound of 0 asks for no bytes and does not mean unbounded; a bound of the full size must
      // not lose the last byte.
      EXPECT_EQ(doc.Decode(c.Dict, c.Content, bound), whole.substr(0, bound)) << c.Dict << " " << bound;
    }
    EXPECT_TRUE(warnings.Items().empty()) << c.Dict << ": " << warnings.Items()[0].Message;
  }
}

TEST(AsciiHex, DecodeString) {
  EXPECT_EQ(ASCIIHexDecodeString("<41 42 4>"), "AB@");
  EXPECT_EQ(ASCIIHexDecodeString("<>"), "");
  // Unlike the filter, which takes bare digits, this function needs the angle brackets of a hex
  // string token.
  EXPECT_EQ(ASCIIHexDecodeString("41"), "");
}
