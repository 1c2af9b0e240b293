// The warnings reading a page leaves in its document: a damaged content
// stream, an unusable embedded font program and an image that does not
// decode are each told once, and the page still gives what it gave before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/core/flate.h"
#include "pdf/render/page_render.h"
#include "pdf/render/page_text.h"
#include "platform/runtime/stream.h"
#include "tests/pdf/render/render_fixture.h"

using namespace pdf;
using rendertest::PageSpec;

namespace {

// "kind object message" per warning; an object's offset is checked against
// where the built file holds it.
std::vector<std::string> Listed(const TPDFDocument& Doc, const PageSpec& Spec) {
  // The file is built a second time here, so Spec must be the one Doc was loaded from; with
  // another, the offsets compared below would belong to a different file.
  const std::string source = rendertest::BuildPage(Spec);
  std::vector<std::string> lines;
  for (const TPDFWarning& w : Doc.Warnings().Items()) {
    // The search starts with the line break so that object 0's digits inside "10 0 obj" cannot
    // match, and the + 1 steps over that break to the object number itself. An object the file
    // does not hold gives npos, which becomes -1 and then an expected offset of 0.
    EXPECT_EQ(w.Offset, static_cast<int64_t>(source.find("\n" + std::to_string(w.ObjNum) + " 0 obj")) + 1) << w.Message;
    lines.push_back(std::string(WarningKindName(w.Kind)) + " " + std::to_string(w.ObjNum) + " " + w.Message);
  }
  return lines;
}

std::string PageText(TPDFDocument& Doc) {
  TPDFTextFunnel funnel;
  return rendertest::Utf8(ExtractText(*Doc.PageTree(), 8, &funnel));
}

// The picture and the error text are dropped: callers run this only for the warnings that drawing
// leaves in Doc.
void RenderPage(TPDFDocument& Doc) {
  platform::TMemoryStream stream;
  std::string error;
  RenderPageToStream(*Doc.PageTree(), 72, 1, 0, 100, {}, stream, error, 2, {});
}

// The page's own content only calls the form, so the data under test sits in object 10 and a
// warning about it must name 10. The form brings its own /F1, pointing to font object 5.
PageSpec FormPage(const std::string& FormData) {
  PageSpec spec;
  spec.Content = "/Fm0 Do";
  spec.Resources = "/XObject << /Fm0 10 0 R >>";
  spec.Streams[10] = {"/Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Filter /FlateDecode",
                      FormData};
  return spec;
}

// The chain runs from font 5 through descriptor 12 to the program in stream 13, which holds plain
// words whatever FileKey claims. The tests expect the warning against 5, the font, not against 13.
PageSpec FontPage(const std::string& Subtype, const std::string& FileKey) {
  PageSpec spec;
  spec.Content = "BT /F1 12 Tf 72 700 Td (Hi) Tj ET";
  spec.Objects[5] = "<< /Type /Font /Subtype /" + Subtype + " /BaseFont /Broken /FontDescriptor 12 0 R >>";
  spec.Objects[12] = "<< /Type /FontDescriptor /FontName /Broken /Flags 32 /FontBBox [0 0 1000 1000] /" + FileKey +
                     " 13 0 R >>";
  spec.Streams[13] = {"", "this is no font program at all"};
  return spec;
}

PageSpec ImagePage(const std::string& ImageEntries, const std::string& Data) {
  PageSpec spec;
  spec.Content = "q 100 0 0 100 0 0 cm /Im0 Do Q";
  spec.Resources = "/XObject << /Im0 10 0 R >>";
  spec.Streams[10] = {"/Subtype /Image /BitsPerComponent 8 " + ImageEntries, Data};
  return spec;
}

}  // namespace

// The same form as in the next test but with whole data, which shows that the warnings there come
// from the damage and not from the fixture.
TEST(PageWarnings, SoundPageLeavesNone) {
  auto doc = rendertest::LoadPage(FormPage(FlateEncodeString("BT /F1 12 Tf 72 700 Td (Hello) Tj ET")));
  EXPECT_NE(PageText(*doc).find("Hello"), std::string::npos);
  RenderPage(*doc);
  EXPECT_TRUE(doc->Warnings().Items().empty());
}

TEST(PageWarnings, BrokenFlateStreamKeepsWhatDecoded) {
  std::string content = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET\n";
  // The filler lines are PDF comments and draw nothing. Their changing numbers (0, 919, 838 and so
  // on) keep the deflated data long enough that the text, written first, lies well within the half
  // that is kept.
  for (int i = 0; i < 200; ++i) content += "% filler line " + std::to_string(i * 7919 % 1000) + "\n";
  const std::string deflated = FlateEncodeString(content);
  struct Case {
    const char* Name;
    std::string Data;
    const char* Told;
  };
  const Case cases[] = {
      {"cut short", deflated.substr(0, deflated.size() / 2), "Flate data ends early"},
      {"bad code", deflated.substr(0, deflated.size() / 2) + std::string(8, '\xFF'), "Flate data"},
  };
  for (const Case& c : cases) {
    const PageSpec spec = FormPage(c.Data);
    auto doc = rendertest::LoadPage(spec);
    // Reading the text is what decodes the form, so it has to come before the warnings are listed.
    EXPECT_NE(PageText(*doc).find("Hello"), std::string::npos) << c.Name;
    const std::vector<std::string> listed = Listed(*doc, spec);
    ASSERT_EQ(listed.size(), 1u) << c.Name;
    // rfind with position 0 tests only the start of the line. The "bad code" case therefore
    // accepts any message beginning with "Flate data", while the cut one must say that the data
    // ends early.
    EXPECT_EQ(listed[0].rfind(std::string("filter 10 ") + c.Told, 0), 0u) << listed[0];
  }
}

TEST(PageWarnings, UnusableFontProgramIsReplaced) {
  struct Case {
    const char* Subtype;
    const char* FileKey;
  };
  for (const Case c : {Case{"TrueType", "FontFile2"}, Case{"Type1", "FontFile"}, Case{"Type1", "FontFile3"}}) {
    const PageSpec spec = FontPage(c.Subtype, c.FileKey);
    auto doc = rendertest::LoadPage(spec);
    EXPECT_NE(PageText(*doc).find("Hi"), std::string::npos) << c.FileKey;
    // Every page operation analyses the font again: it is told once.
    RenderPage(*doc);
    EXPECT_EQ(Listed(*doc, spec), std::vector<std::string>{std::string("font 5 ") + c.FileKey +
                                                           " program of Broken unusable; an installed font stands in"});
  }
}

TEST(PageWarnings, UndecodableImageIsLeftOut) {
  struct Case {
    const char* Name;
    PageSpec Spec;
    const char* Told;
  };
  // The second image would need 2000 x 1000 = 2,000,000 bytes and has 3. It names no filter, so
  // its message starts at "image".
  const Case cases[] = {
      {"JPEG data that is none",
       ImagePage("/Width 4 /Height 4 /ColorSpace /DeviceRGB /Filter /DCTDecode", "no JPEG here"),
       "picture left out 10 DCTDecode image undecodable; left out"},
      {"samples far short of the size", ImagePage("/Width 2000 /Height 1000 /ColorSpace /DeviceGray", "abc"),
       "picture left out 10 image undecodable; left out"},
  };
  for (const Case& c : cases) {
    auto doc = rendertest::LoadPage(c.Spec);
    RenderPage(*doc);
    // The order counts: first the warning for image object 10, whose kind "picture left out" is
    // itself three words, then the failed drawing step told against object 3.
    EXPECT_EQ(Listed(*doc, c.Spec), (std::vector<std::string>{c.Told, "content 3 Error rendering image"})) << c.Name;
  }
}

TEST(PageWarnings, ShortImageDataIsDrawnAndTold) {
  // Half the rows of a small image: drawn, its missing rows blank.
  const PageSpec spec = ImagePage("/Width 4 /Height 4 /ColorSpace /DeviceGray", std::string(8, '\x80'));
  auto doc = rendertest::LoadPage(spec);
  RenderPage(*doc);
  EXPECT_EQ(Listed(*doc, spec),
            std::vector<std::string>{"image 10 image data holds 8 of its 16 bytes; the rest is drawn blank"});
}
