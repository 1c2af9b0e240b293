/*
 * Feeds pattern and shading dictionaries, written as PDF text, to a RADOPattern and checks what
 * its getters report afterwards. The fixture decodes the text with a TPDFStructure, keeps numbered
 * objects in a map, and lets the pattern resolve references through that map by way of
 * OnFindObject. A typical test adds the referenced objects, calls Populate and then compares type,
 * colours, box, steps or matrix. Many tests populate the same pattern repeatedly, so they also
 * depend on Populate clearing what the previous dictionary left behind.
 */
#include "pdf/graphics/pattern.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"

using namespace pdf;

namespace {

struct RGB {
  double R, G, B;
};

// Dictionaries written as PDF text; "N 0 R" stands for the object added under N.
class Patterns : public testing::Test {
 protected:
  // The callback captures the fixture, not a copy of the map, so objects added after construction
  // are found too. An unknown number yields null, which lets tests use dangling references on
  // purpose.
  Patterns() {
    Pattern.OnFindObject = [this](TPDFIndRef* Ref) -> TPDFObject* {
      auto it = Objects.find(Ref->ObjNum);
      return it == Objects.end() ? nullptr : it->second;
    };
  }
  // The type check is a non-fatal expectation: a text that decodes to something else is reported
  // with its source, and the helper still goes on to the conversion.
  TPDFDictionary* Dict(const std::string& Text) {
    TPDFObject* obj = S.Decode(Text);
    EXPECT_EQ('D', obj->SpyType()) << Text;
    return DictionaryOf(obj);
  }
  // Adding under a number already in use replaces the earlier entry, so a later Populate sees the
  // new object.
  void AddObject(int32_t ObjNum, const std::string& Text) { Objects[ObjNum] = S.Decode(Text); }
  void AddStream(int32_t ObjNum, const std::string& DictText, const std::string& Content) {
    Objects[ObjNum] = S.NewStreamWithDict(Content, Dict(DictText));
  }
  void Populate(const std::string& Text) { Pattern.Populate(Dict(Text), nullptr); }
  // Reads the colours back through the public getters, so the number of entries is whatever
  // GetRGBCount reports.
  std::vector<RGB> Colors() const {
    std::vector<RGB> result;
    for (int32_t i = 0; i < Pattern.GetRGBCount(); ++i)
      result.push_back({Pattern.GetRGB(i, 0), Pattern.GetRGB(i, 1), Pattern.GetRGB(i, 2)});
    return result;
  }
  void ExpectColors(const std::vector<RGB>& Expected) const {
    const std::vector<RGB> actual = Colors();
    // A fatal assertion leaves just this helper, not the calling test. It has to come before the
    // loop, which indexes both vectors by the expected size.
    ASSERT_EQ(Expected.size(), actual.size());
    for (size_t i = 0; i < Expected.size(); ++i) {
      SCOPED_TRACE(i);
      // Colours such as 0.6 or 64 / 255 come out of floating-point steps, hence a tolerance rather
      // than equality.
      EXPECT_NEAR(Expected[i].R, actual[i].R, 1e-9);
      EXPECT_NEAR(Expected[i].G, actual[i].G, 1e-9);
      EXPECT_NEAR(Expected[i].B, actual[i].B, 1e-9);
    }
  }

  TPDFStructure S;
  std::map<int32_t, TPDFObject*> Objects;
  TPDFSimpleColorManager Manager;
  // Must stay declared after Manager, which it is constructed with. Members are destroyed in
  // reverse order, so the pattern goes before the manager, the map and the structure.
  RADOPattern Pattern{Manager};
};

// With no Range entry the three outputs follow from C0 and C1. It yields two colours in these
// tests, one for each end of the domain.
const char kRedToBlue[] = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

// Builds an axial shading around the given colour space and function. The fixed Coords are what
// the sampling test reads back, and More adds entries such as Extend or Domain.
std::string Axial(const std::string& ColorSpace, const std::string& Function, const std::string& More = "") {
  return "<< /ShadingType 2 /ColorSpace " + ColorSpace + " /Coords [0 10 100 20] /Function " + Function + " " + More +
         " >>";
}

}  // namespace

TEST_F(Patterns, StartsUnknownWithAnEmptyTile) {
  EXPECT_EQ(RADOPatternType::ptUnknown, Pattern.PatternType());
  EXPECT_EQ(nullptr, Pattern.SourceDict());
  EXPECT_EQ(1.0, Pattern.TileScale());
  EXPECT_EQ(0, Pattern.TileImageData().GetSize());
  EXPECT_EQ(0, Pattern.GetRGBCount());
}

// The function's step count decides how many colours are taken, spread evenly from one end of the
// domain to the other. The stitched function 4 gives six, at 0, 0.2, 0.4 and so on: 0.2 lies in
// its lower half, is encoded to 0.4 and so gives (0.6, 0.4, 0).
TEST_F(Patterns, AxialShadingSamplesItsFunctionEvenly) {
  struct Case {
    std::string Shading;
    std::vector<RGB> Colors;
  };
  // Sampled red ramp of five samples, 8 bits each.
  AddStream(1, "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [5] /BitsPerSample 8 >>",
            std::string("\x00\x00\x00\x40\x00\x00\x80\x00\x00\xC0\x00\x00\xFF\x00\x00", 15));
  // Red to green on [0 0.5], green to blue on [0.5 1].
  AddObject(2, "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >>");
  AddObject(3, "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1 >>");
  AddObject(4, "<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R 3 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>");
  // The component count selects the space: three components are read as RGB, while object 6 with
  // four is accepted as RGB through its Alternate. The same four components without an Alternate
  // are refused in a later test.
  AddStream(5, "<< /N 3 >>", "");
  AddStream(6, "<< /N 4 /Alternate /DeviceRGB >>", "");
  // Two tints a, b to (1, a, b).
  AddStream(7, "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{ 1 3 1 roll }");
  // In the clamping case, input 2 raised to 2000 overflows to infinity. Red has C1 - C0 = 0, so
  // infinity times zero is NaN and ends as 0; green goes to plus infinity and ends as 1; blue goes
  // to minus infinity and ends as 0. In the DeviceN case the start tints (0, 1) pass through the
  // roll and become (1, 0, 1).
  const Case cases[] = {
      {Axial("/DeviceRGB", kRedToBlue), {{1, 0, 0}, {0, 0, 1}}},
      {Axial("/DeviceRGB", "1 0 R"),
       {{0, 0, 0}, {64 / 255.0, 0, 0}, {128 / 255.0, 0, 0}, {192 / 255.0, 0, 0}, {1, 0, 0}}},
      {Axial("/DeviceRGB", "4 0 R"),
       {{1, 0, 0}, {0.6, 0.4, 0}, {0.2, 0.8, 0}, {0, 0.8, 0.2}, {0, 0.4, 0.6}, {0, 0, 1}}},
      {Axial("/DeviceRGB", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>", "/Domain [0.5 1]"),
       {{0.5, 0.5, 0.5}, {1, 1, 1}}},
      // Outputs outside 0..1 and NaN (inf · 0) are clamped.
      {Axial("/DeviceRGB", "<< /FunctionType 2 /Domain [0 2] /C0 [-1 2 0.5] /C1 [-1 3 0] /N 2000 >>", "/Domain [0 2]"),
       {{0, 1, 0.5}, {0, 1, 0}}},
      {Axial("[/ICCBased 5 0 R]", kRedToBlue), {{1, 0, 0}, {0, 0, 1}}},
      {Axial("[/ICCBased 6 0 R]", kRedToBlue), {{1, 0, 0}, {0, 0, 1}}},
      {Axial("[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]",
             "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"),
       {{1, 1, 1}, {1, 0, 0}}},
      {Axial("[/DeviceN [/A /B] /DeviceRGB 7 0 R]", "<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 1] /N 1 >>"),
       {{1, 0, 1}, {1, 1, 1}}},
      // No Range: the outputs are counted from C0.
      {Axial("/DeviceRGB", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0 1 0] >>"), {{0, 0, 0}, {0, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shading);
    Populate(c.Shading);
    EXPECT_EQ(RADOPatternType::ptAxial, Pattern.PatternType());
    EXPECT_EQ(0, Pattern.GetCoords(0));
    EXPECT_EQ(10, Pattern.GetCoords(1));
    EXPECT_EQ(100, Pattern.GetCoords(2));
    EXPECT_EQ(20, Pattern.GetCoords(3));
    ExpectColors(c.Colors);
  }
}

// Expected values come from the same manager the pattern uses, so this fixes the route the colours
// take and not particular conversion numbers.
TEST_F(Patterns, CMYKShadingGoesThroughTheManager) {
  Populate(Axial("/DeviceCMYK", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>"));
  ASSERT_EQ(RADOPatternType::ptAxial, Pattern.PatternType());
  TPDFRGBColor white = Manager.CMYK2RGB({0, 0, 0, 0});
  TPDFRGBColor red = Manager.CMYK2RGB({0, 1, 1, 0});
  // The pattern stores clamped colours, so the expected ones need the same clamping before they
  // are compared.
  Manager.RGB2Color(white);  // clamps in place
  Manager.RGB2Color(red);
  ExpectColors({{white.Red, white.Green, white.Blue}, {red.Red, red.Green, red.Blue}});
}

// Anything but exactly two booleans gives false for both ends. A valid first entry is not kept
// when the second is wrong, as [true 1] shows, and a third entry spoils the array too.
TEST_F(Patterns, ExtendNeedsTwoBooleans) {
  struct Case {
    const char* Extend;
    bool First, Second;
  };
  const Case cases[] = {
      {"", false, false},
      {"/Extend [true false]", true, false},
      {"/Extend [false true]", false, true},
      {"/Extend [true]", false, false},
      {"/Extend [1 true]", false, false},
      {"/Extend [true 1]", false, false},
      {"/Extend [true true true]", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Extend);
    Populate(Axial("/DeviceRGB", kRedToBlue, c.Extend));
    ASSERT_EQ(RADOPatternType::ptAxial, Pattern.PatternType());
    EXPECT_EQ(c.First, Pattern.GetExtend(0));
    EXPECT_EQ(c.Second, Pattern.GetExtend(1));
  }
}

TEST_F(Patterns, MalformedDomainKeepsTheDefault) {
  // The three-number array tells rejection from truncation: using its first two values would end
  // the ramp at 0.5 and give (0.5, 0, 0.5) instead of pure blue.
  for (const char* domain : {"/Domain [0.5]", "/Domain [0.5 /x]", "/Domain (0 1)", "/Domain [0 0.5 1]"}) {
    SCOPED_TRACE(domain);
    Populate(Axial("/DeviceRGB", kRedToBlue, domain));
    ASSERT_EQ(RADOPatternType::ptAxial, Pattern.PatternType());
    ExpectColors({{1, 0, 0}, {0, 0, 1}});
  }
}

// A shading that cannot be read in full is dropped as a whole, with unknown type and no colours.
// The list covers other shading types, unsupported or broken colour spaces, missing or short
// Coords, and functions whose inputs or outputs do not fit one parameter and three RGB components.
TEST_F(Patterns, ShadingsThatAreNotReadStayUnknown) {
  // This object is a reference to itself, so following it has to end rather than loop. It is tried
  // both as a colour space and as a function.
  AddObject(8, "8 0 R");
  AddStream(9, "<< /N 4 >>", "");
  const std::string rgb = "/DeviceRGB";
  const std::string shadings[] = {
      "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 0 10 10 5] /Function " + std::string(kRedToBlue) + " >>",
      "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function " + std::string(kRedToBlue) + " >>",
      Axial("/DeviceGray", "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"),
      Axial("[/Indexed /DeviceRGB 1 <000000FFFFFF>]", kRedToBlue),
      Axial("[/ICCBased 9 0 R]", kRedToBlue),
      Axial("[/ICCBased]", kRedToBlue),
      Axial("[/DeviceN [] /DeviceRGB " + std::string(kRedToBlue) + "]", kRedToBlue),
      Axial("8 0 R", kRedToBlue),
      Axial("/Pattern", kRedToBlue),
      "<< /ShadingType 2 /Function " + std::string(kRedToBlue) + " /Coords [0 0 1 1] >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1] /Function " + std::string(kRedToBlue) + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 /x] /Function " + std::string(kRedToBlue) + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Function " + std::string(kRedToBlue) + " >>",
      Axial(rgb, "[" + std::string(kRedToBlue) + "]"),
      Axial(rgb, "<< /FunctionType 2 /Domain [0 1 0 1] /C0 [0 0 0] /C1 [1 1 1] >>"),
      Axial(rgb, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] >>"),
      Axial(rgb, "<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /C0 [0 0 0] /C1 [1 1 1] >>"),
      Axial(rgb, "<< /FunctionType 7 >>"),
      Axial(rgb, "8 0 R"),
      Axial(rgb, "(no function)"),
  };
  for (const std::string& shading : shadings) {
    SCOPED_TRACE(shading);
    Populate(shading);
    EXPECT_EQ(RADOPatternType::ptUnknown, Pattern.PatternType());
    EXPECT_EQ(0, Pattern.GetRGBCount());
  }
  // A null dictionary is a valid argument and leaves the pattern unknown with no source.
  Pattern.Populate(nullptr, nullptr);
  EXPECT_EQ(RADOPatternType::ptUnknown, Pattern.PatternType());
  EXPECT_EQ(nullptr, Pattern.SourceDict());
}

TEST_F(Patterns, ManySamplesAreCapped) {
  // Three bytes per sample make 300000 bytes of data, and without the cap the step count would ask
  // for 100000 colours.
  const int32_t size = 100000;
  AddStream(
      1,
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [" + std::to_string(size) + "] /BitsPerSample 8 >>",
      std::string(static_cast<size_t>(size) * 3, '\xFF'));
  Populate(Axial("/DeviceRGB", "1 0 R"));
  ASSERT_EQ(RADOPatternType::ptAxial, Pattern.PatternType());
  EXPECT_EQ(RADOPattern::kMaxRGBCount, Pattern.GetRGBCount());
  // The samples are all 0xFF, so a last blue value of 1.0 shows that the final slot was filled and
  // not just counted.
  EXPECT_EQ(1.0, Pattern.GetRGB(RADOPattern::kMaxRGBCount - 1, 2));
}

TEST_F(Patterns, SingleSampleTakesTheStartOfTheDomain) {
  AddStream(1, "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [1] /BitsPerSample 8 >>",
            std::string("\x00\xFF\x00", 3));
  // One colour leaves no interval between colours, so a spacing of width over count minus one
  // would divide by zero. The empty domain makes the width zero as well.
  Populate(Axial("/DeviceRGB", "1 0 R", "/Domain [0.25 0.25]"));
  ASSERT_EQ(RADOPatternType::ptAxial, Pattern.PatternType());
  ExpectColors({{0, 1, 0}});
}

TEST_F(Patterns, ShadingPatternReadsItsShadingAndMatrix) {
  AddObject(3, Axial("/DeviceRGB", kRedToBlue));
  Populate("<< /PatternType 2 /Shading 3 0 R /Matrix [2 0 0 2 10 20] >>");
  ASSERT_EQ(RADOPatternType::ptAxial, Pattern.PatternType());
  const double matrix[] = {2, 0, 0, 2, 10, 20};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(matrix[i], Pattern.GetMatrix(i)) << i;
  ExpectColors({{1, 0, 0}, {0, 0, 1}});

  // The pattern still holds the scaled matrix from the first part, so a short, mistyped or absent
  // Matrix must actively put the identity back.
  const std::string identity[] = {"<< /PatternType 2 /Shading 3 0 R /Matrix [2 0 0 2 10] >>",
                                  "<< /PatternType 2 /Shading 3 0 R /Matrix [2 0 0 2 10 /x] >>",
                                  "<< /PatternType 2 /Shading 3 0 R >>"};
  for (const std::string& text : identity) {
    SCOPED_TRACE(text);
    Populate(text);
    EXPECT_EQ(RADOPatternType::ptAxial, Pattern.PatternType());
    const double unit[] = {1, 0, 0, 1, 0, 0};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(unit[i], Pattern.GetMatrix(i)) << i;
  }

  // The cases that follow are a shading of an unsupported type, a reference that resolves to
  // nothing, no Shading at all, an unknown pattern type and a type that is a name instead of a
  // number.
  AddObject(4, "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 0 10 10 5] /Function 5 0 R >>");
  for (const char* text :
       {"<< /PatternType 2 /Shading 4 0 R >>", "<< /PatternType 2 /Shading 7 0 R >>", "<< /PatternType 2 >>",
        "<< /PatternType 3 /Shading 3 0 R >>", "<< /PatternType /Two /Shading 3 0 R >>"}) {
    SCOPED_TRACE(text);
    Populate(text);
    EXPECT_EQ(RADOPatternType::ptUnknown, Pattern.PatternType());
    EXPECT_EQ(0, Pattern.GetRGBCount());
  }
}

// BBox corners may come in any order and are sorted, so [5 -5 -15 20] becomes [-15 -5 5 20]. A
// step that is absent, zero or not a number falls back to the box size, here 20 by 25, while a
// negative step is kept with its sign. Tiling types 1 to 3 are accepted and give the same pattern
// type.
TEST_F(Patterns, TilingPatternReadsBoxAndSteps) {
  struct Case {
    const char* Pattern;
    RADOPatternType Type;
    double Box[4];
    double XStep, YStep;
  };
  const RADOPatternType tile = RADOPatternType::ptColorTile;
  const RADOPatternType none = RADOPatternType::ptUnknown;
  const Case cases[] = {
      {"<< /PatternType 1 /TilingType 1 /BBox [10 10 0 0] >>", tile, {0, 0, 10, 10}, 10, 10},
      {"<< /PatternType 1 /TilingType 3 /BBox [0 0 20 30] /XStep 25 /YStep -40 >>", tile, {0, 0, 20, 30}, 25, -40},
      {"<< /PatternType 1 /TilingType 2 /BBox [5 -5 -15 20] /XStep 0 /YStep /x >>", tile, {-15, -5, 5, 20}, 20, 25},
      {"<< /PatternType 1 /TilingType 4 /BBox [0 0 10 10] >>", none, {0, 0, 0, 0}, 0, 0},
      {"<< /PatternType 1 /BBox [0 0 10 10] >>", none, {0, 0, 0, 0}, 0, 0},
      {"<< /PatternType 1 /TilingType 1 /BBox [0 0 10] >>", none, {0, 0, 0, 0}, 0, 0},
      {"<< /PatternType 1 /TilingType 1 /BBox [0 0 10 (10)] >>", none, {0, 0, 0, 0}, 0, 0},
      // An empty cell would tile with a step of zero.
      {"<< /PatternType 1 /TilingType 1 /BBox [5 0 5 10] /XStep 3 /YStep 3 >>", none, {0, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Pattern);
    Populate(c.Pattern);
    EXPECT_EQ(c.Type, Pattern.PatternType());
    // The rejected cases run after accepted ones on the same pattern, so zeros here also show that
    // the old box and steps were cleared.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(c.Box[i], Pattern.GetBBox(i)) << i;
    EXPECT_EQ(c.XStep, Pattern.GetStep(0));
    EXPECT_EQ(c.YStep, Pattern.GetStep(1));
  }
}

TEST_F(Patterns, GettersOutOfRangeGiveNeutralValues) {
  // The pattern is filled with non-zero coordinates, colours and two true Extend flags, so a
  // neutral answer cannot be mistaken for a stored one.
  Populate(Axial("/DeviceRGB", kRedToBlue, "/Extend [true true]"));
  ASSERT_EQ(RADOPatternType::ptAxial, Pattern.PatternType());
  EXPECT_EQ(0, Pattern.GetBBox(-1));
  EXPECT_EQ(0, Pattern.GetBBox(4));
  EXPECT_EQ(0, Pattern.GetCoords(4));
  EXPECT_FALSE(Pattern.GetExtend(2));
  EXPECT_FALSE(Pattern.GetExtend(-1));
  // Two colours are stored, which makes index 2 the first one past the end. The component index is
  // checked separately from the colour index.
  EXPECT_EQ(0, Pattern.GetRGB(2, 0));
  EXPECT_EQ(0, Pattern.GetRGB(-1, 0));
  EXPECT_EQ(0, Pattern.GetRGB(0, 3));
  // The neutral step is 1, unlike the zero given by the other numeric getters.
  EXPECT_EQ(1.0, Pattern.GetStep(2));
  EXPECT_EQ(1.0, Pattern.GetStep(-1));
  EXPECT_EQ(0, Pattern.GetMatrix(6));
}

TEST_F(Patterns, PopulateForgetsTheEarlierDictionary) {
  Populate(Axial("/DeviceRGB", kRedToBlue, "/Extend [true true] /Matrix [3 0 0 3 0 0]"));
  ASSERT_EQ(2, Pattern.GetRGBCount());
  // Tile data and scale are set from outside and not read from a dictionary, yet Populate has to
  // reset them as well, or the next pattern would show the earlier tile.
  Pattern.TileImageData().WriteString("tile");
  Pattern.SetTileScale(2.5);
  TPDFDictionary* tiling = Dict("<< /PatternType 1 /TilingType 1 /BBox [0 0 4 4] >>");
  Pattern.Populate(tiling, nullptr);
  // The source is compared by pointer: the pattern reports the very dictionary it was given.
  EXPECT_EQ(tiling, Pattern.SourceDict());
  EXPECT_EQ(RADOPatternType::ptColorTile, Pattern.PatternType());
  EXPECT_EQ(0, Pattern.GetRGBCount());
  EXPECT_EQ(0, Pattern.GetCoords(2));
  EXPECT_FALSE(Pattern.GetExtend(0));
  EXPECT_EQ(1, Pattern.GetMatrix(0));
  EXPECT_EQ(0, Pattern.TileImageData().GetSize());
  EXPECT_EQ(1.0, Pattern.TileScale());
}
