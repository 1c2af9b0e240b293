// The shape calls of a canvas's device context: lines, rectangles, rounded
// rectangles, ellipses, arcs, chords, pies, polygons, polylines, Bezier curves
// and poly-polygons, outlined with the canvas's pen (dashed styles included)
// and filled with its brush (hatch patterns included). On a metafile
// context each call is recorded, with the canvas's pen and brush; on a
// memory context they draw nothing and return false. Coordinates are in
// pixels; a box's right and bottom edges are exclusive, as the plain device
// context has them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/drawing/gdi.h"

namespace platform {

// How a self-crossing polygon is filled: alternate is even-odd, winding
// fills every area the outline winds round.
enum class TPolyFillMode { pfmAlternate, pfmWinding };

// The fill mode of later polygon and poly-polygon calls; alternate at first.
bool SetPolyFillMode(DeviceContext* DC, TPolyFillMode Mode);

// A line from X1, Y1 to X2, Y2, both ends drawn.
bool DrawLine(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
bool Rectangle(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
// Corners rounded by an ellipse CornerWidth by CornerHeight.
bool RoundRect(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t CornerWidth,
               int32_t CornerHeight);
bool Ellipse(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
// The part of the ellipse in the box X1, Y1 - X2, Y2 that runs counter-clockwise
// from the radial through X3, Y3 to the radial through X4, Y4; the whole
// ellipse when the two radials coincide. Arc strokes it, Chord closes it with
// a straight line, Pie with two lines to the centre; both are filled.
bool Arc(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
         int32_t Y4);
bool Chord(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
           int32_t Y4);
bool Pie(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
         int32_t Y4);
// Closed and filled by the fill mode; fewer than two points draw nothing.
bool Polygon(DeviceContext* DC, const TPoint* Points, size_t Count);
bool Polyline(DeviceContext* DC, const TPoint* Points, size_t Count);
// A start point, then groups of two control points and an end point; an
// incomplete last group is left out.
bool PolyBezier(DeviceContext* DC, const TPoint* Points, size_t Count);
// PolyCount closed figures filled together, figure I made of Counts[I]
// consecutive points; the counts must not ask for more than PointCount points.
bool PolyPolygon(DeviceContext* DC, const TPoint* Points, size_t PointCount, const int32_t* Counts, size_t PolyCount);

}  // namespace platform
