// The Type 3 rasterizer: loading a font dictionary and drawing glyph
// procedures on their own.
#include "pdf/fonts/type3_rasterizer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "platform/codecs/bitmap.h"
#include "tests/support/recording_canvas.h"

using namespace pdf;

namespace {

// A Type 3 font dictionary whose procedures are indirect streams, resolved
// through the rasterizer's OnFindObject.
using TProcs = std::vector<std::pair<std::string, std::string>>;

class Type3Font {
 public:
  explicit Type3Font(const TProcs& Procs, std::vector<double> Matrix = {0.001, 0, 0, 0.001, 0, 0}) {
    Dict = S.NewDictionary();
    Dict->Add("FontMatrix", S.NewDoubleArray(Matrix));
    TPDFDictionary* procs = S.NewDictionary();
    for (const auto& [name, text] : Procs) procs->Add(name, Reference(S.NewStream(text, true)));
    Dict->Add("CharProcs", procs);
  }

  TPDFIndRef* Reference(TPDFObject* Obj) {
    int32_t number = static_cast<int32_t>(Objects.size()) + 1;
    Objects[number] = Obj;
    return S.NewIndirectRef(number, 0);
  }

  TPDFType3Rasterizer Load() {
    TPDFType3Rasterizer rasterizer;
    rasterizer.OnFindObject = [this](TPDFIndRef* Ref) -> TPDFObject* {
      auto it = Objects.find(Ref->ObjNum);
      return it == Objects.end() ? nullptr : it->second;
    };
    rasterizer.LoadFromPDFDict(Dict);
    return rasterizer;
  }

  TPDFStructure S;
  TPDFDictionary* Dict = nullptr;
  std::map<int32_t, TPDFObject*> Objects;
};

std::string Draw(TPDFType3Rasterizer& Rasterizer, const std::string& Name, const TPDFXForm& Mat, double RX = 0,
                 double RY = 0) {
  testsupport::RecordingCanvas canvas;
  EXPECT_TRUE(Rasterizer.RenderToCanvas(RX, RY, canvas, Mat, Name)) << Name;
  return canvas.Text();
}

// Records as its base does, and keeps each painted bitmap's corners and the
// colour of its first pixel.
class ImageCanvas : public testsupport::RecordingCanvas {
 public:
  struct Painted {
    platform::TColor Color = 0;
    std::vector<double> Corners;
  };
  void DrawBitmap(const platform::Bitmap& BM, double ULX, double ULY, double URX, double URY, double LLX,
                  double LLY) override {
    RecordingCanvas::DrawBitmap(BM, ULX, ULY, URX, URY, LLX, LLY);
    Images.push_back({BM.Pixel(0, 0), {ULX, ULY, URX, URY, LLX, LLY}});
  }
  std::vector<Painted> Images;
};

using testsupport::kIdentity;

}  // namespace

TEST(Type3RasterizerTest, LoadsProceduresByName) {
  Type3Font font(TProcs{{"square", "0 0 m 1000 0 l 1000 1000 l h f"}, {"a", "0 0 m 1 1 l f"}});
  TPDFDictionary* procs = DictionaryOf(font.Dict->FindValueByKeyName("CharProcs", false));
  procs->Add("c", font.S.NewNumeric(3));  // not a stream: an empty procedure
  TPDFType3Rasterizer rasterizer = font.Load();
  EXPECT_DOUBLE_EQ(rasterizer.FontMatrix.eM11, 0.001);
  EXPECT_DOUBLE_EQ(rasterizer.FontMatrix.eM22, 0.001);
  EXPECT_DOUBLE_EQ(rasterizer.FontMatrix.eM12, 0);
  EXPECT_EQ(rasterizer.FontMatrixScaling(), 1.0);
  EXPECT_EQ(rasterizer.Type3FontDict(), font.Dict);

  EXPECT_EQ(rasterizer.GetCharProc("square"), "0 0 m 1000 0 l 1000 1000 l h f");
  EXPECT_EQ(rasterizer.GetCharProc("a"), "0 0 m 1 1 l f");
  EXPECT_EQ(rasterizer.GetCharProc("A"), "");  // names are case-sensitive
  EXPECT_EQ(rasterizer.GetCharProc("c"), "");
  EXPECT_EQ(rasterizer.GetCharProc("missing"), "");

  // Missing or foreign CharProcs, a null dictionary, a reference to nothing.
  TPDFType3Rasterizer none;
  none.LoadFromPDFDict(nullptr);
  EXPECT_EQ(none.GetCharProc("a"), "");
  Type3Font broken(TProcs{});
  broken.Dict->DeleteEntryByKeyName("CharProcs");
  broken.Dict->Add("CharProcs", broken.S.NewIndirectRef(99, 0));
  EXPECT_EQ(broken.Load().GetCharProc("a"), "");
}

TEST(Type3RasterizerTest, ProceduresBeyondTheFontsBudgetAreLeftEmpty) {
  // The first takes all but ten bytes of the budget; the second, one byte
  // more than is left, is dropped whole; the third fits what is left.
  Type3Font font(TProcs{});
  TPDFDictionary* procs = DictionaryOf(font.Dict->FindValueByKeyName("CharProcs", false));
  // Stored plain: compressing the big one would cost the test seconds.
  procs->Add("big", font.Reference(font.S.NewStream(std::string(kMaxType3ProcedureBytes - 10, ' '), false)));
  procs->Add("over", font.Reference(font.S.NewStream(std::string(11, ' '), false)));
  procs->Add("fits", font.Reference(font.S.NewStream(std::string("0 0 m h f "), false)));
  TPDFType3Rasterizer rasterizer = font.Load();
  EXPECT_EQ(rasterizer.GetCharProc("big").size(), kMaxType3ProcedureBytes - 10);
  EXPECT_EQ(rasterizer.GetCharProc("over"), "");
  EXPECT_EQ(rasterizer.GetCharProc("fits"), "0 0 m h f ");
}

TEST(Type3RasterizerTest, StreamsAreDecryptedAroundDecoding) {
  Type3Font font(TProcs{{"a", "0 0 m f"}});
  std::vector<std::string> calls;
  TPDFType3Rasterizer rasterizer;
  rasterizer.OnFindObject = [&](TPDFIndRef* Ref) { return font.Objects[Ref->ObjNum]; };
  rasterizer.OnDecrypt = [&](TPDFStream*, TPDFIndRef* Ref) { calls.push_back("D" + std::to_string(Ref->ObjNum)); };
  rasterizer.OnEncrypt = [&](TPDFStream*, TPDFIndRef* Ref) { calls.push_back("E" + std::to_string(Ref->ObjNum)); };
  rasterizer.LoadFromPDFDict(font.Dict);
  EXPECT_EQ(calls, (std::vector<std::string>{"D1", "E1"}));
  EXPECT_EQ(rasterizer.GetCharProc("a"), "0 0 m f");
}

TEST(Type3RasterizerTest, MalformedFontMatrixKeepsTheIdentity) {
  const std::vector<std::pair<std::vector<double>, TPDFXForm>> cases = {
      {{1, 2, 3}, {1, 0, 0, 1, 0, 0}},
      {{0.5, 0, 0, 0.5, 0, 0, 9}, {1, 0, 0, 1, 0, 0}},
  };
  for (const auto& [matrix, expected] : cases) {
    Type3Font font(TProcs{}, matrix);
    TPDFType3Rasterizer rasterizer = font.Load();
    EXPECT_EQ(rasterizer.FontMatrix.eM11, expected.eM11);
    EXPECT_EQ(rasterizer.FontMatrix.eM22, expected.eM22);
  }
  // Items that are not numbers leave their identity entry; the array may be indirect.
  Type3Font font(TProcs{});
  TPDFArray* mixed = font.S.NewArray({font.S.NewNumeric(0.002), font.S.NewName("x"), font.S.NewNumeric(0.5),
                                      font.S.NewNull(), font.S.NewNumeric(3), font.S.NewNumeric(4)});
  font.Dict->DeleteEntryByKeyName("FontMatrix");
  font.Dict->Add("FontMatrix", font.Reference(mixed));
  TPDFType3Rasterizer rasterizer = font.Load();
  EXPECT_EQ(rasterizer.FontMatrix.eM11, 0.002);
  EXPECT_EQ(rasterizer.FontMatrix.eM12, 0);
  EXPECT_EQ(rasterizer.FontMatrix.eM21, 0.5);
  EXPECT_EQ(rasterizer.FontMatrix.eM22, 1);
  EXPECT_EQ(rasterizer.FontMatrix.eDy, 4);
}

TEST(Type3RasterizerTest, SquareDrawsThroughMatAloneAtItsOrigin) {
  Type3Font font(TProcs{{"square", "0 0 m 1000 0 l 1000 1000 l h f"}});
  TPDFType3Rasterizer rasterizer = font.Load();
  // FontMatrix [0.001 0 0 0.001 0 0] is the caller's: the corners are the
  // procedure's points through Mat.
  EXPECT_EQ(Draw(rasterizer, "square", kIdentity), "B M 0 0 L 1000 0 L 1000 1000 Z F");
  EXPECT_EQ(Draw(rasterizer, "square", TPDFXForm{0.01, 0, 0, 0.02, 5, 7}), "B M 5 7 L 15 7 L 15 27 Z F");
  // The origin moves by (RX, RY) in glyph space before Mat.
  EXPECT_EQ(Draw(rasterizer, "square", TPDFXForm{0.01, 0, 0, 0.02, 5, 7}, 100, 50), "B M 6 8 L 16 8 L 16 28 Z F");
}

TEST(Type3RasterizerTest, OperatorsTakeTheLatestOperands) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // The six numbers of d1 stay on the list beneath the path's...
      {"750 0 0 0 750 750 d1 10 20 m 30 40 l f", "B M 10 20 L 30 40 F"},
      // ... where an operator short of its own takes them, d1 itself reading 0.
      {"750 0 0 0 750 750 d1 m 30 40 l f", "B M 750 0 L 30 40 F"},
      {"0 0 m 1 2 3 4 5 6 c h f", "B M 0 0 C 1 2 3 4 5 6 Z F"},
      {"2 0 0 3 10 20 cm 1 1 m 0.5 0 0 0.5 0 0 cm 2 2 l f", "B M 12 23 L 12 23 F"},
      // Too few operands read as 0; text that is not a number reads as 0.
      {"5 m /x 7 l f", "B M 0 5 L 0 7 F"},
      // Strings, hex strings and arrays are single tokens; q, g and re are operands.
      {"q (a m) (b) l) 0.5 g <4142 43> [1 2] 0 0 1 1 re 3 4 m Q f", "B M 3 4 F"},
      // A fill ends its path: the next path begins anew.
      {"0 0 m 1 0 l f 5 5 m 6 5 l f", "B M 0 0 L 1 0 F B M 5 5 L 6 5 F"},
  };
  TProcs procs;
  for (size_t i = 0; i < cases.size(); ++i) procs.emplace_back("g" + std::to_string(i), cases[i].first);
  Type3Font font(procs, {1, 0, 0, 1, 0, 0});
  TPDFType3Rasterizer rasterizer = font.Load();
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Draw(rasterizer, "g" + std::to_string(i), kIdentity), cases[i].second) << cases[i].first;
  }
}

TEST(Type3RasterizerTest, AbsentGlyphDrawsNothingAndTheFirstOfANameIsDrawn) {
  Type3Font font(TProcs{{"a", "0 0 m 1 1 l f"}, {"b", "9 9 m f"}});
  TPDFDictionary* procs = DictionaryOf(font.Dict->FindValueByKeyName("CharProcs", false));
  procs->Add("c", font.S.NewNumeric(3));  // not a stream: an empty procedure
  // Renaming a key leaves two entries of one name, as no parser makes them.
  procs->RenameKey("b", "a");
  TPDFType3Rasterizer rasterizer = font.Load();

  testsupport::RecordingCanvas canvas;
  double x = 0, y = 0;
  EXPECT_FALSE(rasterizer.RenderToCanvas(x, y, canvas, kIdentity, "missing"));
  EXPECT_FALSE(rasterizer.RenderToCanvas(x, y, canvas, kIdentity, "A"));  // names are case-sensitive
  EXPECT_EQ(canvas.Text(), "");
  EXPECT_EQ(rasterizer.GetCharProc("a"), "0 0 m 1 1 l f");
  EXPECT_EQ(Draw(rasterizer, "a", kIdentity), "B M 0 0 L 1 1 F");
  EXPECT_EQ(Draw(rasterizer, "c", kIdentity), "B");
}

TEST(Type3RasterizerTest, InlineImagesAreDecodedOnceAndPaintedInTheFillColour) {
  Type3Font font(TProcs{
      // A stencil whose data holds operators, which are never read as such.
      {"image", "0 0 m BI /W 1 /H 1 /BPC 1 /IM true ID \x01 9 9 l f EI 1 0 l f"},
      // Each image of a procedure is kept apart, and the second never leads back to the first.
      {"two", "BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI BI /W 1 /H 1 /BPC 8 /CS /G ID \x40 EI 2 0 m f"},
      // An image that does not parse is skipped: the rest is read on after BI.
      {"open", "BI /W 1 ID 5 6 m f"},
  });
  TPDFType3Rasterizer rasterizer = font.Load();
  EXPECT_EQ(rasterizer.FillColor(), 0u);
  const TPDFXForm mat{10, 0, 0, 10, 5, 5};
  for (const platform::TColor fill : {platform::TColor{0x0000FF}, platform::TColor{0xFF0000}}) {
    rasterizer.SetFillColor(fill);
    ImageCanvas canvas;
    double x = 0, y = 0;
    EXPECT_TRUE(rasterizer.RenderToCanvas(x, y, canvas, mat, "image"));
    EXPECT_EQ(canvas.Text(), "B M 5 5 I L 15 5 F");
    ASSERT_EQ(canvas.Images.size(), 1u);
    EXPECT_EQ(canvas.Images[0].Color, fill);
    // The unit square through M, top-left corner first.
    EXPECT_EQ(canvas.Images[0].Corners, (std::vector<double>{5, 15, 15, 15, 5, 5}));
    EXPECT_EQ(rasterizer.InlineImageCount(), 1u);
  }
  for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(Draw(rasterizer, "two", kIdentity), "B I I M 2 0 F");
  EXPECT_EQ(rasterizer.InlineImageCount(), 3u);
  EXPECT_EQ(Draw(rasterizer, "open", kIdentity), "B M 5 6 F");
  EXPECT_EQ(rasterizer.InlineImageCount(), 3u);
}

TEST(Type3RasterizerTest, HostileProceduresStayBounded) {
  std::string numbers;
  for (int i = 0; i < 200000; ++i) numbers += "1 ";
  Type3Font font(TProcs{
      {"numbers", numbers + "m f"},
      {"string", "(unbalanced ( \\) m"},
      {"hex", "<00 m l"},
      {"empty", ""},
  });
  TPDFType3Rasterizer rasterizer = font.Load();
  EXPECT_EQ(Draw(rasterizer, "numbers", kIdentity), "B M 1 1 F");
  EXPECT_EQ(Draw(rasterizer, "string", kIdentity), "B");
  EXPECT_EQ(Draw(rasterizer, "hex", kIdentity), "B");
  EXPECT_EQ(Draw(rasterizer, "empty", kIdentity), "B");
}
