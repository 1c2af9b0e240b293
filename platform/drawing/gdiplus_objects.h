// The objects behind the drawing layer's handles, shared by its sources.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/device_context.h"
#include "platform/drawing/gdiplus.h"
#include "platform/drawing/graphic.h"
#include "platform/runtime/stream.h"

namespace platform {

class TMetafileRecorder;

// Dash patterns whose period is finer than this (in pixels) are drawn solid:
// they look solid anyway, and cairo would split long lines into millions of
// pieces.
inline constexpr double kMinDashPeriod = 0.25;

// A path as figures of points: each figure starts with a point, then lines
// (one point each) and curves (three points each); a closed figure ends with
// a close.
struct PathData {
  enum class Kind { Start, Line, Curve, Close };
  struct Step {
    Kind K;
    double X[3];
    double Y[3];
  };
  std::vector<Step> Steps;
  bool FigureOpen = false;
  int32_t PointCount = 0;
  double LastX = 0, LastY = 0;

  // Appends the path to Cr's current path (coordinates clamped).
  void Emit(cairo_t* Cr) const;
};

// A region: everything, combined in order with paths and other regions.
struct RegionData;
struct RegionStep {
  GdipCombineMode Mode = GdipCombineMode::Replace;
  std::shared_ptr<const PathData> Path;  // a path ...
  GdipFillMode Fill = GdipFillMode::Alternate;
  std::shared_ptr<const RegionData> Region;  // ... or a region
};
// Its steps form a chain that copies share: a copy costs one reference, and
// a step added to one copy leaves the others as they were. A page nests a
// clip in each of thousands of saved states, and each state keeps its own.
struct RegionData {
  struct Node {
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // A chain of a million clips goes link by link, not by a million nested calls.
    ~Node();
    RegionStep Step;
    std::shared_ptr<Node> Before;
    // Whether cairo's own clip holds the steps up to this one, taken as a
    // whole and as a region nested in another (see IntersectionsOnly).
    bool Plain = true;
    bool NestedPlain = true;
  };
  // Not changed once added: copies share it.
  std::shared_ptr<Node> Last;

  bool Empty() const { return Last == nullptr; }
  void Clear() { Last.reset(); }
  void Add(RegionStep Step);
  // The steps, first to last.
  std::vector<RegionStep> Steps() const;
  // True when cairo's own clip can hold the region: every step replaces or
  // intersects (Nested: a region inside another may replace only first).
  bool IntersectionsOnly(bool Nested = false) const;
  // Renders the region into an A8 mask of the given size (1 inside), whose
  // pixel (0, 0) lies at device point (-OffsetX, -OffsetY) as a surface's
  // with that device offset does.
  SurfacePtr Mask(int32_t Width, int32_t Height, double OffsetX = 0, double OffsetY = 0) const;
};

}  // namespace platform

struct platform::GdiPlusPath {
  GdipFillMode Fill = GdipFillMode::Alternate;
  std::shared_ptr<PathData> Data = std::make_shared<PathData>();
};

struct platform::GdiPlusRegion {
  RegionData Data;
};

struct platform::GdiPlusMatrix {
  cairo_matrix_t M;
};

struct platform::GdiPlusMask {
  SurfacePtr Coverage;  // A8
};

struct platform::GdiPlusPen {
  GdipARGB Color = 0;
  double Width = 1;
  std::vector<double> Dash;  // in pen widths
  double DashOffset = 0;     // in pen widths
  GdipLineJoin Join = GdipLineJoin::Miter;
  GdipLineCap StartCap = GdipLineCap::Flat;
  GdipLineCap EndCap = GdipLineCap::Flat;
  GdipDashCap DashCap = GdipDashCap::Flat;
  double MiterLimit = 10;
};

struct platform::GdiPlusBrush {
  enum class Kind { Solid, Linear, Texture };
  Kind K = Kind::Solid;
  GdipARGB Color = 0;
  // Linear: the end points and the colour stops; texture: the tile.
  GdipPointF P1, P2;
  std::vector<std::pair<double, GdipARGB>> Stops;
  SurfacePtr Tile;
  GdipWrapMode Wrap = GdipWrapMode::Tile;
  cairo_matrix_t Transform;  // brush space to device space

  GdiPlusBrush() { cairo_matrix_init_identity(&Transform); }
};

struct platform::GdiPlusImage {
  // The file the image came from, for its other frames; shared with the
  // graphic it was loaded from.
  std::shared_ptr<const std::string> Encoded;
  // A metafile being recorded has no pixels: its recorder, and where the
  // file goes when the image is disposed (a stream, else a file).
  std::shared_ptr<TMetafileRecorder> Recorder;
  TStream* Target = nullptr;
  std::u16string FileName;
  TGraphicFormat Format = TGraphicFormat::gfUnknown;
  uint32_t FrameCount = 1;
  uint32_t ActiveFrame = 0;
  // Loaded with colour management: an embedded ICC profile is applied to the
  // decoded colours.
  bool UseICM = false;
  SurfacePtr Pixels;
  // Every alpha of Pixels is 255, as the image was made; never set once the
  // pixels may be drawn on.
  bool Opaque = false;
  GdipPixelFormat PixelFormat = GdipPixelFormat::Format32bppARGB;
  float XDpi = 96, YDpi = 96;
  struct Property {
    uint32_t Id;
    uint16_t Type;
    std::string Value;
  };
  std::vector<Property> Properties;
};

struct platform::GdiPlusImageAttributes {
  bool KeyEnabled = false;
  GdipARGB KeyLow = 0, KeyHigh = 0;
  bool MatrixEnabled = false;
  GdipColorMatrix Matrix;
};

struct platform::GdiPlusGraphics {
  std::shared_ptr<DeviceContext> DC;  // null when drawing on an image
  SurfacePtr Surface;                 // a reference of its own
  int32_t Width = 0, Height = 0;      // device units, the extent of clip masks
  // The surface's device offset: a band of a larger page is drawn in that
  // page's device units, and its clip masks must cover the band's pixels.
  double OffsetX = 0, OffsetY = 0;
  cairo_t* Cr = nullptr;
  GdipSmoothingMode Smoothing = GdipSmoothingMode::None;
  GdipPixelOffsetMode PixelOffset = GdipPixelOffsetMode::Default;
  GdipInterpolationMode Interpolation = GdipInterpolationMode::Bilinear;
  GdipCompositingMode Compositing = GdipCompositingMode::SourceOver;
  GdipCompositingQuality Quality = GdipCompositingQuality::Default;
  float XDpi = 96, YDpi = 96;
  RegionData Clip;
  SurfacePtr ClipMask;  // for clips cairo cannot hold, made on demand
  bool ClipApplied = false;
  // The steps cairo's clip on Cr holds (known when AppliedKnown): a clip
  // that only adds intersections to them adds just those, so that a clip
  // nested in thousands of others costs no more than the first.
  std::shared_ptr<const RegionData::Node> Applied;
  bool AppliedKnown = false;
  // A graphics object over a metafile records instead of painting; its
  // surface then only measures (a recording surface of the picture's size).
  std::shared_ptr<TMetafileRecorder> Recorder;
  bool ClipRecorded = false;
  // Cr is a caller's context (a TCairoTarget's), whose own state was saved
  // on it first, to be restored when the graphics object goes.
  bool CallerContext = false;
  // The states kept by GdipSaveGraphics, oldest first. OnContext: Cr holds
  // the matching cairo save, which a fresh context after an error lacks.
  struct SavedState {
    uint32_t Id = 0;
    RegionData Clip;
    SurfacePtr ClipMask;
    bool ClipApplied = false;
    std::shared_ptr<const RegionData::Node> Applied;
    bool AppliedKnown = false;
    GdipSmoothingMode Smoothing = GdipSmoothingMode::None;
    GdipPixelOffsetMode PixelOffset = GdipPixelOffsetMode::Default;
    GdipInterpolationMode Interpolation = GdipInterpolationMode::Bilinear;
    GdipCompositingMode Compositing = GdipCompositingMode::SourceOver;
    GdipCompositingQuality Quality = GdipCompositingQuality::Default;
    bool OnContext = false;
  };
  std::vector<SavedState> Saved;
  uint32_t LastStateId = 0;

  ~GdiPlusGraphics() {
    if (Cr != nullptr) cairo_destroy(Cr);
  }
};

namespace platform {

// True when every value is finite.
bool AllFinite(std::initializer_list<double> Values);

// Shared by painting and recording.
void SetBrushSource(cairo_t* Cr, const GdiPlusBrush& B, GdipInterpolationMode Interpolation);
void SetPen(cairo_t* Cr, const GdiPlusPen& Pen);
bool AntiAliased(GdipSmoothingMode Mode);

// Recording on a graphics object over a metafile (gdiplus_record.cpp).
GdipStatus NewRecordingGraphics(std::shared_ptr<TMetafileRecorder> Recorder, GdiPlusGraphics** Graphics);
GdipStatus RecordFillPath(GdiPlusGraphics& G, const GdiPlusBrush& Brush, const GdiPlusPath& Path);
GdipStatus RecordDrawPath(GdiPlusGraphics& G, const GdiPlusPen& Pen, const GdiPlusPath& Path);
// The part X0..X1, Y0..Y1 of Source, drawn through M (source to device).
GdipStatus RecordImage(GdiPlusGraphics& G, cairo_surface_t* Source, const cairo_matrix_t& M, double X0, double Y0,
                       double X1, double Y1);
GdipStatus RecordClear(GdiPlusGraphics& G, GdipARGB Color);
// Writes the recorded file where the metafile image was meant to go.
GdipStatus FinishMetafileImage(GdiPlusImage& Image);

}  // namespace platform
