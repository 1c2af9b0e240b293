/*
 * Builds PDF functions of types 0, 2, 3 and 4 from dictionary or stream text and checks the
 * numbers they return. The fixture decodes the text, resolves references through its own map and
 * passes the result to FunctionFactory, which returns null for input it does not accept as a
 * function. Tests then call RunFunction, directly or through Evaluate, which reports failure by
 * its return value and leaves a single zero as output. The calculator tests are tables of program,
 * inputs and expected stack, run by ExpectCalculator.
 */
#include "pdf/graphics/pdf_function.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pdf/core/structure.h"

using namespace pdf;
using namespace std::string_literals;

namespace {

class FunctionTest : public ::testing::Test {
 protected:
  // A wrong type is reported with the text but does not stop the helper, so the cast after it
  // relies on the caller passing a dictionary.
  TPDFDictionary* Dict(const std::string& Text) {
    TPDFObject* obj = S.Decode(Text);
    EXPECT_EQ('D', obj->SpyType()) << Text;
    return static_cast<TPDFDictionary*>(obj);
  }
  std::unique_ptr<TPDFFunction> FromDict(const std::string& Text) {
    return TPDFFunction::FunctionFactory(Dict(Text), Lookup());
  }
  std::unique_ptr<TPDFFunction> FromStream(const std::string& DictText, std::string Data) {
    return TPDFFunction::FunctionFactory(S.NewStreamWithDict(std::move(Data), Dict(DictText)), Lookup());
  }
  // Resolves "N 0 R" through Objects, as a document's resolver would.
  TPDFFindObjectEvent Lookup() {
    // The callable refers to the fixture's map, so entries added later are visible and the fixture
    // must outlive any use of it. A missing number yields null.
    return [this](TPDFIndRef* Ref) -> TPDFObject* {
      const auto it = Objects.find(Ref->ObjNum);
      return it == Objects.end() ? nullptr : it->second;
    };
  }

  TPDFStructure S;
  std::map<int32_t, TPDFObject*> Objects;
};

// The success check is non-fatal and the array is returned either way. After a failed run it holds
// a single 0, so callers that read element 0 still have something to index.
TPDFDoubleArray Evaluate(TPDFFunction& F, const TPDFDoubleArray& X) {
  TPDFDoubleArray y;
  EXPECT_TRUE(F.RunFunction(X, y));
  return y;
}

// Values packed most significant bit first, no padding.
std::string Pack(int Bits, const std::vector<uint64_t>& Values) {
  std::string out;
  uint64_t acc = 0;
  int held = 0;
  for (uint64_t v : Values)
    for (int b = Bits - 1; b >= 0; --b) {
      // The accumulator is cleared at each full byte and so never holds more than eight bits,
      // whatever the sample width. With width 1, the samples 1 0 1 0 1 0 leave six bits, and the
      // final shift by two makes the byte 0xA8.
      acc = (acc << 1) | ((v >> b) & 1);
      if (++held == 8) {
        out.push_back(static_cast<char>(acc));
        acc = 0;
        held = 0;
      }
    }
  if (held > 0) out.push_back(static_cast<char>(acc << (8 - held)));
  return out;
}

const std::string kCalculator = "<< /FunctionType 4 /Domain [0 1] /Range [-1000000000 1000000000] >>";

// ---- Factory ----

TEST_F(FunctionTest, FactoryRejectsWhatIsNoFunction) {
  EXPECT_EQ(nullptr, TPDFFunction::FunctionFactory(nullptr, nullptr));
  EXPECT_EQ(nullptr, TPDFFunction::FunctionFactory(S.Decode("[0 1]"), nullptr));
  for (const char* text : {"<< /Domain [0 1] >>", "<< /FunctionType 1 /Domain [0 1] >>",
                           "<< /FunctionType 5 /Domain [0 1] >>", "<< /FunctionType /Two >>"})
    EXPECT_EQ(nullptr, FromDict(text)) << text;
}

TEST_F(FunctionTest, FactoryResolvesReferencesThroughTheGivenLookup) {
  Objects[7] = S.Decode("2");
  // Type, exponent and C1 are references of their own, so the lookup must serve the entries as
  // well as the function itself. The result is 4 * 0.5^3 = 0.5, with C0 left at its default of 0.
  Objects[8] = S.Decode("<< /FunctionType 7 0 R /Domain [0 1] /N 9 0 R /C1 10 0 R >>");
  Objects[9] = S.Decode("3");
  Objects[10] = S.Decode("[4]");
  auto f = TPDFFunction::FunctionFactory(S.Decode("8 0 R"), Lookup());
  ASSERT_NE(nullptr, f);
  EXPECT_DOUBLE_EQ(4 * 0.125, Evaluate(*f, {0.5})[0]);
  // Without a lookup the reference resolves through the structure, which knows nothing here.
  EXPECT_EQ(nullptr, TPDFFunction::FunctionFactory(S.Decode("8 0 R"), nullptr));
}

TEST_F(FunctionTest, CommonEntriesGiveCountsAndSteps) {
  // Domain and Range are read in pairs, and an odd last number is ignored: three domain entries
  // make one input and seven range entries make three outputs.
  auto f = FromDict("<< /FunctionType 2 /Domain [0 1 5] /Range [0 1 0 1 0 1 7] /C0 [0 0 0] >>");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1, f->InputValueCount());
  EXPECT_EQ(3, f->OutputValueCount());
  EXPECT_EQ(2, f->Steps());
}

// ---- Type 0 ----

const std::string kRamp = "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Decode [0 1] >>";

// The value is not interpolated. An input of 0.5, exactly halfway between the two samples, reads
// sample 0, and inputs of 2 and -3 are clipped to the ends.
TEST_F(FunctionTest, SampledTakesTheNearestSampleClippedToTheDomain) {
  auto f = FromStream(kRamp, std::string("\x00\xff", 2));
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(2, f->Steps());
  const struct { double X, Y; } cases[] = {{0.4, 0}, {0.5, 0}, {0.6, 1}, {1, 1}, {2, 1}, {-3, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.Y, Evaluate(*f, {c.X})[0]) << c.X;
}

TEST_F(FunctionTest, SampledFirstInputVariesFastest) {
  // Sample (i0, i1) holds 10 · (i0 + 2 · i1).
  auto f = FromStream(
      "<< /FunctionType 0 /Domain [0 1 0 2] /Range [0 255] /Size [2 3] /BitsPerSample 8 /Decode [0 255] >>",
      Pack(8, {0, 10, 20, 30, 40, 50}));
  ASSERT_NE(nullptr, f);
  // Input (1, 2) selects index 1 + 2 * 2 = 5 and so the value 50; letting the second input vary
  // fastest would pick other samples for the mixed inputs.
  for (int i1 = 0; i1 < 3; ++i1)
    for (int i0 = 0; i0 < 2; ++i0) EXPECT_DOUBLE_EQ(10 * (i0 + 2 * i1), Evaluate(*f, {double(i0), double(i1)})[0]);
}

TEST_F(FunctionTest, SampledReadsEveryWidthMostSignificantBitFirst) {
  for (int bits : {1, 2, 4, 8, 12, 16, 24, 32}) {
    // The shift needs the 64-bit type, because at width 32 a 32-bit one could not be shifted that
    // far.
    const uint64_t max = (uint64_t{1} << bits) - 1;
    // The samples are pairs, one value per output. Different neighbours make a read that starts at
    // the wrong bit show up, also where values straddle bytes, as with width 12.
    const std::vector<uint64_t> samples = {max, max / 3, max, 0, 1, max / 2};
    const std::string range = "[0 " + std::to_string(max) + " 0 " + std::to_string(max) + "]";
    // Three samples of two outputs each; input 0.5 picks the middle one.
    auto f = FromStream("<< /FunctionType 0 /Domain [0 1] /Range " + range + " /Decode " + range +
                            " /Size [3] /BitsPerSample " + std::to_string(bits) + " >>",
                        Pack(bits, samples));
    ASSERT_NE(nullptr, f) << bits;
    const TPDFDoubleArray y = Evaluate(*f, {0.5});
    ASSERT_EQ(2u, y.size());
    EXPECT_DOUBLE_EQ(double(max), y[0]) << bits;
    EXPECT_DOUBLE_EQ(0, y[1]) << bits;
    EXPECT_DOUBLE_EQ(double(max / 3), Evaluate(*f, {0})[1]) << bits;
    EXPECT_DOUBLE_EQ(double(max / 2), Evaluate(*f, {1})[1]) << bits;
  }
}

// With the bytes 0, 10, 20 and 30, the short Encode becomes [1 3], so input 0.5 reads sample 2 and
// gives 20. Decode [0 510] turns 30 into 30 / 255 * 510 = 60, which the range then clips to 50.
TEST_F(FunctionTest, SampledEncodeDecodeAndRange) {
  const struct {
    std::string Entries;
    double X, Y;
  } cases[] = {
      // Encode reversed: input 0 reads the last sample.
      {"/Domain [0 1] /Range [0 255] /Encode [3 0]", 0, 30},
      // An Encode too short takes the rest from its default [0 3].
      {"/Domain [0 1] /Range [0 255] /Encode [1]", 0.5, 20},
      {"/Domain [0 1] /Range [0 255] /Decode [0 510]", 1, 60},
      {"/Domain [0 1] /Range [0 50] /Decode [0 510]", 1, 50},
      // A domain of zero width reads the first encoded sample instead of dividing by zero.
      {"/Domain [0.5 0.5] /Range [0 255] /Encode [2 3]", 0.5, 20},
  };
  for (const auto& c : cases) {
    auto f = FromStream("<< /FunctionType 0 /Size [4] /BitsPerSample 8 " + c.Entries + " >>", Pack(8, {0, 10, 20, 30}));
    ASSERT_NE(nullptr, f) << c.Entries;
    EXPECT_DOUBLE_EQ(c.Y, Evaluate(*f, {c.X})[0]) << c.Entries;
  }
}

// Missing bytes count as zero samples: the first input finds 0xFF, the second lies past the data,
// and neither makes the run fail.
TEST_F(FunctionTest, SampledDataShorterThanTheTableReadsZero) {
  auto f = FromStream(kRamp, std::string("\xff", 1));
  ASSERT_NE(nullptr, f);
  EXPECT_DOUBLE_EQ(1, Evaluate(*f, {0})[0]);
  EXPECT_DOUBLE_EQ(0, Evaluate(*f, {1})[0]);
}

// The table's shape is checked when the function is built. Two sizes of 65536 multiply to 2^32,
// which would wrap to zero in 32-bit arithmetic and so must not pass as a small table.
TEST_F(FunctionTest, SampledWithoutAReadableTableIsNoFunction) {
  for (const char* entries :
       {"/Domain [0 1] /Size [2] /BitsPerSample 0", "/Domain [0 1] /Size [2] /BitsPerSample 33",
        "/Domain [0 1] /BitsPerSample 8", "/Domain [0 1 0 1] /Size [2] /BitsPerSample 8",
        "/Domain [0 1] /Size [0] /BitsPerSample 8", "/Domain [0 1] /Size [-4] /BitsPerSample 8",
        "/Domain [0 1] /Size [/A] /BitsPerSample 8", "/Domain [0 1 0 1] /Size [65536 65536] /BitsPerSample 8",
        "/Domain [0 1] /Size [99999999999] /BitsPerSample 8"}) {
    const std::string dict = std::string("<< /FunctionType 0 /Range [0 1] ") + entries + " >>";
    EXPECT_EQ(nullptr, FromStream(dict, "abcd")) << entries;
  }
}

// ---- Type 2 ----

TEST_F(FunctionTest, Exponential) {
  const struct {
    std::string Entries;
    double X;
    TPDFDoubleArray Y;
  } cases[] = {
      {"/C0 [0] /C1 [1] /N 2", 0.5, {0.25}},
      {"/N 3", 0.5, {0.125}},
      {"/C0 [1 0 2] /C1 [0 1 4]", 0.25, {0.75, 0.25, 2.5}},
      // Neither the domain nor the range clips.
      {"/C0 [0] /C1 [10] /Range [0 1]", 2, {20}},
      // Range asks for more outputs than C0 and C1 give: the defaults 0 and 1 fill in.
      {"/C0 [5] /C1 [6] /Range [0 9 0 9]", 0.5, {5.5, 0.5}},
  };
  for (const auto& c : cases) {
    auto f = FromDict("<< /FunctionType 2 /Domain [0 1] " + c.Entries + " >>");
    ASSERT_NE(nullptr, f) << c.Entries;
    const TPDFDoubleArray y = Evaluate(*f, {c.X});
    ASSERT_EQ(c.Y.size(), y.size()) << c.Entries;
    for (size_t i = 0; i < y.size(); ++i) EXPECT_DOUBLE_EQ(c.Y[i], y[i]) << c.Entries;
  }
}

// ---- Type 3 ----

TEST_F(FunctionTest, StitchingPicksTheSubdomainWithBoundsBelongingBelow) {
  Objects[1] = S.Decode("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>");
  auto f = FromDict(
      "<< /FunctionType 3 /Domain [0 2] /Bounds [1] /Encode [0 1 0 1] "
      "/Functions [1 0 R << /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] >>] >>");
  ASSERT_NE(nullptr, f);
  // The stitched function reports more steps than its two parts together, which have two each.
  EXPECT_EQ(6, f->Steps());
  // An input of 1 lies on the bound and goes to the first function, giving 1; the second would
  // give 10. Input 1.5 is halfway through the second part and gives 15, while 3 and -1 are clipped
  // to the domain first.
  const struct { double X, Y; } cases[] = {{0.5, 0.5}, {1, 1}, {1.5, 15}, {2, 20}, {3, 20}, {-1, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.Y, Evaluate(*f, {c.X})[0]) << c.X;
}

TEST_F(FunctionTest, StitchingEncodesAndHandlesEmptySubdomains) {
  const std::string identity = "<< /FunctionType 2 /Domain [0 1] >>";
  // Reversed encoding of the second subdomain; the Encode pair of the third is missing.
  auto f = FromDict("<< /FunctionType 3 /Domain [0 3] /Bounds [1 2] /Encode [0 1 1 0] /Functions [" + identity +
                    identity + identity + "] >>");
  ASSERT_NE(nullptr, f);
  // 1.25 is a quarter of the way through [1 2], and the reversed pair [1 0] turns that into 0.75.
  // The third part falls back to the pair [0 1], so 2.5 becomes 0.5.
  EXPECT_DOUBLE_EQ(0.75, Evaluate(*f, {1.25})[0]);
  EXPECT_DOUBLE_EQ(0.5, Evaluate(*f, {2.5})[0]);
  // An empty domain takes the first Encode value.
  auto point = FromDict("<< /FunctionType 3 /Domain [1 1] /Encode [0.25 1] /Functions [" + identity + "] >>");
  ASSERT_NE(nullptr, point);
  // The input 7 is clipped to the single point of the domain, where a position within it would be
  // zero divided by zero.
  EXPECT_DOUBLE_EQ(0.25, Evaluate(*point, {7})[0]);
}

// Unlike a bad sample table, an absent or unusable sub-function does not stop the factory. The
// failure appears when the function is run.
TEST_F(FunctionTest, StitchingWithoutASubFunctionFails) {
  for (const char* functions : {"", "/Functions [1 0 R]", "/Functions [<< /FunctionType 9 >>]",
                                "/Functions << /FunctionType 2 /Domain [0 1] >>"}) {
    auto f = FromDict(std::string("<< /FunctionType 3 /Domain [0 1] /Range [0 1] ") + functions + " >>");
    ASSERT_NE(nullptr, f) << functions;
    // Filled beforehand with three values, so the check shows that a failed run replaces the old
    // contents with one zero.
    TPDFDoubleArray y = {5, 5, 5};
    EXPECT_FALSE(f->RunFunction({0.5}, y)) << functions;
    EXPECT_EQ(TPDFDoubleArray{0}, y) << functions;
  }
}

TEST_F(FunctionTest, StitchingThroughCyclesAndSharedReferencesStaysBounded) {
  // A function that names itself.
  Objects[1] = S.Decode("<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R] >>");
  auto cycle = TPDFFunction::FunctionFactory(S.Decode("1 0 R"), Lookup());
  ASSERT_NE(nullptr, cycle);
  TPDFDoubleArray y;
  // Building must end in spite of the self-reference, and since there is no real function at the
  // bottom, running it has to fail.
  EXPECT_FALSE(cycle->RunFunction({0.5}, y));
  // Forty levels that each name the next one twice: 2^40 functions unless the build is bounded.
  for (int n = 10; n < 50; ++n)
    Objects[n] = S.Decode("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Functions [" + std::to_string(n + 1) +
                          " 0 R " + std::to_string(n + 1) + " 0 R] >>");
  Objects[50] = S.Decode("<< /FunctionType 2 /Domain [0 1] >>");
  // The clock covers the factory call alone, since that is where the shared references would
  // multiply. The limit is generous and is meant to catch exponential growth, not small slowdowns.
  const auto start = std::chrono::steady_clock::now();
  auto shared = TPDFFunction::FunctionFactory(S.Decode("10 0 R"), Lookup());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_NE(nullptr, shared);
  // A chain that was cut short while being built must report failure instead of returning a number
  // from an incomplete tree.
  EXPECT_FALSE(shared->RunFunction({0.3}, y));
}

// ---- Type 4 ----

struct TCalculatorCase {
  std::string Program;
  TPDFDoubleArray X;
  TPDFDoubleArray Y;  // as many outputs as values here
};

void ExpectCalculator(TPDFStructure& S, const TCalculatorCase& C) {
  std::string range;
  // The number of outputs comes from Range, so one pair is written per expected value. The bounds
  // do not clip calculator results: a later case expects -4503599627370496, far below them.
  for (size_t i = 0; i < C.Y.size(); ++i) range += " -1000000000 1000000000";
  TPDFDictionary* dict = static_cast<TPDFDictionary*>(
      S.Decode("<< /FunctionType 4 /Domain [0 1] /Range [" + range + "] >>"));
  auto f = TPDFFunction::FunctionFactory(S.NewStreamWithDict(C.Program, dict), nullptr);
  ASSERT_NE(nullptr, f) << C.Program;
  TPDFDoubleArray y;
  // Fatal assertions return from this helper alone, so the caller's loop still runs the remaining
  // cases.
  ASSERT_TRUE(f->RunFunction(C.X, y)) << C.Program;
  ASSERT_EQ(C.Y.size(), y.size()) << C.Program;
  for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(C.Y[i], y[i], 1e-9) << C.Program << " output " << i;
}

// Integer operators round their operands first: 7.4 and 2.6 become 7 and 3, giving 2, where
// cutting them off would give 7 / 2 = 3. Division truncates toward zero and mod takes the sign of
// the dividend. Shifts work on 32 bits without sign extension, so -8 shifted right by one is
// 2147483644. Operator names are case-sensitive, which is why Add leaves the stack alone.
TEST_F(FunctionTest, CalculatorArithmetic) {
  const TCalculatorCase cases[] = {
      {"{ 2 exch sub }", {0.25}, {1.75}},
      {"{ 3 add 2 mul 4 div }", {1}, {2}},
      {"{ neg } ", {0.5}, {-0.5}},
      {"{ abs }", {-3}, {3}},
      {"{ 7 2 idiv 7 -2 idiv -7 2 mod 7 -2 mod }", {}, {3, -3, -1, 1}},
      {"{ 7.4 2.6 idiv }", {}, {2}},  // operands rounded first
      {"{ -2.5 ceiling -2.5 floor -2.5 truncate 2.5 round 3.5 cvi 1.25 cvr }", {}, {-2, -3, -2, 2, 4, 1.25}},
      {"{ 16 sqrt 100 log 1 ln 2 10 exp }", {}, {4, 2, 0, 1024}},
      {"{ 90 sin 180 cos }", {}, {1, -1}},
      {"{ 1 1 atan 0 -1 atan -1 0 atan 0 1 atan }", {}, {45, 180, 270, 0}},
      {"{ 1 2 eq 1 2 ne 2 1 gt 1 1 ge 1 2 lt 2 1 le }", {}, {0, 1, 1, 1, 1, 0}},
      {"{ 12 10 and 12 10 or 12 10 xor 1 not true false }", {}, {8, 14, 6, -2, 1, 0}},
      {"{ 1 -1 bitshift 1 2 bitshift -8 -1 bitshift 1 40 bitshift }", {}, {0, 4, 2147483644, 0}},
      // Numbers the number reader does not accept read as 0; unknown operators are ignored.
      {"{ 1e5 +2 5 frobnicate Add }", {}, {0, 0, 5, 0}},
  };
  for (const TCalculatorCase& c : cases) ExpectCalculator(S, c);
}

// Counts larger than the stack are limited to its size, and a roll distance is reduced modulo the
// count: -1000000000000 over three items acts like -1. On a stack holding just 5, exch pops a 0
// for the missing value and leaves 5, 0.
TEST_F(FunctionTest, CalculatorStackOperators) {
  const TCalculatorCase cases[] = {
      {"{ 1 2 3 3 1 roll }", {7}, {7, 3, 1, 2}},
      {"{ 1 2 3 3 -1 roll }", {7}, {7, 2, 3, 1}},
      {"{ 1 2 3 3 -1000000000000 roll }", {}, {2, 3, 1}},
      {"{ 1 2 3 9 1 roll }", {}, {3, 1, 2}},  // more than the stack rolls the whole stack
      {"{ 1 2 3 2 copy }", {}, {1, 2, 3, 2, 3}},
      {"{ 1 2 9 copy }", {}, {1, 2, 1, 2}},
      {"{ 10 20 30 2 index 0 index }", {}, {10, 20, 30, 10, 10}},
      {"{ 10 5 index }", {}, {10, 0}},
      {"{ exch dup pop }", {5}, {5, 0}},
      // Popping an empty stack gives 0, and outputs beyond the stack read as 0.
      {"{ add pop pop }", {}, {0, 0}},
  };
  for (const TCalculatorCase& c : cases) ExpectCalculator(S, c);
}

// Procedures are collected in a pending list rather than on the operand stack. With three pending,
// ifelse takes the first two, so the condition 2, not being true, selects { 4 }. A false if
// without other values leaves the stack empty, which reads as 0.
TEST_F(FunctionTest, CalculatorConditionals) {
  const std::string choose = "{ 0 gt { 1 } { 0 } ifelse }";
  const TCalculatorCase cases[] = {
      {choose, {0.5}, {1}},
      {choose, {0}, {0}},
      {choose, {-1}, {0}},
      {"{ 1 eq { 5 } if }", {1}, {5}},
      {"{ 1 eq { 5 } if }", {0.9}, {0}},
      // Only 1 is true.
      {"{ 2 { 5 } if }", {3}, {3}},
      {"{ 1 { 1 { 7 } if } if }", {}, {7}},
      // ifelse needs two procedures; if and ifelse both empty the pending list.
      {"{ { 5 } 1 ifelse 1 if }", {}, {0}},
      {"{ 2 { 3 } { 4 } { 5 } ifelse }", {}, {4}},
      // A procedure stays pending across other operators until a conditional takes it.
      {"{ { 8 } 2 3 add pop 1 if }", {}, {8}},
  };
  for (const TCalculatorCase& c : cases) ExpectCalculator(S, c);
}

// The zero byte in the third program counts as white space, and the string needs its s suffix
// because a plain literal would end there. In the unclosed program, dropping the last character
// turns 45 into 4. An empty program hands its input through.
TEST_F(FunctionTest, CalculatorProgramText) {
  const TCalculatorCase cases[] = {
      // A line break before the brace still runs the program.
      {"\r\n { 2 exch sub }\n", {0.25}, {1.75}},
      {"{2 exch sub}", {0.25}, {1.75}},
      {"{\t2\fexch\0sub}"s, {0.25}, {1.75}},
      // Without a closing brace the last character is dropped.
      {"{ 2 3 45", {}, {2, 3, 4}},
      // A stray closing brace inside is ignored; an open procedure runs to the end.
      {"{ 1 } 2 }", {}, {1, 2}},
      {"{ 1 { 2 3 }", {}, {1}},
      {"", {4}, {4}},
  };
  for (const TCalculatorCase& c : cases) ExpectCalculator(S, c);
}

TEST_F(FunctionTest, CalculatorErrorsFailTheEvaluation) {
  // 1001 pushes on top of the input must overflow the operand stack. The copy chain gets there
  // faster, growing from 11 values to 21, 41 and finally 1281.
  std::string pushes = "{";
  for (int i = 0; i < 1001; ++i) pushes += " 1";
  pushes += " }";
  for (const std::string& program :
       {std::string("{ 1 0 div }"), std::string("{ 1 -0 div }"), std::string("{ 1 0 idiv }"),
        std::string("{ 1 0.4 mod }"), std::string("{ 1 0 1 { div } if }"), pushes,
        std::string("{ 1 2 3 4 5 6 7 8 9 10 10 copy 20 copy 40 copy 80 copy 160 copy 320 copy 640 copy }")}) {
    auto f = FromStream(kCalculator, program);
    ASSERT_NE(nullptr, f);
    TPDFDoubleArray y = {3, 3};
    EXPECT_FALSE(f->RunFunction({0.5}, y)) << program.substr(0, 40);
    EXPECT_EQ(TPDFDoubleArray{0}, y);
  }
}

// The square root of -1 is NaN and converts to 0, while the logarithm of 0 is minus infinity and
// is limited to -2^53, so halving it gives -4503599627370496. An infinite shift yields 0, a huge
// copy count is limited to the stack, and a negative index reads 0.
TEST_F(FunctionTest, CalculatorIntegerOperandsOfNonFiniteValues) {
  const TCalculatorCase cases[] = {
      {"{ -1 sqrt 3 idiv -1 sqrt 1 or }", {}, {0, 1}},
      {"{ 0 ln 2 idiv 0 ln 0 ln mod }", {}, {-4503599627370496, 0}},
      {"{ 0 ln 1 bitshift 1 0 ln bitshift 1 0 ln roll }", {}, {0, 0}},
      {"{ 1 10000000000 10000000000 mul copy 0 ln index }", {}, {1, 1, 0}},
  };
  for (const TCalculatorCase& c : cases) ExpectCalculator(S, c);
}

TEST_F(FunctionTest, CalculatorDeepNestingRunsWithoutRecursion) {
  std::string program = "{";
  // Each level pushes a 1 that its own if consumes, so a single 7 remains. The text comes to 45005
  // characters, which has to stay below the size limit tested at the end.
  const int depth = 5000;
  for (int i = 0; i < depth; ++i) program += " 1 {";
  program += " 7";
  for (int i = 0; i < depth; ++i) program += " } if";
  program += " }";
  ExpectCalculator(S, {program, {}, {7}});
  // A program beyond the size limit is no function.
  EXPECT_EQ(nullptr, FromStream(kCalculator, "{" + std::string(70000, ' ') + "}"));
}

TEST_F(FunctionTest, CalculatorProgramComesThroughTheStreamFilters) {
  auto f = FromStream("<< /FunctionType 4 /Domain [0 1] /Range [0 2] /Filter /ASCIIHexDecode >>",
                      "7b2032206578636820737562207d>");  // "{ 2 exch sub }"
  ASSERT_NE(nullptr, f);
  EXPECT_DOUBLE_EQ(1.75, Evaluate(*f, {0.25})[0]);
}

}  // namespace
