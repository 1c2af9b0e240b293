// Annotation appearances: after a page's content, each annotation's normal
// appearance stream runs as a form fitted into the annotation's rectangle, so
// that its text reaches the same destination as the page's. Annotations
// without an appearance draw nothing here.
#include <algorithm>
#include <cmath>

#include "pdf/document/object_cast.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

namespace {

constexpr int32_t kAnnotHidden = 2;
constexpr int32_t kAnnotPrint = 4;
constexpr int32_t kAnnotNoView = 32;

// Count numbers of Array (followed through Find) into Values; false unless
// the array holds exactly Count numbers.
template <typename F>
bool NumbersOf(TPDFArray* Array, int32_t Count, double* Values, F Find) {
  if (Array == nullptr || Array->Count() != Count) return false;
  for (int32_t i = 0; i < Count; ++i) {
    TPDFNumeric* n = NumericOf(Find(Array->GetItem(i)));
    if (n == nullptr) return false;
    Values[i] = n->AsDouble();
  }
  return true;
}

}  // namespace

void TPDFRenderer::DrawAnnotations(TRun& Run, TPDFDictionary* Page) {
  TPDFArray* annots = ArrayOf(Follow(Page->FindValueByKeyName("Annots", false)));
  if (annots == nullptr) return;
  for (int32_t i = 0; i < annots->Count(); ++i) {
    TPDFIndRef* ref = IndRefOf(annots->GetItem(i));
    TPDFDictionary* annot = DictionaryOf(FindObject(ref));
    if (ref == nullptr || annot == nullptr) continue;
    TPDFNumeric* flags = NumericOf(Follow(annot->FindValueByKeyName("F", false)));
    const double value = flags != nullptr ? flags->AsDouble() : 0.0;
    const int32_t f = value == value ? static_cast<int32_t>(std::nearbyint(std::clamp(value, -1e9, 1e9))) : 0;
    CanvasMat = StartMatrix;
    if ((f & kAnnotHidden) != 0) continue;
    const bool shown = FDestination == TPDFRenderDest::rdPrinter ? (f & kAnnotPrint) != 0 : (f & kAnnotNoView) == 0;
    if (shown) DrawAnnotation(Run, annot);
  }
}

void TPDFRenderer::DrawAnnotation(TRun& Run, TPDFDictionary* Annot) {
  const auto follow = [this](TPDFObject* Obj) { return Follow(Obj); };
  double rect[4];
  if (!NumbersOf(ArrayOf(Follow(Annot->FindValueByKeyName("Rect", false))), 4, rect, follow)) return;
  TPDFDictionary* ap = DictionaryOf(Follow(Annot->FindValueByKeyName("AP", false)));
  if (ap == nullptr) return;
  TPDFObject* normal = ap->FindValueByKeyName("N", false);
  TPDFIndRef* container = IndRefOf(normal);
  TPDFObject* appearance = Follow(normal);
  if (TPDFDictionary* states = DictionaryOf(appearance)) {
    TPDFObject* as = Annot->FindValueByKeyName("AS", false);
    container = nullptr;
    appearance = nullptr;
    if (TPDFIndRef* asRef = IndRefOf(as)) {
      container = asRef;
      appearance = FindObject(asRef);
    } else if (TPDFName* state = NameOf(as)) {
      TPDFObject* entry = states->FindValueByKeyName(state->Name(), false);
      container = IndRefOf(entry);
      appearance = Follow(entry);
    }
  }
  TPDFStream* stream = StreamOf(appearance);
  if (stream == nullptr || container == nullptr) return;
  TPDFDictionary* dict = stream->Dictionary();
  double box[4];
  if (!NumbersOf(ArrayOf(Follow(dict->FindValueByKeyName("BBox", false))), 4, box, follow)) return;
  const double left = std::min(rect[0], rect[2]), right = std::max(rect[0], rect[2]);
  const double bottom = std::min(rect[1], rect[3]), top = std::max(rect[1], rect[3]);
  TPDFXForm matrix = IdentityXForm;
  double m[6];
  if (NumbersOf(ArrayOf(Follow(dict->FindValueByKeyName("Matrix", false))), 6, m, follow)) {
    matrix = TPDFXForm{m[0], m[1], m[2], m[3], m[4], m[5]};
  }
  const TPDFDoublePoint p1 = TransformPoint(matrix, {box[0], box[1]});
  const TPDFDoublePoint p2 = TransformPoint(matrix, {box[2], box[3]});
  const double minX = std::min(p1.X, p2.X), maxX = std::max(p1.X, p2.X);
  const double minY = std::min(p1.Y, p2.Y), maxY = std::max(p1.Y, p2.Y);
  if (!(maxX - minX > 0) || !(maxY - minY > 0)) return;
  const double sx = (right - left) / (maxX - minX);
  const double sy = (top - bottom) / (maxY - minY);
  const TPDFXForm fit{sx, 0, 0, sy, left - minX * sx, top - maxY * sy};
  TPDFXForm placed;
  MultiplyXForm(placed, matrix, fit);

  // An appearance that shows itself through its own forms runs once.
  const int64_t key = RefKey(container);
  if (FFormDepth >= kMaxFormDepth || !FActiveForms.insert(key).second) return;
  SaveGraphicsState(Run);
  // The clip to the rectangle has no effect without a canvas model.
  Picasso->NullPath();
  Run.PathOpen = false;
  const TPDFXForm saved = CanvasMat;
  MultiplyXForm(CanvasMat, placed, CanvasMat);
  ParentResources = Run.Resources;
  ++FFormDepth;
  InterpretContent(*Picasso, stream, nullptr, container);
  --FFormDepth;
  FActiveForms.erase(key);
  CanvasMat = saved;
  RestoreGraphicsState(Run, true);
}

}  // namespace pdf
