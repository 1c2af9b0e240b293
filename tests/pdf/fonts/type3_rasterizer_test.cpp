// The Type 3 rasterizer: loading a font dictionary for the page interpreter,
// which alone runs the glyph procedures.
#include "pdf/fonts/type3_rasterizer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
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

}  // namespace

TEST(Type3RasterizerTest, LoadsProceduresByNameAndDrawsNothingItself) {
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

  // A glyph's procedure is content with the state of its show: the page
  // interpreter runs it, and the rasterizer draws nothing of its own.
  testsupport::RecordingCanvas canvas;
  double x = 0, y = 0;
  EXPECT_FALSE(rasterizer.RenderToCanvas(x, y, canvas, testsupport::kIdentity, "square"));
  EXPECT_EQ(canvas.Text(), "");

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
