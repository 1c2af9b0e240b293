// The Type 3 rasterizer: loading a font dictionary and drawing glyph procedures.
#include "pdf/fonts/type3_rasterizer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/structure.h"
#include "tests/support/recording_canvas.h"

using namespace pdf;

namespace {

// A Type 3 font dictionary whose procedures are indirect streams, resolved
// through the rasterizer's OnFindObject.
using TProcs = std::vector<std::pair<std::string, std::string>>;

class Type3Font {
 public:
  explicit Type3Font(const TProcs& Procs,
                     std::vector<double> Matrix = {0.001, 0, 0, 0.001, 0, 0}) {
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

std::string Draw(TPDFType3Rasterizer& Rasterizer, const std::string& Name, const TPDFXForm& Mat,
                 double RX = 0, double RY = 0, bool* Drawn = nullptr) {
  testsupport::RecordingCanvas canvas;
  bool drawn = Rasterizer.RenderToCanvas(RX, RY, canvas, Mat, Name);
  if (Drawn) *Drawn = drawn;
  return canvas.Text();
}

using testsupport::kIdentity;

}  // namespace

TEST(Type3RasterizerTest, SquareDrawsThroughMatAloneAndFontMatrixIsKept) {
  Type3Font font(TProcs{{"square", "0 0 m 1000 0 l 1000 1000 l h f"}});
  TPDFType3Rasterizer rasterizer = font.Load();
  EXPECT_DOUBLE_EQ(rasterizer.FontMatrix.eM11, 0.001);
  EXPECT_DOUBLE_EQ(rasterizer.FontMatrix.eM22, 0.001);
  EXPECT_DOUBLE_EQ(rasterizer.FontMatrix.eM12, 0);
  EXPECT_EQ(rasterizer.FontMatrixScaling(), 1.0);
  EXPECT_EQ(rasterizer.Type3FontDict(), font.Dict);

  bool drawn = false;
  EXPECT_EQ(Draw(rasterizer, "square", kIdentity, 0, 0, &drawn), "B M 0 0 L 1000 0 L 1000 1000 Z F");
  EXPECT_TRUE(drawn);
  // The origin moves by (RX, RY) in glyph space before Mat.
  EXPECT_EQ(Draw(rasterizer, "square", TPDFXForm{0.01, 0, 0, 0.02, 5, 7}, 100, 50),
            "B M 6 8 L 16 8 L 16 28 Z F");
}

TEST(Type3RasterizerTest, OperatorsTakeTheLatestOperands) {
  Type3Font font(TProcs{
      // The six numbers of d1 stay in the operand list beneath the path's.
      {"d1", "750 0 0 0 750 750 d1 10 20 m 30 40 l f"},
      {"curve", "0 0 m 1 2 3 4 5 6 c h f"},
      {"cm", "2 0 0 3 10 20 cm 1 1 m 0.5 0 0 0.5 0 0 cm 2 2 l f"},
      // Too few operands read as 0; text that is not a number reads as 0.
      {"short", "5 m /x 7 l f"},
      // Strings, hex strings and arrays are single tokens; q, g and re are operands.
      {"tokens", "q (a m) (b) l) 0.5 g <4142 43> [1 2] 0 0 1 1 re 3 4 m Q f"},
  });
  TPDFType3Rasterizer rasterizer = font.Load();
  EXPECT_EQ(Draw(rasterizer, "d1", kIdentity), "B M 10 20 L 30 40 F");
  EXPECT_EQ(Draw(rasterizer, "curve", kIdentity), "B M 0 0 C 1 2 3 4 5 6 Z F");
  EXPECT_EQ(Draw(rasterizer, "cm", kIdentity), "B M 12 23 L 12 23 F");
  EXPECT_EQ(Draw(rasterizer, "short", kIdentity), "B M 0 5 L 0 7 F");
  EXPECT_EQ(Draw(rasterizer, "tokens", kIdentity), "B M 3 4 F");
}

TEST(Type3RasterizerTest, EachFillEndsItsPath) {
  Type3Font font(TProcs{{"two", "0 0 m 1 0 l f 5 5 m 6 5 l f"}});
  TPDFType3Rasterizer rasterizer = font.Load();
  EXPECT_EQ(Draw(rasterizer, "two", kIdentity), "B M 0 0 L 1 0 F B M 5 5 L 6 5 F");
}

TEST(Type3RasterizerTest, AbsentGlyphDrawsNothing) {
  Type3Font font(TProcs{{"a", "0 0 m 1 1 l f"}});
  TPDFDictionary* procs = static_cast<TPDFDictionary*>(font.Dict->FindValueByKeyName("CharProcs", false));
  procs->Add("b", font.Reference(font.S.NewStream("9 9 m f", false)));
  procs->Add("c", font.S.NewNumeric(3));  // not a stream: an empty procedure
  TPDFType3Rasterizer rasterizer = font.Load();

  bool drawn = true;
  EXPECT_EQ(Draw(rasterizer, "missing", kIdentity, 0, 0, &drawn), "");
  EXPECT_FALSE(drawn);
  EXPECT_EQ(rasterizer.GetCharProc("missing"), "");
  EXPECT_EQ(rasterizer.GetCharProc("A"), "");  // names are case-sensitive
  EXPECT_EQ(rasterizer.GetCharProc("a"), "0 0 m 1 1 l f");
  EXPECT_EQ(rasterizer.GetCharProc("b"), "9 9 m f");
  EXPECT_EQ(rasterizer.GetCharProc("c"), "");
  EXPECT_EQ(Draw(rasterizer, "c", kIdentity, 0, 0, &drawn), "B");
  EXPECT_TRUE(drawn);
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
  TPDFArray* mixed = font.S.NewArray(
      {font.S.NewNumeric(0.002), font.S.NewName("x"), font.S.NewNumeric(0.5), font.S.NewNull(), font.S.NewNumeric(3),
       font.S.NewNumeric(4)});
  font.Dict->DeleteEntryByKeyName("FontMatrix");
  font.Dict->Add("FontMatrix", font.Reference(mixed));
  TPDFType3Rasterizer rasterizer = font.Load();
  EXPECT_EQ(rasterizer.FontMatrix.eM11, 0.002);
  EXPECT_EQ(rasterizer.FontMatrix.eM12, 0);
  EXPECT_EQ(rasterizer.FontMatrix.eM21, 0.5);
  EXPECT_EQ(rasterizer.FontMatrix.eM22, 1);
  EXPECT_EQ(rasterizer.FontMatrix.eDy, 4);
}

TEST(Type3RasterizerTest, InlineImagesAreDrawnAndTheirDataIsNotReadAsOperators) {
  Type3Font font(TProcs{
      {"image", "0 0 m BI /W 1 /H 1 /IM true ID \x01 9 9 l f EI 1 0 l f"},
      // Without an end the rest is read on after BI.
      {"open", "BI /W 1 ID 5 6 m f"},
      // Each image of a procedure is drawn once per glyph, and the second never leads back to the first.
      {"two", "BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI BI /W 1 /H 1 /BPC 8 /CS /G ID \x40 EI 2 0 m f"},
  });
  TPDFType3Rasterizer rasterizer = font.Load();
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Draw(rasterizer, "image", kIdentity), "B M 0 0 I L 1 0 F");
    EXPECT_EQ(Draw(rasterizer, "two", kIdentity), "B I I M 2 0 F");
  }
  EXPECT_EQ(Draw(rasterizer, "open", kIdentity), "B M 5 6 F");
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

  // Missing or foreign CharProcs, a null dictionary, a reference to nothing.
  TPDFType3Rasterizer none;
  none.LoadFromPDFDict(nullptr);
  EXPECT_EQ(none.GetCharProc("a"), "");
  Type3Font broken(TProcs{});
  broken.Dict->DeleteEntryByKeyName("CharProcs");
  broken.Dict->Add("CharProcs", broken.S.NewIndirectRef(99, 0));
  EXPECT_EQ(broken.Load().GetCharProc("a"), "");
}
