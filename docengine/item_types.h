// Value types shared by the document items and the engine that records them:
// points, alignments, text effects and the shape, pen and path kinds. Kept free
// of other engine headers so that the engine class can name them without
// pulling in the item classes.
#pragma once

#include <vector>

namespace de {

struct TdePoint {
  double X = 0.0;
  double Y = 0.0;
};
using TdePoints = std::vector<TdePoint>;

TdePoint dePoint(double X, double Y);

enum class TdeHAlignment { haLeft, haRight, haCenter, haJustify, haGeneral };
enum class TdeVAlignment { vaTop, vaCenter, vaBottom };

enum class TdeTextRenderMode { trmFill, trmStroke, trmFillStroke };
enum class TdeTextRise { trNormal, trSuperscript, trSubscript };

// Reading order of a text run, as the platform's controls name it.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

enum class TdeShapeType {
  stLine,
  stRectangle,
  stRoundRect,
  stEllipse,
  stPolygon,
  stPolyLine,
  stArc,
  stChord,
  stPie,
  stPolyBezier
};

enum class TdePenJoinStyle { pjsNone, pjsBevel, pjsMiter, pjsRound };
enum class TdePenCapStyle { pcsNone, pcsRound, pcsSquare, pcsFlat };

enum class TdePathOperation {
  poBeginPath,
  poEndPath,
  poCloseFigure,
  poAbortPath,
  poFillPath,
  poStrokeAndFillPath,
  poStrokePath,
  poSelectClipPath
};

// How glyphs are painted and where the baseline sits; carried by the engine
// and copied into every text item.
class TdeTextEffects {
 public:
  TdeTextRenderMode TextRenderMode() const { return FTextRenderMode; }
  void SetTextRenderMode(TdeTextRenderMode Value) { FTextRenderMode = Value; }
  TdeTextRise TextRise() const { return FTextRise; }
  void SetTextRise(TdeTextRise Value) { FTextRise = Value; }
  void Assign(const TdeTextEffects& Source);

 private:
  TdeTextRenderMode FTextRenderMode = TdeTextRenderMode::trmFill;
  TdeTextRise FTextRise = TdeTextRise::trNormal;
};

}  // namespace de
