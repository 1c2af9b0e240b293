// Annotation appearances: after a page's content, each annotation's normal
// appearance stream runs as a form fitted into the annotation's rectangle, so
// that its text reaches the same destination as the page's. Without an
// appearance, a Link strokes its border and a Stamp shows a built-in drawing.
#include <algorithm>
#include <cmath>

#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/render/renderer_run.h"
#include "pdf/render/stamps.h"

namespace pdf {

namespace {

// This is a bit mask rather than a flag number: F = 6 (4 + 2) matches it, F = 4 does not.
constexpr int32_t kAnnotHidden = 2;

// Count numbers of Array (followed through Find) into Values; false unless
// the array holds exactly Count numbers.
template <typename F>
bool NumbersOf(TPDFArray* Array, int32_t Count, double* Values, F Find) {
  // The exact count matters because callers pass fixed arrays of four or six doubles, so a longer
  // array must never be copied.
  if (Array == nullptr || Array->Count() != Count) return false;
  for (int32_t i = 0; i < Count; ++i) {
    TPDFNumeric* n = NumericOf(Find(Array->GetItem(i)));
    // Earlier entries of Values are already written here, so a caller must not read them after
    // false.
    if (n == nullptr) return false;
    Values[i] = n->AsDouble();
  }
  return true;
}

}  // namespace

// Annotations run in array order, so later ones paint over earlier ones. Only entries given as
// indirect references to dictionaries are drawn; others are passed over without ending the loop.
void TPDFRenderer::DrawAnnotations(TRun& Run, TPDFDictionary* Page) {
  TPDFArray* annots = ArrayOf(Follow(Page->FindValueByKeyName("Annots", false)));
  if (annots == nullptr) return;
  for (int32_t i = 0; i < annots->Count(); ++i) {
    TPDFIndRef* ref = IndRefOf(annots->GetItem(i));
    TPDFDictionary* annot = DictionaryOf(FindObject(ref));
    if (ref == nullptr || annot == nullptr) continue;
    TPDFNumeric* flags = NumericOf(Follow(annot->FindValueByKeyName("F", false)));
    const double value = flags != nullptr ? flags->AsDouble() : 0.0;
    // The self-comparison turns NaN into 0, and the clamp keeps the cast inside int32_t: 1e12
    // becomes 1000000000 instead of overflowing.
    const int32_t f = value == value ? static_cast<int32_t>(std::nearbyint(std::clamp(value, -1e9, 1e9))) : 0;
    // Each annotation starts from the page's start matrix, so neither the page content's last
    // transform nor the previous annotation's placement carries over.
    CanvasMat = StartMatrix;
    if ((f & kAnnotHidden) != 0) continue;
    if (FSink->ShowsAnnotation(f)) DrawAnnotation(Run, annot);
  }
}

// Chooses one source for the drawing. An AP dictionary settles it even when DrawAppearance then
// draws nothing: there is no fallback to the border or the stamp. Without four numbers in Rect
// nothing can be placed, so nothing is drawn.
void TPDFRenderer::DrawAnnotation(TRun& Run, TPDFDictionary* Annot) {
  const auto follow = [this](TPDFObject* Obj) { return Follow(Obj); };
  double rect[4];
  if (!NumbersOf(ArrayOf(Follow(Annot->FindValueByKeyName("Rect", false))), 4, rect, follow)) return;
  if (TPDFDictionary* ap = DictionaryOf(Follow(Annot->FindValueByKeyName("AP", false)))) {
    DrawAppearance(Run, Annot, ap, rect);
    return;
  }
  TPDFName* subtype = NameOf(Follow(Annot->FindValueByKeyName("Subtype", false)));
  if (subtype == nullptr) return;
  if (subtype->Name() == "Link") DrawLinkBorder(Run, Annot, rect);
  if (subtype->Name() == "Stamp") DrawStamp(Run, Annot, rect);
}

// N is either the appearance stream itself or a dictionary of streams by state, from which AS
// picks one. The stream's box, after its own Matrix, is then scaled and moved onto Rect. Container
// follows the choice, since it identifies the running form and is passed on with the stream.
void TPDFRenderer::DrawAppearance(TRun& Run, TPDFDictionary* Annot, TPDFDictionary* AP, const double* Rect) {
  const auto follow = [this](TPDFObject* Obj) { return Follow(Obj); };
  TPDFObject* normal = AP->FindValueByKeyName("N", false);
  TPDFIndRef* container = IndRefOf(normal);
  TPDFObject* appearance = Follow(normal);
  if (TPDFDictionary* states = DictionaryOf(appearance)) {
    TPDFObject* as = Annot->FindValueByKeyName("AS", false);
    // Both are cleared first, so that a missing AS or a state that is not listed ends in the null
    // check below and draws nothing.
    container = nullptr;
    appearance = nullptr;
    // A reference in AS is taken as the appearance itself and is not looked up among the states.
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
  const double left = std::min(Rect[0], Rect[2]), right = std::max(Rect[0], Rect[2]);
  const double bottom = std::min(Rect[1], Rect[3]), top = std::max(Rect[1], Rect[3]);
  // Identity stays in place when Matrix is absent or does not hold exactly six numbers.
  TPDFXForm matrix = IdentityXForm;
  double m[6];
  if (NumbersOf(ArrayOf(Follow(dict->FindValueByKeyName("Matrix", false))), 6, m, follow)) {
    matrix = TPDFXForm{m[0], m[1], m[2], m[3], m[4], m[5]};
  }
  const TPDFDoublePoint p1 = TransformPoint(matrix, {box[0], box[1]});
  const TPDFDoublePoint p2 = TransformPoint(matrix, {box[2], box[3]});
  // The corners are sorted again because a Matrix that mirrors or makes a quarter turn can swap
  // them.
  const double minX = std::min(p1.X, p2.X), maxX = std::max(p1.X, p2.X);
  const double minY = std::min(p1.Y, p2.Y), maxY = std::max(p1.Y, p2.Y);
  // Written as negated comparisons so that NaN is rejected along with an empty box; the divisions
  // below rely on a positive size.
  if (!(maxX - minX > 0) || !(maxY - minY > 0)) return;
  const double sx = (right - left) / (maxX - minX);
  const double sy = (top - bottom) / (maxY - minY);
  // Maps minX to left and maxY to top. A box of 0 0 100 50 in a Rect of 10 20 210 120 gives sx =
  // sy = 2 and offsets 10 and 120 - 50 * 2 = 20, so (100, 50) lands on (210, 120).
  const TPDFXForm fit{sx, 0, 0, sy, left - minX * sx, top - maxY * sy};
  TPDFXForm placed;
  MultiplyXForm(placed, matrix, fit);

  // An appearance that shows itself through its own forms runs once.
  const int64_t key = RefKey(container);
  // The depth is tested before the insert, so a refusal leaves no key behind. Past this line the
  // key must be erased and the depth lowered again, or later uses of the same form would be
  // skipped.
  if (FFormDepth >= kMaxFormDepth || !FActiveForms.insert(key).second) return;
  SaveGraphicsState(Run);
  // The clip is in Rect's coordinates, so it has to be set before CanvasMat takes on the
  // appearance's placement.
  ClipRectangle(Run, left, bottom, right, top);
  FSink->EndPath();
  Run.PathOpen = false;
  const TPDFXForm saved = CanvasMat;
  MultiplyXForm(CanvasMat, placed, CanvasMat);
  ParentResources = Run.Resources;
  ++FFormDepth;
  InterpretContent(*FSink, stream, nullptr, container);
  --FFormDepth;
  FActiveForms.erase(key);
  CanvasMat = saved;
  RestoreGraphicsState(Run, true);
}

// Colour, width and dash are written into the run's graphics state between a save and a restore,
// so none of them outlives the border.
void TPDFRenderer::DrawLinkBorder(TRun& Run, TPDFDictionary* Annot, const double* Rect) {
  SaveGraphicsState(Run);
  if (!Run.PathOpen) FSink->BeginPath();
  double width = 1;
  if (TPDFArray* c = ArrayOf(Follow(Annot->FindValueByKeyName("C", false)))) {
    std::vector<double> v;
    for (int32_t i = 0; i < c->Count(); ++i) {
      TPDFNumeric* n = NumericOf(Follow(c->GetItem(i)));
      v.push_back(n != nullptr ? n->AsDouble() : 0.0);
    }
    TPDFRGBColor rgb;
    // One, three or four components mean grey, RGB or CMYK; with any other count the current
    // stroke colour stays.
    if (v.size() == 1) rgb = {v[0], v[0], v[0]};
    if (v.size() == 3) rgb = {v[0], v[1], v[2]};
    if (v.size() == 4) rgb = FColorManager.CMYK2RGB(TPDFCMYKColor{v[0], v[1], v[2], v[3]});
    if (v.empty()) width = 0;
    if (v.size() == 1 || v.size() == 3 || v.size() == 4) {
      Run.State.StrokeColor = FColorManager.RGB2Color(rgb);
      Run.State.StrokeColorEPS = PDFFloatToStr(rgb.Red, 3) + " " + PDFFloatToStr(rgb.Green, 3) + " " +
                                 PDFFloatToStr(rgb.Blue, 3) + " setrgbcolor";
    }
  } else {
    Run.State.StrokeColor = 0;
    Run.State.StrokeColorEPS = "0 0 0 setrgbcolor";
  }
  TPDFArray* dash = nullptr;
  // BS wins over Border as a whole: when BS exists but lacks W or D, Border is not consulted for
  // them. A width found in either replaces the one set above.
  if (TPDFDictionary* bs = DictionaryOf(Follow(Annot->FindValueByKeyName("BS", false)))) {
    if (TPDFNumeric* w = NumericOf(Follow(bs->FindValueByKeyName("W", false)))) width = w->AsDouble();
    dash = ArrayOf(Follow(bs->FindValueByKeyName("D", false)));
  } else if (TPDFArray* border = ArrayOf(Follow(Annot->FindValueByKeyName("Border", false)))) {
    if (TPDFNumeric* w = NumericOf(Follow(border->GetItem(2)))) width = w->AsDouble();
    dash = ArrayOf(Follow(border->GetItem(3)));
  }
  Run.State.LineWidth = width;
  if (dash != nullptr) {
    // An odd count repeats each value so that the pattern alternates dashes and gaps.
    const int32_t count = dash->Count();
    Run.State.DashArray.clear();
    Run.State.DashPhase = 0;
    for (int32_t i = 0; i < count; ++i) {
      TPDFNumeric* n = NumericOf(Follow(dash->GetItem(i)));
      // Dash lengths are rounded to whole numbers, 2.6 to 3, and an entry that is not a number
      // counts as 0. With the doubling below, [3] becomes 3 3 while [4 2] stays as it is.
      const double value = n != nullptr ? std::nearbyint(n->AsDouble()) : 0.0;
      Run.State.DashArray.push_back(value);
      if (count % 2 == 1) Run.State.DashArray.push_back(value);
    }
  }
  RectanglePath(Rect[0], Rect[1], Rect[2], Rect[3]);
  FSink->ClipPath(TPDFFillMode::pfAlternate);
  if (width != 0) {
    // The border's width and dash are device units, handed over unchanged.
    TGPDashArray dashes;
    // Without a dash of its own the border is passed an empty list, so a dash left in the state by
    // the page's content does not reach it.
    if (dash != nullptr) {
      for (double v : Run.State.DashArray) dashes.push_back(static_cast<float>(v));
    }
    FSink->StrokeBorder(Run.State.StrokeColor, width, dashes);
  } else {
    FSink->EndPath();
  }
  Run.PathOpen = false;
  RestoreGraphicsState(Run, true);
}

void TPDFRenderer::DrawStamp(TRun& Run, TPDFDictionary* Annot, const double* Rect) {
  TPDFName* name = NameOf(Follow(Annot->FindValueByKeyName("Name", false)));
  TPDFStructure* structure = Annot->Owner();
  // The owner is needed because the drawing is put into a temporary string object of that
  // structure.
  if (structure == nullptr) return;
  // The drawing stands upright in the rectangle whichever corners /Rect
  // names first, with its origin at the bottom-left corner.
  const double left = std::min(Rect[0], Rect[2]), bottom = std::min(Rect[1], Rect[3]);
  // The shorter side sets one scale for both axes, which keeps the drawing's proportions: a 200 by
  // 50 rectangle gives 50 / 1000 * 30 = 1.5.
  const double scale = std::min(std::fabs(Rect[2] - Rect[0]), std::fabs(Rect[3] - Rect[1])) / 1000 * 30;
  if (!(scale > 0) || !std::isfinite(scale)) return;
  TPDFString* content = structure->NewString(GetStampAppearance(name != nullptr ? name->Name() : "Draft"),
                                             TPDFStringMode::smLiteral);
  SaveGraphicsState(Run);
  MultiplyXForm(CanvasMat, TPDFXForm{scale, 0, 0, scale, left, bottom}, CanvasMat);
  InterpretContent(*FSink, content, nullptr, nullptr);
  RestoreGraphicsState(Run, true);
  // The string is needed only while it is interpreted. An early return added after its creation
  // would leave it in the structure.
  structure->RemoveObject(content);
}

}  // namespace pdf
