// Kinds shared by the document items and the engine that records them:
// alignments, reading order, and the shape, pen and path kinds. Kept free of
// other engine headers so that the engine class can name them without pulling
// in the item classes.
#pragma once

namespace de {

enum class TdeHAlignment { haLeft, haRight, haCenter, haJustify, haGeneral };
enum class TdeVAlignment { vaTop, vaCenter, vaBottom };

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

}  // namespace de
