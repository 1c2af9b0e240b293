// Run colours from every colour space the colour operators accept, and the
// text of annotation appearances, end to end through the text funnel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdf/render/render_fixture.h"

namespace {

using rendertest::Extract;
using rendertest::PageSpec;
using rendertest::Utf8;

std::vector<pdf::TPDFTextFunnelBlock> Blocks(const pdf::TPDFTextFunnel& Funnel) {
  std::vector<pdf::TPDFTextFunnelBlock> blocks;
  for (int i = 0; i < Funnel.BlockCount(); ++i) blocks.push_back(Funnel.GetBlock(i));
  return blocks;
}

// Tint transform of /DN: (c, s) -> RGB (1 - c, s, 0).
constexpr const char* kDeviceNRGB = "{ exch 1 exch sub exch 0 }";

PageSpec ColourPage(const std::string& Ops) {
  PageSpec spec;
  spec.Content = Ops + " BT /F1 12 Tf (x) Tj ET";
  spec.Resources =
      "/ColorSpace << /Sep [/Separation /Gold /DeviceCMYK 11 0 R] "
      "/SepRGB [/Separation /Red /DeviceRGB 15 0 R] "
      "/DN [/DeviceN [/Cyan /Spot] /DeviceRGB 12 0 R] "
      "/LabCS [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>] "
      "/IdxRGB [/Indexed /DeviceRGB 1 <FF000000FF00>] "
      "/IdxDN [/Indexed [/DeviceN [/Cyan /Spot] /DeviceRGB 12 0 R] 1 <0000FF80>] "
      "/IdxK [/Indexed /DeviceCMYK 0 <00FF0000>] "
      "/IdxShort [/Indexed /DeviceRGB 3 <FF>] "
      "/IdxSelf 14 0 R "
      "/ICC4 [/ICCBased 13 0 R] >> "
      "/Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
      "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>";
  spec.Objects[11] = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0] /N 1 >>";
  spec.Streams[12] = {"/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", kDeviceNRGB};
  spec.Streams[13] = {"/N 4", "profile"};
  spec.Objects[14] = "[/Indexed 14 0 R 0 <00>]";
  spec.Objects[15] = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>";
  return spec;
}

TEST(RunColour, EveryColourSpaceGivesItsRunColour) {
  struct Case {
    const char* Ops;
    bool CMYK;
    const char* Color;
  };
  const Case cases[] = {
      {"0.25 g", false, "#404040"},
      {"0 0.5 1 rg", false, "#0080FF"},
      {"0 1 0.5 0 k", true, "00FF8000"},
      // Out-of-range components are clamped.
      {"2 -1 0.5 rg", false, "#FF0080"},
      {"1.5 g", false, "#FFFFFF"},
      {"2 -1 0.5 0 k", true, "FF008000"},
      // Separation through its tint transform; its CMYK alternate gives the CMYK text.
      {"/Sep cs 0.5 scn", false, "#FDE17A"},
      {"/Sep cs 1 scn", true, "0033FF00"},
      {"/SepRGB cs 0.5 scn", false, "#FF8080"},
      {"/SepRGB cs 0.5 scn", true, "#FF8080"},
      // A stroking Separation leaves the run colour alone.
      {"0 0 1 rg /Sep CS 1 SCN", false, "#0000FF"},
      {"/DN cs 0.25 1 scn", false, "#BFFF00"},
      // Missing operands read as 0.
      {"/DN cs scn", false, "#FF0000"},
      {"/LabCS cs 100 0 0 sc", false, "#FFFFFF"},
      {"/IdxRGB cs 1 sc", false, "#00FF00"},
      {"/IdxRGB cs 0 sc", false, "#FF0000"},
      // Indexes beyond hival take the last entry; negative ones the first.
      {"/IdxRGB cs 7 sc", false, "#00FF00"},
      {"/IdxRGB cs -3 sc", false, "#FF0000"},
      {"/IdxDN cs 1 sc", false, "#008000"},
      {"/IdxDN cs 0 sc", false, "#FF0000"},
      {"/IdxK cs 0 sc", true, "00FF0000"},
      // A lookup shorter than hival asks for reads as 0.
      {"/IdxShort cs 0 sc", false, "#FF0000"},
      {"/IdxShort cs 2 sc", false, "#000000"},
      // An Indexed space that names itself as its base does not recurse.
      {"1 1 1 rg /IdxSelf cs 0 sc", false, "#000000"},
      {"/ICC4 cs 0 1 0.5 0 sc", true, "00FF8000"},
      {"/ICC4 cs 0 0 0 0 sc", false, "#FFFFFF"},
      // A pattern keeps the colour; a missing one paints white.
      {"1 0 0 rg /Pattern cs /P0 scn", false, "#FF0000"},
      {"1 0 0 rg /Pattern cs /Nowhere scn", false, "#FFFFFF"},
      {"1 0 0 rg /P0 sh", false, "#FF0000"},
  };
  for (const Case& c : cases) {
    pdf::TPDFTextFunnel funnel;
    funnel.SetOutputCMYK(c.CMYK);
    Extract(ColourPage(c.Ops), funnel);
    const auto blocks = Blocks(funnel);
    ASSERT_EQ(blocks.size(), 1u) << c.Ops;
    EXPECT_EQ(blocks[0].Color, c.Color) << c.Ops;
  }
}

// An annotation whose normal appearance shows Text.
std::string Annotation(const std::string& Entries, const std::string& AP) {
  return "<< /Type /Annot " + Entries + " /Rect [200 300 400 400] /AP << /N " + AP + " >> >>";
}

std::pair<std::string, std::string> Appearance(const std::string& Text) {
  return {"/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources << /Font << /F1 5 0 R >> >>",
          "BT /F1 10 Tf 5 10 Td (" + Text + ") Tj ET"};
}

TEST(AnnotationAppearance, VisibleAppearancesReachTheFunnelInTheirRectangle) {
  PageSpec spec;
  spec.Content = "BT /F1 12 Tf 72 700 Td (Page) Tj ET";
  spec.PageEntries =
      "/Annots [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R << /Subtype /FreeText /Rect [0 0 9 9] "
      "/AP << /N 30 0 R >> >>]";
  spec.Objects[20] = Annotation("/Subtype /FreeText /F 4", "30 0 R");
  spec.Objects[21] = Annotation("/Subtype /FreeText /F 2", "31 0 R");
  spec.Objects[22] = Annotation("/Subtype /FreeText /F 32", "31 0 R");
  spec.Objects[23] = Annotation("/Subtype /Widget /FT /Btn /AS /Off", "<< /Yes 31 0 R /Off 32 0 R >>");
  // A box that is empty once mapped draws nothing.
  spec.Objects[24] = "<< /Subtype /FreeText /Rect [0 0 9 9] /AP << /N 33 0 R >> >>";
  spec.Streams[30] = Appearance("Note");
  spec.Streams[31] = Appearance("Hidden");
  spec.Streams[32] = Appearance("Off");
  spec.Streams[33] = {"/Subtype /Form /BBox [0 0 0 50]", "BT /F1 10 Tf (Empty) Tj ET"};
  pdf::TPDFTextFunnel funnel;
  Extract(spec, funnel);
  const auto blocks = Blocks(funnel);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(Utf8(blocks[0].Text), "Page");
  // The box [0 0 100 50] fills the rectangle [200 300 400 400]: scale 2, origin (200, 300).
  for (const auto& block : {blocks[1], blocks[2]}) {
    EXPECT_DOUBLE_EQ(block.DXoffsets.at(0), 210);
    EXPECT_DOUBLE_EQ(block.TextSize, 20);
    EXPECT_NEAR(block.P1.Y, 320 - 0.207 * 20, 1e-9);
  }
  EXPECT_EQ(Utf8(blocks[1].Text), "Note");
  EXPECT_EQ(Utf8(blocks[2].Text), "Off");
}

TEST(AnnotationAppearance, AppearanceThatShowsItselfRunsOnce) {
  PageSpec spec;
  spec.Content = "";
  spec.PageEntries = "/Annots [20 0 R]";
  spec.Objects[20] = Annotation("/Subtype /FreeText", "30 0 R");
  spec.Streams[30] = {
      "/Subtype /Form /BBox [0 0 100 50] /Resources << /Font << /F1 5 0 R >> /XObject << /Me 30 0 R >> >>",
      "BT /F1 10 Tf (Me) Tj ET /Me Do"};
  pdf::TPDFTextFunnel funnel;
  Extract(spec, funnel);
  EXPECT_EQ(Blocks(funnel).size(), 1u);
}

}  // namespace
