#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "docengine/items.h"
#include "docengine/metafile_processor.h"
#include "docengine/rtf_engine.h"
#include "platform/codecs/png_codec.h"
#include "platform/codecs/zip_archive.h"
#include "platform/drawing/emf_format.h"
#include "platform/drawing/emf_reader.h"
#include "platform/drawing/wmf_format.h"
#include "platform/office/word_processor.h"
#include "platform/runtime/temp_file.h"
#include "platform/runtime/unicode_transcoders.h"
#include "rtf_test_engine.h"
#include "tests/support/emf_builder.h"
#include "tests/support/wmf_builder.h"

namespace de {
namespace {

using testsupport::EmfBuilder;
using testsupport::Float32;
using testsupport::Utf16;
using testsupport::Words;

std::string Hex(const std::string& Bytes) {
  std::string Out;
  char Buffer[3];
  for (const char C : Bytes) {
    std::snprintf(Buffer, sizeof Buffer, "%02X", static_cast<uint8_t>(C));
    Out += Buffer;
  }
  return Out;
}

// A 200 x 100 pixel metafile (frame of 5292 x 2646 hundredths of a
// millimetre) with a rectangle and a text.
platform::TMetafile Drawing() {
  const std::u16string Text = u"Drawn";
  std::string Chars = Utf16(Text);
  Chars.resize(12, '\0');
  const std::string TextRecord = Words({0, 0, 0, 0, 1}) + Float32(1) + Float32(1) +
                                 Words({40, 30, 5, 76, 0, 0, 0, -1, -1, 88}) + Chars + Words({8, 8, 8, 8, 8});
  std::string Data = EmfBuilder()
                         .Add(platform::EMR_CREATEBRUSHINDIRECT, Words({1, 0, 0x0000FF, 0}))
                         .Add(platform::EMR_SELECTOBJECT, Words({1}))
                         .Add(platform::EMR_RECTANGLE, Words({10, 10, 190, 90}))
                         .Add(platform::EMR_EXTTEXTOUTW, TextRecord)
                         .Build();
  for (const auto& [At, Value] : {std::pair{32, 5292}, std::pair{36, 2646}})
    for (int I = 0; I < 4; ++I) Data[At + I] = static_cast<char>((Value >> (8 * I)) & 0xFF);
  platform::TMetafile M;
  M.SetData(Data);
  M.SetWidth(200);
  M.SetHeight(100);
  return M;
}

TEST(RTFMetafiles, AMetafileAsImageIsOneEnhancedMetafilePicture) {
  RTFTestEngine E;
  E.Preferences().SetMetafileAsImage(true);
  E.BeginDoc();
  platform::TMetafile M = Drawing();
  E.PlayMetafile(48, 24, M);
  platform::TMetafile Empty;
  E.PlayMetafile(0, 0, Empty);
  E.EndDoc();
  const std::string& Rtf = E.Out.Data();
  EXPECT_NE(Rtf.find("\\absw3000\\absh1500\\posx720\\posy360\\overlay"), std::string::npos);
  EXPECT_NE(Rtf.find("{\\pict\\emfblip\\picw3000\\pich1500\\picscalex100\\picscaley100\\picbmp\\picbpp4 " +
                     Hex(M.Data()) + "}\\par}"),
            std::string::npos);
  EXPECT_EQ(Rtf.find("{\\pict"), Rtf.rfind("{\\pict")) << "an empty metafile is no picture";
  EXPECT_EQ(Rtf.find("Drawn"), std::string::npos);
}

// Played into a rectangle, a metafile as an image is one picture filling the
// rectangle; a Windows metafile is that picture as the enhanced metafile it
// converts to.
TEST(RTFMetafiles, AMetafileAsImagePlayedIntoARectangleFillsIt) {
  platform::TMetafile Windows;
  Windows.SetEnhanced(false);
  Windows.SetData(testsupport::WmfBuilder()
                      .Add(platform::META_RECTANGLE, testsupport::Shorts({90, 190, 10, 10}))
                      .BuildPlaceable(0, 0, 200, 100, 96));
  for (platform::TMetafile M : {Drawing(), Windows}) {
    RTFTestEngine E;
    E.Preferences().SetMetafileAsImage(true);
    E.BeginDoc();
    E.PlayMetafile(TdeRect{40, 60, 140, 110}, M);
    E.EndDoc();
    const std::string& Rtf = E.Out.Data();
    EXPECT_NE(Rtf.find("\\absw1500\\absh750\\posx600\\posy900\\overlay"), std::string::npos) << M.Enhanced();
    EXPECT_NE(Rtf.find("{\\pict\\emfblip"), std::string::npos);
    EXPECT_EQ(Rtf.find("{\\pict"), Rtf.rfind("{\\pict"));
    EXPECT_EQ(Rtf.find("Drawn"), std::string::npos);
  }
}

TEST(RTFMetafiles, AMetafileOtherwiseBecomesItems) {
  RTFTestEngine E;
  E.BeginDoc();
  platform::TMetafile M = Drawing();
  E.PlayMetafile(0, 0, M);
  E.EndDoc();
  const std::string& Rtf = E.Out.Data();
  EXPECT_NE(Rtf.find("Drawn"), std::string::npos);
  EXPECT_EQ(Rtf.find("\\emfblip"), std::string::npos);
}

// A bitmap picture written as a metafile is a metafile that draws the
// item's bitmap at its size; played back, it is that one picture again.
TEST(RTFMetafiles, BitmapPicturesWrittenAsMetafiles) {
  RTFTestEngine E;
  E.ImageSettings().Stretch = true;
  E.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifMetafile);
  E.BeginDoc();
  platform::Bitmap B;
  std::string Error, Png;
  B.SetSize(3, 2, platform::TPixelFormat::pf24bit, Error);
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t X = 0; X < 3; ++X) B.SetPixel(X, Y, platform::clRed);
  ASSERT_TRUE(platform::EncodePNG(B, Png, Error));
  platform::Graphic G;
  ASSERT_TRUE(G.LoadFromBytes(Png, Error));
  E.DrawImage(TdeRect{0, 0, 6, 4}, G);
  const auto& Item = dynamic_cast<TdeImageItem&>(*E.GetPageItem(0)->DocumentItems().back());
  const std::unique_ptr<platform::TMetafile> M = E.ImageItemToMetafile(Item);
  EXPECT_EQ(M->Width(), 6);
  EXPECT_EQ(M->Height(), 4);
  platform::TEmfReader Reader(M->Data());
  std::vector<uint32_t> Types;
  platform::TEmfRecord R;
  while (Reader.Next(R)) Types.push_back(R.Type());
  EXPECT_EQ(Types, (std::vector<uint32_t>{platform::EMR_HEADER, platform::EMR_STRETCHDIBITS, platform::EMR_EOF}));
  platform::Graphic AsGraphic;
  ASSERT_TRUE(AsGraphic.LoadFromBytes(M->Data(), Error)) << Error;
  EXPECT_EQ(AsGraphic.Format(), platform::TGraphicFormat::gfEMF);
  EXPECT_EQ(AsGraphic.Width(), 6);
  EXPECT_EQ(AsGraphic.Height(), 4);
  EXPECT_EQ(
      E.WritePicture(Item).rfind(
          "\\emfblip\\picw90\\pich60\\picscalex100\\picscaley100\\picbmp\\picbpp4 " + Hex(M->Data().substr(0, 8)), 0),
      0u);
  E.EndDoc();
}

// The office program reads the metafile picture: its DOCX holds it.
TEST(RTFMetafiles, TheOfficeProgramKeepsTheMetafilePicture) {
  platform::WordProcessor Words;
  if (!Words.Available()) GTEST_SKIP() << "no office program";
  RTFTestEngine E;
  E.Preferences().SetMetafileAsImage(true);
  E.BeginDoc();
  platform::TMetafile M = Drawing();
  E.PlayMetafile(48, 24, M);
  E.EndDoc();
  const std::u16string Dir = platform::CreateTempFolder();
  ASSERT_FALSE(Dir.empty());
  std::ofstream(platform::Utf16ToUtf8(Dir) + "/emf.rtf", std::ios::binary) << E.Out.Data();
  std::string Error;
  const auto Written = Words.ConvertFiles({Dir + u"/emf.rtf"}, platform::wpFormatDOCX, Dir, Error);
  ASSERT_EQ(Written.size(), 1u) << Error;
  std::ifstream In(platform::Utf16ToUtf8(Written[0]), std::ios::binary);
  std::vector<platform::TZipEntry> Parts;
  ASSERT_TRUE(platform::ReadZipArchive({std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()}, Parts));
  platform::RemoveFolderTree(Dir);
  size_t Pictures = 0;
  for (const platform::TZipEntry& Part : Parts)
    if (Part.Name.rfind("word/media/", 0) == 0 && !Part.Data.empty()) ++Pictures;
  EXPECT_EQ(Pictures, 1u);
}

}  // namespace
}  // namespace de
