/*
 * Checks how Lab, Separation and DeviceN colour spaces are read from PDF arrays and turned into
 * packed colours. An array is decoded from text and given to LoadFromArray, which can look up
 * references through OnFindObject; GetColor then runs the tint transform and converts its outputs
 * through the alternate space and the shared Manager. Separation and DeviceN spaces keep the
 * outcome in ResultColor and, as PostScript text, in ResultName. Input that cannot be converted
 * gives colour 0 and the text "0.5 setgray".
 */
#include "pdf/graphics/color_spaces.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pdf/core/structure.h"

using namespace pdf;

namespace {

// Colour-space arrays written as PDF text; "N 0 R" stands for the object added under N.
class ColorSpaces : public testing::Test {
 protected:
  // EXPECT_EQ is used since the ASSERT macros of gtest work only in functions that return void.
  TPDFArray* Array(const std::string& Text) {
    TPDFObject* obj = S.Decode(Text);
    EXPECT_EQ('A', obj->SpyType()) << Text;
    return static_cast<TPDFArray*>(obj);
  }
  // A failed ASSERT leaves this helper but not the calling test, which then runs on without the
  // object in the map.
  void AddStream(int32_t ObjNum, const std::string& DictText, const std::string& Content) {
    TPDFObject* dict = S.Decode(DictText);
    ASSERT_EQ('D', dict->SpyType()) << DictText;
    Objects[ObjNum] = S.NewStreamWithDict(Content, static_cast<TPDFDictionary*>(dict));
  }
  void AddObject(int32_t ObjNum, const std::string& Text) { Objects[ObjNum] = S.Decode(Text); }
  // The lookup happens when the hook is called, so objects added after Finder() are found too. It
  // goes by object number alone and returns null for a number that was never added. The lambda
  // holds this, so it must not be used after the fixture is gone.
  TPDFFindObjectEvent Finder() {
    return [this](TPDFIndRef* Ref) -> TPDFObject* {
      auto it = Objects.find(Ref->ObjNum);
      return it == Objects.end() ? nullptr : it->second;
    };
  }
  // Expected colours come from the same Manager the spaces use, so these tests check which values
  // reach it; its arithmetic is tested on its own. The local rgb is needed because RGB2Color
  // writes the clamped components back.
  uint32_t Color(TPDFCMYKColor CMYK) {
    TPDFRGBColor rgb = Manager.CMYK2RGB(CMYK);
    return Manager.RGB2Color(rgb);
  }
  // Uses whatever white point and range the Manager holds at the moment, including those a Lab
  // space has just left there.
  uint32_t LabColor(TPDFLabColor Lab) {
    TPDFRGBColor rgb = Manager.Lab2RGB(Lab);
    return Manager.RGB2Color(rgb);
  }

  TPDFStructure S;
  // Plain pointers that the map does not free; the objects are made by S, which is declared first
  // and so destroyed last.
  std::map<int32_t, TPDFObject*> Objects;
  TPDFSimpleColorManager Manager;
};

// Tint t to (0, t, t, 0): a red spot ink.
const char kRedInk[] = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>";

}  // namespace

TEST_F(ColorSpaces, LabReadsWhitePointAndRange) {
  struct Case {
    const char* Array;
    TPDFWhitePoint White;
    TPDFLabRange Range;
  };
  // A white point with a missing item or one that is not a number is dropped whole and reads as
  // zeros, and such a range becomes -100..100. References work for the dictionary, for an entry
  // and for a single item: in "[-1 1 -2 8 0 R]" the last item is object 8, so bMax is 2.
  const Case cases[] = {
      {"[/Lab << >>]", {0, 0, 0}, {-100, 100, -100, 100}},
      {"[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-50 60 -70 80] >>]", {0.9642, 1, 0.8249}, {-50, 60, -70, 80}},
      {"[/Lab << /WhitePoint [0.9642 1] /Range [-50 60 -70] >>]", {0, 0, 0}, {-100, 100, -100, 100}},
      {"[/Lab << /WhitePoint [0.9642 /x 0.8249] /Range [-50 60 -70 (80)] >>]", {0, 0, 0}, {-100, 100, -100, 100}},
      {"[/Lab << /WhitePoint 7 0 R /Range [-1 1 -2 8 0 R] >>]", {0.5, 1, 0.5}, {-1, 1, -2, 2}},
      {"[/Lab 9 0 R]", {0.9642, 1, 0.8249}, {-100, 100, -100, 100}},
      // Too short, or no dictionary: nothing is read, not even the default range.
      {"[/Lab]", {0, 0, 0}, {0, 0, 0, 0}},
      {"[/Lab [0.9642 1 0.8249]]", {0, 0, 0}, {0, 0, 0, 0}},
  };
  AddObject(7, "[0.5 1 0.5]");
  AddObject(8, "2");
  AddObject(9, "<< /WhitePoint [0.9642 1 0.8249] >>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Array);
    TPDFLabColorSpace lab;
    // The hook is set before loading so that references can be followed while the array is read.
    lab.OnFindObject = Finder();
    lab.LoadFromArray(Array(c.Array));
    EXPECT_EQ(c.White.X, lab.WhitePoint().X);
    EXPECT_EQ(c.White.Y, lab.WhitePoint().Y);
    EXPECT_EQ(c.White.Z, lab.WhitePoint().Z);
    EXPECT_EQ(c.Range.aMin, lab.LabRange().aMin);
    EXPECT_EQ(c.Range.aMax, lab.LabRange().aMax);
    EXPECT_EQ(c.Range.bMin, lab.LabRange().bMin);
    EXPECT_EQ(c.Range.bMax, lab.LabRange().bMax);
  }
}

TEST_F(ColorSpaces, LabScalesSamplesIntoItsRange) {
  TPDFLabColorSpace lab;
  lab.LoadFromArray(Array("[/Lab << /Range [-100 100 -50 150] >>]"));
  EXPECT_EQ(100, lab.ScaleA(255, 255));
  EXPECT_EQ(-100, lab.ScaleA(0, 255));
  // Sample 2 of at most 4 lies halfway: -50 + 2 * (150 - -50) / 4 = 50.
  EXPECT_EQ(50, lab.ScaleB(2, 4));
  // No steps at all: the lower end, not a division by zero.
  EXPECT_EQ(-100, lab.ScaleA(7, 0));
  EXPECT_EQ(-50, lab.ScaleB(7, 0));
}

TEST_F(ColorSpaces, LabConvertsWithItsOwnWhiteAndRange) {
  TPDFLabColorSpace plain;
  plain.LoadFromArray(Array("[/Lab << >>]"));
  TPDFLabColorSpace d50;
  d50.LoadFromArray(Array("[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-20 20 -20 20] >>]"));

  // An unusable white falls back to the manager's default white; the range is the space's.
  EXPECT_EQ(0xFFFFFFu, plain.GetColor({100, 0, 0}, Manager));
  // The colour is stored before LabColor runs, because GetColor sets up the Manager and the order
  // in which macro arguments are evaluated is not fixed. Here a = 120 is cut to the 100 of the
  // space's default range, although the Manager's own default would let it pass.
  const uint32_t clipped = plain.GetColor({50, 120, 0}, Manager);
  EXPECT_EQ(LabColor({50, 100, 0}), clipped);

  const uint32_t warm = d50.GetColor({100, 0, 0}, Manager);
  // Red sits in the low byte: 1, 0.9893 and 0.8714 times 255 round to 255, 252 and 222.
  EXPECT_EQ(255u | 252u << 8 | 222u << 16, warm);
  const uint32_t clippedWarm = d50.GetColor({60, 90, -90}, Manager);
  // This matches because GetColor leaves the space's white point on the Manager; with the default
  // white, LabColor would give another colour.
  EXPECT_EQ(LabColor({60, 20, -20}), clippedWarm);
  EXPECT_EQ(0u, d50.GetColor({0, 0, 0}, Manager));
}

TEST_F(ColorSpaces, SeparationWithCMYKAlternateNamesItsFullTint) {
  TPDFSeparationColorSpace spot(Manager);
  spot.LoadFromArray(Array(std::string("[/Separation /Spot /DeviceCMYK ") + kRedInk + "]"), "CS0");
  EXPECT_EQ("CS0", spot.ResName());
  EXPECT_EQ("Spot", spot.SeparationName());
  EXPECT_EQ("DeviceCMYK", spot.Alternate());

  // Tint 0.5 runs through the transform to (0, 0.5, 0.5, 0). The text instead names the ink by its
  // colour at full tint, 0 1 1 0, and gives the tint separately.
  spot.GetColor(0.5, false);
  EXPECT_EQ(Color({0, 0.5, 0.5, 0}), spot.ResultColor());
  EXPECT_EQ(0.5, spot.CMYKColor().Magenta);
  EXPECT_EQ("0 1 1 0 (Spot) findcmykcustomcolor 0.5 setcustomcolor", spot.ResultName());

  // Fast leaves the text at its fallback but still converts.
  spot.GetColor(1, true);
  EXPECT_EQ(Color({0, 1, 1, 0}), spot.ResultColor());
  EXPECT_EQ("0.5 setgray", spot.ResultName());
}

TEST_F(ColorSpaces, SeparationConvertsInEachAlternate) {
  struct Case {
    const char* Alternate;
    const char* Function;
    double Tint;
    uint32_t Color;
    const char* Name;
  };
  // 3: an ICC profile of three components without an Alternate entry; 4: one naming DeviceGray.
  AddStream(3, "<< /N 3 >>", "");
  AddStream(4, "<< /N 3 /Alternate /DeviceGray >>", "");
  // With N 2 and no Alternate entry, the outputs are still taken as RGB, and the same holds for
  // the profile reference 99 that is not found.
  AddStream(5, "<< /N 2 >>", "");
  // Without /N the outputs run in a straight line from C0 to C1: at tint 0.5 red is 1 + 0.5 * (0.2
  // - 1) = 0.6, which is 153 of 255.
  const char* rgb = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.2 0.4 1] >>";
  // Inverts the tint: 0.25 gives 0.75, and 191.25 rounds to 191, or BF in each byte.
  const char* grey = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>";
  // The alternate decides how many outputs are expected, and a Default of black tells a mismatch
  // from a conversion. An Alternate entry in an ICC dictionary counts before its N, so object 4
  // takes the one grey output despite N 3.
  const Case cases[] = {
      {"/DeviceRGB", rgb, 1, 51 | 102 << 8 | 255 << 16, "0.2 0.4 1 setrgbcolor"},
      {"[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]", rgb, 0.5, 153 | 178 << 8 | 255 << 16,
       "0.6 0.7 1 setrgbcolor"},  // 178.5 to even
      {"[/ICCBased 3 0 R]", rgb, 1, 51 | 102 << 8 | 255 << 16, "0.2 0.4 1 setrgbcolor"},
      {"[/ICCBased 5 0 R]", rgb, 1, 51 | 102 << 8 | 255 << 16, "0.2 0.4 1 setrgbcolor"},
      {"[/ICCBased 4 0 R]", grey, 0.25, 0xBFBFBF, "0.75 0.75 0.75 setrgbcolor"},
      {"/DeviceGray", grey, 0.25, 0xBFBFBF, "0.75 0.75 0.75 setrgbcolor"},
      {"[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", grey, 1, 0, "0 0 0 setrgbcolor"},
      // Outputs outside 0..1 are clamped, in the colour and in the text.
      {"/DeviceRGB", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1.5 -0.25 0.5] >>", 1, 255 | 128 << 16,
       "1 0 0.5 setrgbcolor"},
      {"/DeviceGray", "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1000 >>", 1e10, 0xFFFFFF,
       "1 1 1 setrgbcolor"},
      // No case applies: the output count does not fit the alternate, or the alternate is unknown.
      {"/DeviceRGB", grey, 1, 0, "0.5 setgray"},
      {"/DeviceCMYK", rgb, 1, 0, "0.5 setgray"},
      {"/Pattern", rgb, 1, 0, "0.5 setgray"},
      {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", rgb, 1, 0, "0.5 setgray"},
      {"[/ICCBased 99 0 R]", rgb, 1, 51 | 102 << 8 | 255 << 16, "0.2 0.4 1 setrgbcolor"},
      {"[]", rgb, 1, 0, "0.5 setgray"},
      // A transform of two inputs cannot take one tint.
      {"/DeviceGray", "<< /FunctionType 2 /Domain [0 1 0 1] /C0 [0] /C1 [1] >>", 1, 0, "0.5 setgray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Alternate << ' ' << c.Function);
    // A new space for each case keeps a colour or text from the case before out of the comparison.
    TPDFSeparationColorSpace spot(Manager);
    spot.OnFindObject = Finder();
    spot.LoadFromArray(Array(std::string("[/Separation /Ink ") + c.Alternate + ' ' + c.Function + "]"), "CS1");
    spot.GetColor(c.Tint, false);
    EXPECT_EQ(c.Color, spot.ResultColor());
    EXPECT_EQ(c.Name, spot.ResultName());
  }
}

TEST_F(ColorSpaces, SeparationWithLabAlternateUsesTheLabWhite) {
  TPDFSeparationColorSpace spot(Manager);
  spot.LoadFromArray(Array("[/Separation /Ink [/Lab << /WhitePoint [0.9642 1 0.8249] >>] "
                           "<< /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [0 0 0] >>]"),
                     "CS2");
  EXPECT_EQ("Lab", spot.Alternate());
  spot.GetColor(0, false);
  EXPECT_EQ(255u | 252u << 8 | 222u << 16, spot.ResultColor());
  EXPECT_EQ(1.0, spot.RGBColor().Red);
  // The text keeps at most three decimals, so 0.9893 and 0.8714 are shortened here while
  // ResultColor is packed from the RGB values.
  EXPECT_EQ("1 0.989 0.871 setrgbcolor", spot.ResultName());
  spot.GetColor(1, false);
  EXPECT_EQ(0u, spot.ResultColor());
  EXPECT_EQ("0 0 0 setrgbcolor", spot.ResultName());
}

TEST_F(ColorSpaces, MalformedSeparationArraysFallBackToBlack) {
  // The arrays lack items, name an unusable function or hold a reference with no OnFindObject set
  // to follow it. None yields a transform that fits its alternate, so GetColor falls back.
  const char* arrays[] = {
      "[/Separation]",
      "[/Separation /Ink /DeviceCMYK]",
      "[/Separation /Ink /DeviceCMYK << /FunctionType 7 >>]",
      "[/Separation /Ink /DeviceCMYK 12 0 R]",
      "[/Separation (Ink) 5 << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>]",
      // A fifth item is not part of a Separation array: the transform is not read.
      "[/Separation /Ink /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] >> /Extra]",
  };
  for (const char* text : arrays) {
    SCOPED_TRACE(text);
    TPDFSeparationColorSpace spot(Manager);
    spot.LoadFromArray(Array(text), "CS3");
    spot.GetColor(1, false);
    EXPECT_EQ(0u, spot.ResultColor());
    EXPECT_EQ("0.5 setgray", spot.ResultName());
  }
  TPDFSeparationColorSpace none(Manager);
  // A null array is accepted, and the resource name is still stored.
  none.LoadFromArray(nullptr, "CS4");
  none.GetColor(1, false);
  EXPECT_EQ(0u, none.ResultColor());
  EXPECT_EQ("CS4", none.ResName());
}

TEST_F(ColorSpaces, ReloadingForgetsTheEarlierSpace) {
  TPDFSeparationColorSpace spot(Manager);
  spot.LoadFromArray(Array(std::string("[/Separation /Spot /DeviceCMYK ") + kRedInk + "]"), "CS0");
  // The second array is too short to be read, yet loading it clears the names and the transform;
  // otherwise tint 1 would still give the red of the first space.
  spot.LoadFromArray(Array("[/Separation]"), "CS1");
  EXPECT_EQ("", spot.SeparationName());
  EXPECT_EQ("", spot.Alternate());
  spot.GetColor(1, false);
  EXPECT_EQ(0u, spot.ResultColor());
}

TEST_F(ColorSpaces, ColorantNamesAreEscapedInTheText) {
  TPDFSeparationColorSpace spot(Manager);
  // In a PDF name # starts a two-digit hex code, so #28, #29 and #5C stand for an opening and a
  // closing parenthesis and a backslash. All three are special inside a PostScript string and get
  // a backslash in the result text.
  spot.LoadFromArray(Array(std::string("[/Separation /A#28b#29#5C /DeviceCMYK ") + kRedInk + "]"), "CS0");
  EXPECT_EQ("A(b)\\", spot.SeparationName());
  spot.GetColor(1, false);
  EXPECT_EQ("0 1 1 0 (A\\(b\\)\\\\) findcmykcustomcolor 1 setcustomcolor", spot.ResultName());
}

TEST_F(ColorSpaces, DeviceNRunsACalculatorTintTransform) {
  // (c, s) to CMYK (c, s, 0, 0).
  AddStream(6, "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>", "{ 0 0 }");
  TPDFDeviceNColorSpace space(Manager);
  space.OnFindObject = Finder();
  space.LoadFromArray(Array("[/DeviceN [/Cyan /Spot1] /DeviceCMYK 6 0 R]"), "CS5");
  EXPECT_EQ("[Cyan,Spot1]", space.ColorNames());
  EXPECT_EQ(2, space.ComponentCount());

  space.GetColor({0.25, 1}, false);
  EXPECT_EQ(Color({0.25, 1, 0, 0}), space.ResultColor());
  // Unlike in a Separation, the four numbers before the names are the colour of the current tints,
  // not of full ink.
  EXPECT_EQ("0.25 1 0 0 ([Cyan,Spot1]) findcmykcustomcolor 0.25 1 setcustomcolor", space.ResultName());

  // One tint too few or too many: black.
  for (const TPDFDeviceNColor& wrong : {TPDFDeviceNColor{0.25}, TPDFDeviceNColor{0.25, 1, 0}, TPDFDeviceNColor{}}) {
    // The space still holds the good result from above or from an earlier pass, so this also shows
    // that a failed call replaces it.
    space.GetColor(wrong, false);
    EXPECT_EQ(0u, space.ResultColor());
    EXPECT_EQ("0.5 setgray", space.ResultName());
  }
}

TEST_F(ColorSpaces, DeviceNConvertsInEachAlternate) {
  struct Case {
    const char* Array;
    TPDFDeviceNColor Input;
    uint32_t Color;
    const char* Name;
  };
  // Gives (1 - second, 1 - first, 1). For 0.2 and 0.6 the stack goes from 0.2 0.6 to 0.2 0.4, is
  // swapped to 0.4 0.2, then becomes 0.4 0.8 and ends as 0.4 0.8 1.
  AddStream(10, "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{ 1 exch sub exch 1 exch sub 1 }");
  AddStream(11, "<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "{ 1 exch sub }");
  // Drops the second tint and turns the first into L, so tints 1 and 0 give L = 100, which is
  // white.
  AddStream(12, "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 100 -128 127 -128 127] >>", "{ pop 100 mul 0 0 }");
  // A program that leaves nothing on the stack.
  AddStream(13, "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] >>", "{ pop }");
  // Outputs the program does not leave on the stack count as 0, which gives a real black with its
  // own text and not the fallback. A single name in place of the list of names still converts,
  // since the tints are matched against the inputs of the transform.
  const Case cases[] = {
      {"[/DeviceN [/A /B] /DeviceRGB 10 0 R]", {0.2, 0.6}, 102 | 204 << 8 | 255 << 16, "0.4 0.8 1 setrgbcolor"},
      {"[/DeviceN [/Black] /DeviceGray 11 0 R]", {0.25}, 0xBFBFBF, "0.75 0.75 0.75 setrgbcolor"},
      {"[/DeviceN [/A /B] [/Lab << >>] 12 0 R]", {1, 0}, 0xFFFFFF, "1 1 1 setrgbcolor"},
      {"[/DeviceN [/A] /DeviceRGB 13 0 R]", {1}, 0, "0 0 0 setrgbcolor"},
      {"[/DeviceN /A /DeviceGray 11 0 R]", {0}, 0xFFFFFF, "1 1 1 setrgbcolor"},
      {"[/DeviceN [/A] /DeviceGray]", {0}, 0, "0.5 setgray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Array);
    TPDFDeviceNColorSpace space(Manager);
    space.OnFindObject = Finder();
    space.LoadFromArray(Array(c.Array), "CS6");
    space.GetColor(c.Input, false);
    EXPECT_EQ(c.Color, space.ResultColor());
    EXPECT_EQ(c.Name, space.ResultName());
  }
}

TEST_F(ColorSpaces, DeviceNColorNamesSkipItemsThatAreNotNames) {
  struct Case {
    const char* Names;
    const char* Text;
    int32_t Count;
  };
  // The count covers all items of the list, names or not. A comma follows each name that is not
  // the last item, so "(x)" at the end leaves a comma behind Spot1.
  const Case cases[] = {
      {"[/Cyan /Spot1]", "[Cyan,Spot1]", 2},
      {"[/Cyan 5 /Spot1]", "[Cyan,Spot1]", 3},
      {"[/Cyan /Spot1 (x)]", "[Cyan,Spot1,]", 3},
      {"[]", "[]", 0},
      {"/Cyan", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Names);
    TPDFDeviceNColorSpace space(Manager);
    // The array has no transform, which shows that the names are read without one.
    space.LoadFromArray(Array(std::string("[/DeviceN ") + c.Names + " /DeviceCMYK]"), "CS7");
    EXPECT_EQ(c.Text, space.ColorNames());
    EXPECT_EQ(c.Count, space.ComponentCount());
  }
}
