/*
 * Checks the PDF object parser and the writer against each other. Source text is decoded into
 * objects registered with a TPDFStructure, Output writes them back, and the tests compare that
 * text, the type letter and the number of characters consumed. The table cases go through Parse
 * with a new structure each; the later tests cover repeated keys, deep nesting, the two string
 * token decoders and the output layouts. The last two feed random fragments and real files through
 * the parser and require that writing, reading and writing again changes nothing.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "pdf/core/structure.h"
#include "tests/support/corpus.h"

using namespace pdf;

namespace {

// The text is copied out of the object, so a result stays usable without the structure.
struct Parsed {
  char Kind;
  std::string Text;
  int32_t Length;
};

// Decodes one text and writes the object back. The result is used without a null test because text
// that cannot be parsed yields an object of kind '0', written as null, and not a null pointer. The
// length starts at -1, a value no table row expects, so a decoder that left it untouched would
// show.
Parsed Parse(TPDFStructure& S, std::string_view Source) {
  int32_t length = -1;
  TPDFObject* obj = S.DecodeWithLength(Source, length);
  std::string text;
  obj->Output(text);
  return {obj->SpyType(), text, length};
}

// One table row. Text is the writer's form of the object, not a copy of the source, and Length
// counts the source characters consumed. Kind '0' alone does not mean failure: "null/" gives it
// with length 4, while "truex" gives it with length 0. A container that meets something it cannot
// take keeps what it has: "[1 R 2]" becomes "[ 1 ]" with length 3.
struct DecodeCase {
  std::string Source;
  char Kind;
  std::string Text;
  int32_t Length;
};

// Names the case by its source text, control bytes escaped.
void PrintTo(const DecodeCase& Case, std::ostream* Out) {
  *Out << '"';
  // The unsigned type matters: a negative char would make the shift below index before the start
  // of the digit string.
  for (unsigned char c : Case.Source) {
    if (c >= 32 && c < 127) {
      *Out << c;
    } else {
      const char* hex = "0123456789ABCDEF";
      *Out << "\\x" << hex[c >> 4] << hex[c & 15];
    }
  }
  *Out << '"';
}

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, KindTextAndLength) {
  TPDFStructure s;
  const DecodeCase& c = GetParam();
  const Parsed p = Parse(s, c.Source);
  EXPECT_EQ(p.Kind, c.Kind);
  EXPECT_EQ(p.Text, c.Text);
  EXPECT_EQ(p.Length, c.Length);
}

// Two rows worth tracing: "/A#2" has an incomplete escape, so its # is an ordinary character,
// which the writer turns into #23, and the 2 follows, giving "/A#232". In "% note\r\n 42" the
// length includes what was skipped: 6 for the comment, 2 for the line end, 1 for the blank and 2
// for the digits make 11.
INSTANTIATE_TEST_SUITE_P(
    Scalars, DecodeTable,
    testing::Values(
        // Keywords end at whitespace, a delimiter or the end of the text.
        DecodeCase{"truex", '0', "null", 0}, DecodeCase{"true]", 'B', "true", 4}, DecodeCase{"true", 'B', "true", 4},
        DecodeCase{"false ", 'B', "false", 5}, DecodeCase{"null/", '0', "null", 4},
        // Numbers: no plus sign, a bare sign is 0, a bare point is completed.
        DecodeCase{"+5", '0', "null", 0}, DecodeCase{"-", 'n', "0", 1}, DecodeCase{".5", 'n', "0.5", 2},
        DecodeCase{"5.", 'n', "5", 2}, DecodeCase{"-3.25", 'n', "-3.25", 5}, DecodeCase{"1.2.3", 'n', "1.2", 3},
        // 8 digits take the integer conversion, 9 the real one: the same value.
        DecodeCase{"12345678", 'n', "12345678", 8}, DecodeCase{"123456789", 'n', "123456789", 9},
        // References need "N G R"; anything short of it leaves the first number.
        DecodeCase{"12 0 R", 'I', "12 0 R", 6}, DecodeCase{"12 0", 'n', "12", 2}, DecodeCase{"12 R", 'n', "12", 2},
        DecodeCase{"1.5 0 R", 'n', "1.5", 3}, DecodeCase{"7 0 obj", 'n', "7", 1},
        DecodeCase{"-4 2 R", 'I', "-4 2 R", 6},
        // Object numbers past the 32-bit range saturate instead of overflowing.
        DecodeCase{"99999999999 0 R", 'I', "2147483647 0 R", 15},
        // Names.
        DecodeCase{"/A#20B", 'N', "/A#20B", 6}, DecodeCase{"/A#2", 'N', "/A#232", 4},
        DecodeCase{"/Name}", 'N', "/Name", 5}, DecodeCase{"/", '0', "null", 0}, DecodeCase{"/ x", 'N', "/", 1},
        // Whitespace and comments before the object count; the last character is never skipped.
        DecodeCase{"   ", '0', "null", 2}, DecodeCase{"% note\r\n 42", 'n', "42", 11},
        DecodeCase{"% only a comment", '0', "null", 15}, DecodeCase{"", '0', "null", 0},
        DecodeCase{"R", '0', "null", 0}));

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Strings, DecodeTable,
    testing::Values(DecodeCase{"(a\\101b)", 's', "(aAb)", 8}, DecodeCase{"(\\18)", 's', "(\x01" "8)", 5},
                    DecodeCase{"(a\\qb)", 's', "(a\\\\qb)", 6},
                    // A real CR LF becomes LF; an escaped line end disappears.
                    DecodeCase{"(one\r\ntwo)", 's', "(one\\ntwo)", 10},
                    DecodeCase{"(one\\\r\ntwo)", 's', "(onetwo)", 11},
                    DecodeCase{"(a(b)c)", 's', "(a\\(b\\)c)", 7}, DecodeCase{"(a\\)b)", 's', "(a\\)b)", 6},
                    DecodeCase{"(\\0053)", 's', "(\x05" "3)", 7}, DecodeCase{"(\\777)", 's', "(\xFF)", 6},
                    DecodeCase{"(abc", '0', "null", 0}, DecodeCase{"(", '0', "null", 0},
                    DecodeCase{"<48 65 6c6C>", 's', "<48656C6C>", 12}, DecodeCase{"<ABC>", 's', "<ABC0>", 5},
                    DecodeCase{"<>", 's', "<>", 2}, DecodeCase{"<4142", 's', "<4140>", 5},
                    DecodeCase{"<<", '0', "null", 0}));
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    Containers, DecodeTable,
    testing::Values(DecodeCase{"[1 2 0 R 3]", 'A', "[ 1 2 0 R 3 ]", 11}, DecodeCase{"[]", 'A', "[ ]", 2},
                    DecodeCase{"[1 2", 'A', "[ 1 2 ]", 4}, DecodeCase{"[1 R 2]", 'A', "[ 1 ]", 3},
                    DecodeCase{"[", '0', "null", 0}, DecodeCase{"<< /A 1 /A 2 >>", 'D', "<<\n/A 2\n>>\n", 15},
                    DecodeCase{"<< /A 1 /B >>", 'D', "<<\n/A 1\n>>\n", 13},
                    DecodeCase{"<< 1 2 /A 3 >>", 'D', "<<\n>>\n", 6},
                    DecodeCase{"<</A<</B[1 0 R]>>>>", 'D', "<<\n/A <<\n/B [ 1 0 R ]\n>>\n>>\n", 19},
                    DecodeCase{"<< /A 1", 'D', "<<\n/A 1\n>>\n", 7}));

TEST(Decode, DictionaryKeepsEntryOrderAndWritesOneEntryPerLine) {
  TPDFStructure s;
  // The value /Page is a name too, so keys and values are told apart by position alone.
  auto* dict = dynamic_cast<TPDFDictionary*>(s.Decode("<< /Type /Page /Count 3 >>"));
  ASSERT_NE(dict, nullptr);
  ASSERT_EQ(dict->Count(), 2);
  EXPECT_EQ(dict->GetEntry(0).Key->Name(), "Type");
  EXPECT_EQ(dict->GetEntry(1).Key->Name(), "Count");
  std::string text;
  dict->Output(text);
  EXPECT_EQ(text, "<<\n/Type /Page\n/Count 3\n>>\n");
}

TEST(Decode, RepeatedKeyKeepsFirstPlaceAndTakesTheLaterKeyObject) {
  TPDFStructure s;
  // Enough entries that repeated keys are found through the index as well.
  std::string source = "<<";
  for (int i = 0; i < 40; ++i) source += " /K" + std::to_string(i) + " " + std::to_string(i);
  // Both keys are in the dictionary already, so 42 pairs in the text must leave 40 entries.
  source += " /K3 (x) /K30 (y) >>";
  auto* dict = dynamic_cast<TPDFDictionary*>(s.Decode(source));
  ASSERT_NE(dict, nullptr);
  ASSERT_EQ(dict->Count(), 40);
  // The entry keeps index 3 although its value now comes from the end of the text.
  EXPECT_EQ(dict->FindIndexByKeyName("K3"), 3);
  EXPECT_EQ(dict->StringValue("K3"), "x");
  EXPECT_EQ(dict->StringValue("K30"), "y");
  // The later key object replaced the first one, which stays registered.
  EXPECT_NE(dict->GetEntry(3).Key, s.FindName("K3"));
}

TEST(Decode, ObjectsOfAnUnfinishedParseStayRegistered) {
  TPDFStructure s;
  s.Decode("<< 1 2 >>");
  // The dictionary and the two numbers: 1 is no name and so cannot be a key, but the objects made
  // before the parse gave up are still counted.
  EXPECT_EQ(s.ObjectCount(), 3);
}

TEST(Decode, ArrayOfReferencesReservesItsSlots) {
  TPDFStructure s;
  // Twelve tokens make four elements, since a number is taken alone only when no "N G R" starts
  // there.
  auto* kids = dynamic_cast<TPDFArray*>(s.Decode("[1 0 R 2 0 R 3 0 R 4 0 R]"));
  ASSERT_NE(kids, nullptr);
  EXPECT_EQ(kids->Count(), 4);
  EXPECT_GE(kids->Count() + kids->Reserved(), 4);
}

TEST(Decode, HostileNestingReturnsNormally) {
  for (const std::string unit : {"[", "<<", "[<<", "<</A ["}) {
    TPDFStructure s;
    std::string source;
    // A hundred thousand openings and no closing: a parser or writer that recursed without a bound
    // would exhaust the stack.
    for (int i = 0; i < 100000; ++i) source += unit;
    int32_t length = 0;
    TPDFObject* obj = s.DecodeWithLength(source, length);
    // Running into the nesting limit still yields the outer container and not the null object.
    EXPECT_NE(obj->SpyType(), '0') << unit;
    EXPECT_GT(length, 0) << unit;
    std::string text;
    obj->Output(text);
    EXPECT_FALSE(text.empty()) << unit;
  }
}

TEST(Decode, UnclosedStringInsideDeepNestingIsScannedOnce) {
  TPDFStructure s;
  // The string is never closed, so it fails after a scan of 4 MiB. If each of the 400 open arrays
  // tried it again, that would be 400 such scans.
  const std::string source = std::string(400, '[') + "(" + std::string(4 << 20, 'x');
  int32_t length = 0;
  EXPECT_EQ(s.DecodeWithLength(source, length)->SpyType(), 'A');
  // The brackets count as consumed, the failed string does not.
  EXPECT_EQ(length, 400);
}

TEST(Decode, NestingWithinTheLimitRoundTrips) {
  TPDFStructure s;
  const std::string source = std::string(300, '[') + "1" + std::string(300, ']');
  int32_t length = 0;
  TPDFObject* obj = s.DecodeWithLength(source, length);
  // 300 + 1 + 300 characters, so the whole text was read and no level was cut off.
  EXPECT_EQ(length, 601);
  TPDFObject* inner = obj;
  // Goes down one level per round; the single element of each array is the next array, and the
  // last one holds the number.
  for (int i = 0; i < 300; ++i) {
    auto* array = dynamic_cast<TPDFArray*>(inner);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->Count(), 1);
    inner = array->GetItem(0);
  }
  EXPECT_EQ(inner->SpyType(), 'n');
  std::string first, second;
  obj->Output(first);
  s.Decode(first)->Output(second);
  // The first text has the writer's blanks, which the source lacks, so the comparison is between
  // two written texts.
  EXPECT_EQ(first, second);
}

// The decoder takes the whole token with its parentheses. It differs from the parser in places:
// here "\q" loses its backslash and a bare CR LF stays as it is, while the parser keeps the
// backslash and turns CR LF into LF. An octal escape ends after three digits or at the first
// character that is not octal: "\0612" is byte 061, which is 1, followed by 2, and "\18" is byte 1
// followed by 8.
TEST(DecodeString, TokenDecoderTable) {
  struct Case {
    std::string Source, Bytes;
  };
  // clang-format off
  const Case cases[] = {
      {"(a\\101b)", "aAb"},          {"(\\18)", "\x01" "8"},       {"(a\\qb)", "aqb"},
      {"(one\r\ntwo)", "one\r\ntwo"}, {"(a\\\r\nb)", "ab"},          {"(a\\\nb)", "ab"},
      {"(\\(\\)\\\\)", "()\\"},       {"(\\b\\t\\n\\f\\r)", "\b\t\n\f\r"}, {"(\\0612)", "12"},
      {"(a\\)", "a"},                 {"()", ""},                    {"(", ""},
      {"", ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(TPDFStructure::DecodeString(c.Source), c.Bytes) << c.Source;
}

// Digits are taken in pairs and blanks between them are skipped. An odd last digit gets a 0, so
// "<ABC>" is AB C0. A pair with a bad digit gives a zero byte: in "<4G1>" 4G becomes 00 and the 1
// left over becomes 10. Without both angle brackets the result is empty.
TEST(DecodeHex, TokenDecoderTable) {
  struct Case {
    std::string Source, Bytes;
  };
  // clang-format off
  const Case cases[] = {
      {"<48656c6C>", "Hell"}, {"<4G1>", std::string("\x00\x10", 2)}, {"<ABC>", "\xAB\xC0"},
      {"<4 1-4 2>", "AB"},    {"48>", ""},                           {"<41", ""},
      {"<>", ""},             {">", ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(TPDFStructure::DecodeHex(c.Source), c.Bytes) << c.Source;
}

TEST(Output, ScalarKinds) {
  TPDFStructure s;
  struct Case {
    TPDFObject* Obj;
    std::string Text;
  };
  const Case cases[] = {
      {s.NewName("A B"), "/A#20B"},
      {s.NewName("a#(/)\x7F\xE9"), "/a#23#28#2F#29#7F#E9"},
      {s.NewString("a\rb", TPDFStringMode::smLiteral), "(a\\rb)"},
      {s.NewString("\b\t\n\f\r()\\x", TPDFStringMode::smLiteral), "(\\b\\t\\n\\f\\r\\(\\)\\\\x)"},
      {s.NewString(std::string(1, '\0'), TPDFStringMode::smHex), "<00>"},
      {s.NewString("\xAB\x01", TPDFStringMode::smHex), "<AB01>"},
      {s.NewIndirectRef(12, 0), "12 0 R"},
      {s.NewBoolean(false), "false"},
      {s.NewNull(), "null"},
      {s.NewNumeric(0), "0"},
      {s.NewNumeric(-2.5), "-2.5"},
      {s.NewNumeric(1.0 / 3), "0.3333"},
  };
  for (const Case& c : cases) {
    // The old content must be gone afterwards: Output replaces the text and does not append to it.
    std::string text = "stale";
    c.Obj->Output(text);
    EXPECT_EQ(text, c.Text);
  }
  // The number of decimals is a setting of the structure. It is changed after the loop because the
  // table expects 0.3333, four decimals, from the initial value.
  s.PDFPrecNum = 2;
  std::string text;
  s.NewNumeric(3.14159)->Output(text);
  EXPECT_EQ(text, "3.14");
}

TEST(Output, ArrayBreaksItsLineAfterEightyCharacters) {
  TPDFStructure s;
  TPDFArray* array = s.NewIntArray(std::vector<int32_t>(30, 100));
  std::string text;
  array->Output(text);
  std::string first = "[ ";
  // With "[ " in front, 19 numbers make a line of 2 + 19 * 4 = 78 characters and 20 make 82, so
  // the break comes after the twentieth.
  for (int i = 0; i < 20; ++i) first += "100 ";
  std::string second;
  for (int i = 0; i < 10; ++i) second += "100 ";
  EXPECT_EQ(text, first + "\n" + second + "]");
  // The break falls between two elements, where it is plain whitespace to the parser.
  EXPECT_EQ(s.Decode(text)->SpyType(), 'A');
}

TEST(Output, DictionaryLayouts) {
  TPDFStructure s;
  TPDFDictionary* page = s.NewDictionary();
  page->Add("Type", s.NewName("Page"));
  page->Add("Parent", s.NewIndirectRef(3, 0));
  TPDFDictionary* single = s.NewDictionary();
  single->Add("Type", s.NewName("Page"));
  TPDFDictionary* empty = s.NewDictionary();
  TPDFStream* stream = s.NewStream("abc", false);
  std::string text;

  page->Output(text);
  EXPECT_EQ(text, "<<\n/Type /Page\n/Parent 3 0 R\n>>\n");
  single->Output(text);
  EXPECT_EQ(text, "<<\n/Type /Page\n>>\n");
  empty->Output(text);
  EXPECT_EQ(text, "<<\n>>\n");
  stream->Output(text);
  EXPECT_EQ(text, "<<\n/Length 3\n>>\nstream\nabc\nendstream");

  // From here a dictionary with one entry or none goes on one line; page has two entries and keeps
  // the long layout.
  s.OldFormat = false;
  single->Output(text);
  EXPECT_EQ(text, "<< /Type /Page >>\n");
  empty->Output(text);
  EXPECT_EQ(text, "<< >>\n");
  page->Output(text);
  EXPECT_EQ(text, "<<\n/Type /Page\n/Parent 3 0 R\n>>\n");
  TPDFDictionary* outer = s.NewDictionary();
  outer->Add("Inner", single);
  outer->Output(text);
  // The inner dictionary ends with its own line feed, so the closing brackets of the outer one
  // land on the next line after a blank.
  EXPECT_EQ(text, "<< /Inner << /Type /Page >>\n >>\n");
}

TEST(Output, ContainersHoldingThemselvesStillWrite) {
  TPDFStructure s;
  TPDFArray* array = s.NewArray();
  array->Add(s.NewNumeric(1));
  // The array is now its own second element, so the writer has to end the descent itself. The
  // check covers just the start of the text, which does not depend on how deep it goes.
  array->Add(array);
  std::string text;
  array->Output(text);
  EXPECT_EQ(text.rfind("[ 1 ", 0), 0u);

  TPDFDictionary* dict = s.NewDictionary();
  dict->Add("A", s.NewNumeric(1));
  dict->SetEntry(s.NewName("Self"), dict);
  dict->Output(text);
  // The marker starts with a percent sign, which makes it a comment in PDF syntax, and the
  // dictionary is still closed after it.
  EXPECT_NE(text.find("% bug \n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 3), ">>\n");
}

// Random PDF-like fragments: no crash, and writing is a fixed point.
TEST(Decode, RandomFragmentsRoundTrip) {
  static constexpr char kAlphabet[] = "[]<<>>()/\\#%0123456789.-+ \r\n\tRtruefalsnABCabf\x00\xFF";
  // The size is passed because the alphabet holds a zero byte, where a plain C string would end;
  // the subtraction drops the terminator.
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  uint32_t seed = 2024;
  auto next = [&seed]() {
    // A linear congruential generator with a fixed seed, so a failing round comes up again in the
    // next run. The low bits of such a generator repeat quickly, hence the shift.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 50000; ++round) {
    std::string source;
    // Lengths run from 0 to 95, so the empty text is covered as well.
    const uint32_t length = next() % 96;
    for (uint32_t i = 0; i < length; ++i) source += alphabet[next() % alphabet.size()];
    TPDFStructure s;
    int32_t consumed = -1;
    TPDFObject* first = s.DecodeWithLength(source, consumed);
    ASSERT_GE(consumed, 0);
    ASSERT_LE(static_cast<size_t>(consumed), source.size());
    std::string written1, written2;
    first->Output(written1);
    // A lone slash at the very end of a text is no name, so the empty name needs a blank after it.
    s.Decode(written1 + " ")->Output(written2);
    // The source may be broken in many ways, so it is no measure; what must hold is that the
    // writer's own text reads back to itself.
    ASSERT_EQ(written1, written2) << source;
  }
}

// Walks every "N G obj" header of the corpus and parses what follows it: no
// crash, and writing is a fixed point once the text has been through the writer.
TEST(Decode, CorpusObjectsRoundTrip) {
  DOCOVIA_CORPUS_OR_SKIP();
  size_t objects = 0;
  for (const auto& path : testsupport::CorpusPdfs()) {
    const std::string bytes = testsupport::ReadFileBytes(path);
    const std::string_view file(bytes);
    TPDFStructure s;
    for (size_t at = file.find("obj"); at != std::string_view::npos; at = file.find("obj", at + 3)) {
      // "N G obj": digits, whitespace, digits, whitespace before the keyword.
      size_t i = at;
      // Moves i back over the characters that fit and tells whether there was at least one.
      auto skipBack = [&](auto pred) {
        const size_t from = i;
        while (i > 0 && pred(file[i - 1])) --i;
        return i < from;
      };
      auto isSpace = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
      auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
      // The search also hits the tail of each endobj, which opens no object.
      if (at >= 3 && file.substr(at - 3, 3) == "end") continue;
      // The header is read from right to left. For "12 0 obj" the calls pass the blank, the 0, the
      // blank and the 12, and a step that moves over nothing rejects the place.
      if (!skipBack(isSpace) || !skipBack(isDigit) || !skipBack(isSpace) || !skipBack(isDigit)) continue;
      const size_t start = at + 3;
      size_t stop = file.find("endobj", start);
      // Without an endobj the body runs to the end of the file.
      if (stop == std::string_view::npos) stop = file.size();
      const std::string_view body = file.substr(start, stop - start);

      int32_t length = -1;
      TPDFObject* first = s.DecodeWithLength(body, length);
      ASSERT_GE(length, 0);
      ASSERT_LE(static_cast<size_t>(length), body.size());
      std::string written1, written2;
      first->Output(written1);
      s.Decode(written1)->Output(written2);
      ASSERT_EQ(written1, written2) << path << " at " << at;
      ++objects;
      // One structure serves the whole file, so its objects are dropped now and then to bound the
      // memory. This has to come after the last use of first, which belongs to the structure.
      if (s.ObjectCount() > 200000) s.Clear();
    }
  }
  // Guards against a run that passes because no header was recognised.
  EXPECT_GT(objects, 0u);
}

}  // namespace
