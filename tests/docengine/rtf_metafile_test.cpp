/*
 * Checks how metafiles enter an RTF document and how bitmap pictures are written as metafiles.
 * With the metafile-as-image preference set, playing a metafile writes one \emfblip picture with
 * its bytes in hexadecimal; without it, the drawing becomes separate items such as texts. The
 * tests set preferences before BeginDoc and read the whole file from the output stream after
 * EndDoc. The last test passes such a file to an office program and counts the pictures in the
 * DOCX it returns.
 */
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

// The cast to an unsigned byte stops a negative char from printing as FFFFFF.. instead of two
// digits. The digits are upper case, as the writer's output is compared letter by letter.
std::string Hex(const std::string& Bytes) {
  std::string out;
  char buffer[3];
  for (const char c : Bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<uint8_t>(c));
    out += buffer;
  }
  return out;
}

// A 200 x 100 pixel metafile (frame of 5292 x 2646 hundredths of a
// millimetre) with a rectangle and a text.
platform::TMetafile Drawing() {
  const std::u16string text = u"Drawn";
  std::string chars = Utf16(text);
  // Five UTF-16 characters take 10 bytes; two zero bytes fill them up to the 4-byte boundary that
  // the following array needs.
  chars.resize(12, '\0');
  // The offsets count from the start of the record, including its 8 bytes of type and size: 8 + 20
  // + 8 + 40 = 76 for the characters, and 76 + 12 = 88 for the five advance widths.
  const std::string textRecord = Words({0, 0, 0, 0, 1}) + Float32(1) + Float32(1) +
                                 Words({40, 30, 5, 76, 0, 0, 0, -1, -1, 88}) + chars + Words({8, 8, 8, 8, 8});
  std::string data = EmfBuilder()
                         .Add(platform::EMR_CREATEBRUSHINDIRECT, Words({1, 0, 0x0000FF, 0}))
                         .Add(platform::EMR_SELECTOBJECT, Words({1}))
                         .Add(platform::EMR_RECTANGLE, Words({10, 10, 190, 90}))
                         .Add(platform::EMR_EXTTEXTOUTW, textRecord)
                         .Build();
  // Bytes 32 and 36 of the header hold the right and bottom of the frame, low byte first. At 96
  // pixels to the inch, 200 pixels are 52.92 mm, hence 5292.
  for (const auto& [at, value] : {std::pair{32, 5292}, std::pair{36, 2646}})
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  platform::TMetafile m;
  m.SetData(data);
  m.SetWidth(200);
  m.SetHeight(100);
  return m;
}

TEST(RTFMetafiles, AMetafileAsImageIsOneEnhancedMetafilePicture) {
  RTFTestEngine e;
  e.Preferences().SetMetafileAsImage(true);
  e.BeginDoc();
  platform::TMetafile m = Drawing();
  e.PlayMetafile(48, 24, m);
  platform::TMetafile empty;
  e.PlayMetafile(0, 0, empty);
  e.EndDoc();
  const std::string& rtf = e.Out.Data();
  // Position and size are pixels times 15: 48 and 24 give 720 and 360, 200 and 100 give 3000 and
  // 1500.
  EXPECT_NE(rtf.find("\\absw3000\\absh1500\\posx720\\posy360\\overlay"), std::string::npos);
  EXPECT_NE(rtf.find("{\\pict\\emfblip\\picw3000\\pich1500\\picscalex100\\picscaley100\\picbmp\\picbpp4 " +
                     Hex(m.Data()) + "}\\par}"),
            std::string::npos);
  EXPECT_EQ(rtf.find("{\\pict"), rtf.rfind("{\\pict")) << "an empty metafile is no picture";
  EXPECT_EQ(rtf.find("Drawn"), std::string::npos);
}

// Played into a rectangle, a metafile as an image is one picture filling the
// rectangle; a Windows metafile is that picture as the enhanced metafile it
// converts to.
TEST(RTFMetafiles, AMetafileAsImagePlayedIntoARectangleFillsIt) {
  platform::TMetafile windows;
  windows.SetEnhanced(false);
  // Windows metafile records store a rectangle backwards, as bottom, right, top, left, so this is
  // the same 10, 10, 190, 90 as in Drawing.
  windows.SetData(testsupport::WmfBuilder()
                      .Add(platform::META_RECTANGLE, testsupport::Shorts({90, 190, 10, 10}))
                      .BuildPlaceable(0, 0, 200, 100, 96));
  for (platform::TMetafile m : {Drawing(), windows}) {
    RTFTestEngine e;
    e.Preferences().SetMetafileAsImage(true);
    e.BeginDoc();
    e.PlayMetafile(TdeRect{40, 60, 140, 110}, m);
    e.EndDoc();
    const std::string& rtf = e.Out.Data();
    // The rectangle decides the size, not the metafile: 140 - 40 = 100 gives 1500 and 110 - 60 =
    // 50 gives 750, half of the drawing's own size.
    EXPECT_NE(rtf.find("\\absw1500\\absh750\\posx600\\posy900\\overlay"), std::string::npos) << m.Enhanced();
    EXPECT_NE(rtf.find("{\\pict\\emfblip"), std::string::npos);
    EXPECT_EQ(rtf.find("{\\pict"), rtf.rfind("{\\pict"));
    EXPECT_EQ(rtf.find("Drawn"), std::string::npos);
  }
}

TEST(RTFMetafiles, AMetafileOtherwiseBecomesItems) {
  RTFTestEngine e;
  // The preference is left as the engine has it, so the text is found as text and no metafile
  // picture is written.
  e.BeginDoc();
  platform::TMetafile m = Drawing();
  e.PlayMetafile(0, 0, m);
  e.EndDoc();
  const std::string& rtf = e.Out.Data();
  EXPECT_NE(rtf.find("Drawn"), std::string::npos);
  EXPECT_EQ(rtf.find("\\emfblip"), std::string::npos);
}

// A bitmap picture written as a metafile is a metafile that draws the
// item's bitmap at its size; played back, it is that one picture again.
TEST(RTFMetafiles, BitmapPicturesWrittenAsMetafiles) {
  RTFTestEngine e;
  e.ImageSettings().Stretch = true;
  e.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifMetafile);
  e.BeginDoc();
  platform::Bitmap b;
  std::string error, png;
  b.SetSize(3, 2, platform::TPixelFormat::pf24bit, error);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) b.SetPixel(x, y, platform::clRed);
  ASSERT_TRUE(platform::EncodePNG(b, png, error));
  platform::Graphic g;
  ASSERT_TRUE(g.LoadFromBytes(png, error));
  e.DrawImage(TdeRect{0, 0, 6, 4}, g);
  // The item just drawn is the last one on the first page; the cast to a reference throws if it is
  // not an image item.
  const auto& item = dynamic_cast<TdeImageItem&>(*e.GetPageItem(0)->DocumentItems().back());
  const std::unique_ptr<platform::TMetafile> m = e.ImageItemToMetafile(item);
  EXPECT_EQ(m->Width(), 6);
  EXPECT_EQ(m->Height(), 4);
  platform::TEmfReader reader(m->Data());
  std::vector<uint32_t> types;
  platform::TEmfRecord r;
  while (reader.Next(r)) types.push_back(r.Type());
  // One bitmap record between header and end shows that the picture is drawn once and nothing else
  // is.
  EXPECT_EQ(types, (std::vector<uint32_t>{platform::EMR_HEADER, platform::EMR_STRETCHDIBITS, platform::EMR_EOF}));
  platform::Graphic asGraphic;
  ASSERT_TRUE(asGraphic.LoadFromBytes(m->Data(), error)) << error;
  EXPECT_EQ(asGraphic.Format(), platform::TGraphicFormat::gfEMF);
  EXPECT_EQ(asGraphic.Width(), 6);
  EXPECT_EQ(asGraphic.Height(), 4);
  // Finding the text at position 0 makes this a prefix test. The box of 6 x 4 pixels gives 90 and
  // 60, and the first 8 bytes of the metafile are enough to recognise it.
  EXPECT_EQ(
      e.WritePicture(item).rfind(
          "\\emfblip\\picw90\\pich60\\picscalex100\\picscaley100\\picbmp\\picbpp4 " + Hex(m->Data().substr(0, 8)), 0),
      0u);
  e.EndDoc();
}

// The office program reads the metafile picture: its DOCX holds it.
TEST(RTFMetafiles, TheOfficeProgramKeepsTheMetafilePicture) {
  platform::WordProcessor words;
  if (!words.Available()) GTEST_SKIP() << "no office program";
  RTFTestEngine e;
  e.Preferences().SetMetafileAsImage(true);
  e.BeginDoc();
  platform::TMetafile m = Drawing();
  e.PlayMetafile(48, 24, m);
  e.EndDoc();
  const std::u16string dir = platform::CreateTempFolder();
  ASSERT_FALSE(dir.empty());
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // conversion opens it.
  std::ofstream(platform::Utf16ToUtf8(dir) + "/emf.rtf", std::ios::binary) << e.Out.Data();
  std::string error;
  const auto written = words.ConvertFiles({dir + u"/emf.rtf"}, platform::wpFormatDOCX, dir, error);
  ASSERT_EQ(written.size(), 1u) << error;
  std::ifstream in(platform::Utf16ToUtf8(written[0]), std::ios::binary);
  std::vector<platform::TZipEntry> parts;
  // A DOCX is a zip archive that keeps its pictures under word/media/, so the non-empty entries
  // there are what is counted.
  ASSERT_TRUE(platform::ReadZipArchive({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, parts));
  platform::RemoveFolderTree(dir);
  size_t pictures = 0;
  for (const platform::TZipEntry& part : parts)
    if (part.Name.rfind("word/media/", 0) == 0 && !part.Data.empty()) ++pictures;
  EXPECT_EQ(pictures, 1u);
}

}  // namespace
}  // namespace de
