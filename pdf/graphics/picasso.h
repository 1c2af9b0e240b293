// The raster canvas: the generic canvas that actually paints. The owner picks
// one drawing model before anything is drawn; until then (pmUnknown) every
// call only moves the current point, which is all text extraction needs.
// Painting, pens, brushes and clipping are in picasso_paint.cpp, images in
// picasso_images.cpp and the HTML5 model in picasso_html5.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/graphics/generic_canvas.h"
#include "pdf/graphics/matrix.h"
#include "pdf/graphics/paint_style.h"
#include "pdf/graphics/pixel_snap.h"
#include "platform/drawing/gdi.h"
#include "platform/drawing/gdiplus.h"
#include "platform/runtime/graphics_types.h"
#include "platform/runtime/stream.h"

namespace pdf {

class RADOPattern;
class TPDFOutlineRecorder;

enum class TPDFPicassoModel { pmUnknown, pmGDI, pmGDIPlus, pmHTML5 };

// The rendering settings that every render call receives a copy of.
struct TGDIPlusSettings {
  // The drawing library's file, or "LazyInit" when the host has started it.
  std::u16string FileName = u"gdiplus.dll";
  bool Smoothing = true;
  bool UseGDIPlus = true;
  bool AccurateInterpolation = true;
  bool SmoothImages = false;
  // Whether a clip set by W n takes effect.
  bool ProcessNullPath = true;
  int32_t MonoThreshold = 0;
};

enum class TPDFPicassoHorzAlign { haLeft, haCenter, haRight };
enum class TPDFPicassoVertAlign { vaTop, vaCenter, vaBottom };
enum class TPDFPicassoRotateAspect { raNone, raClockwise, raAntiClockwise };

struct TPDFPicassoImageAlign {
  bool ShrinkLargeImages = false;
  bool ExpandSmallImages = false;
  TPDFPicassoHorzAlign HorizontalAlignment = TPDFPicassoHorzAlign::haLeft;
  TPDFPicassoVertAlign VerticalAlignment = TPDFPicassoVertAlign::vaTop;
  TPDFPicassoHorzAlign SmallHorizontalAlignment = TPDFPicassoHorzAlign::haLeft;
  TPDFPicassoVertAlign SmallVerticalAlignment = TPDFPicassoVertAlign::vaTop;
  TPDFPicassoRotateAspect RotateMatchAspec = TPDFPicassoRotateAspect::raNone;
};

// An EMF+ metafile recorded in place of drawing on a canvas.
struct TPDFMetafileInfo {
  bool UseMetafile = false;
  int32_t Width = 0;
  int32_t Height = 0;
  // Where the metafile's file goes; not owned.
  platform::TStream* Adapter = nullptr;
  platform::GdiPlusImage* MetafileHandle = nullptr;
  platform::DeviceContext* MetafileDC = nullptr;
};

// A device context to draw on in place of the canvas's own.
struct TPDFDeviceContextInfo {
  bool UseDeviceContext = false;
  int32_t Width = 0;
  int32_t Height = 0;
  platform::DeviceContext* TargetDC = nullptr;
};

// Upper-left, upper-right and lower-left corners of an image's parallelogram.
struct TPDFImageCorners {
  double ULX = 0, ULY = 0, URX = 0, URY = 0, LLX = 0, LLY = 0;
};

// A bitmap made ready for the drawing layer once, to be drawn more than
// once: a page drawn in bands shows each of its images once a band.
using TPDFPreparedImage = std::shared_ptr<platform::GdiPlusImage>;

// Places an image of PixelWidth x PixelHeight at HRes x VRes pixels per inch
// into the box (Left, Top, Width, Height) of a HDPI x VDPI device as Align
// asks: scaled, aligned and possibly turned a quarter.
TPDFImageCorners LayoutAlignedImage(double PixelWidth, double PixelHeight, double HRes, double VRes, double Left,
                                    double Top, double Width, double Height, double HDPI, double VDPI,
                                    const TPDFPicassoImageAlign& Align);

class TPDFPicasso : public TPDFGenericCanvas {
 public:
  TPDFPicasso();
  ~TPDFPicasso() override;
  TPDFPicasso(const TPDFPicasso&) = delete;
  TPDFPicasso& operator=(const TPDFPicasso&) = delete;

  // Recording an EMF+ metafile of Width x Height pixels into Target (not
  // owned) in place of drawing on the canvas; read by the next
  // UseGDIPlusModel. The file is complete when this canvas is destroyed.
  void SetupMetafile(int32_t Width, int32_t Height, platform::TStream* Target);
  // Drawing on TargetDC (not owned) in place of the canvas; read by the next
  // UseGDIPlusModel.
  void SetupDeviceContext(int32_t Width, int32_t Height, platform::DeviceContext* TargetDC);

  // Model selection: at most one of these, before any drawing. The canvas is
  // not owned and must outlive this object.
  void UseGDIModel(platform::TCanvas* Canvas);
  // Falls back to the GDI model, silently, when the drawing layer cannot be
  // loaded or started.
  void UseGDIPlusModel(platform::TCanvas* Canvas, const TGDIPlusSettings& Settings);
  // The cairo model: the drawing layer's model whatever the settings ask
  // for, keeping its whole drawing state, the clip with it, from each
  // SaveState to its RestoreState instead of in clip regions. Falls back as
  // UseGDIPlusModel does.
  void UseCairoModel(platform::TCanvas* Canvas, const TGDIPlusSettings& Settings);
  void UseHTML5Model(platform::TStream* Target);
  // Writes the end of the script with a canvas element of this size.
  void FinishHTML5(int32_t Width, int32_t Height);

  TPDFPicassoModel Model() const { return FModel; }
  const platform::GdipGuid& BMPEncoderGUID() const { return FBMPEncoderGUID; }
  const platform::GdipGuid& PNGEncoderGUID() const { return FPNGEncoderGUID; }
  // Writes what was drawn so far into the canvas's bitmap.
  void Flush();
  double PageHeight() const { return FPageHeight; }
  void SetPageHeight(double Value) { FPageHeight = Value; }
  double CurrentX() const { return FX; }
  double CurrentY() const { return FY; }

  // Path building, in device coordinates. A segment with a coordinate that
  // is not finite is left out and keeps the current point.
  void BeginPath() override;
  void MoveTo(double NewX, double NewY) override;
  void AddLineToPath(double EndX, double EndY) override;
  void AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) override;
  void AddQBezierToPath(double QX, double QY, double EndX, double EndY) override;
  void ClosePath() override;

  // Painting, each consuming the path.
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  // Ends the path without painting; applies a pending clip when the
  // settings ask for it.
  void NullPath();

  // Clipping. The path being built also becomes a clip when it is next
  // painted (after the painting) or ended by NullPath.
  void SetClippingPath(TPDFFillMode FillMode);
  // The glyphs of a show in a clipping text mode: the path being built joins
  // the clip of its text object (nonzero winding) when it is next painted or
  // ended, and that clip takes effect when the text object ends
  // (EndTextClip), as one path: a text object clips to all its glyphs, not
  // to those its shows have in common.
  void SetTextClippingPath();
  void EndTextClip();
  // Fills the whole current clip with the current fill (sh).
  void FillClippingPath();
  // The drawing state saved and restored as a stack by the cairo model (the
  // graphics state's q and Q); a restore without a save left changes
  // nothing. Other models keep nothing: their clip goes through regions.
  void SaveState();
  void RestoreState();
  // A region equal to the current clip, owned by the canvas; null outside
  // the drawing layer's model and in the cairo model, whose clip goes with
  // its drawing state (SaveState). Regions are saved and restored as a stack
  // (with the graphics states that hold them): restoring one frees those
  // handed out after it, which no saved state can hold any longer. A page
  // that saves a clip for each of millions of forms would otherwise keep
  // them all.
  platform::GdiPlusRegion* GetCurrentClipRegion();
  void SetClippingRegion(platform::GdiPlusRegion* ClipRegion);

  // Coverage masks, which only the drawing layer's model paints. The mask of
  // Outline filled as FillPath fills (winding), Left and Top being the device
  // pixel of its first pixel and Bytes its size; null when the outline is
  // empty, its box is wider or higher than MaxSide pixels, or outside that model.
  // A vector target takes every shape as a path, so that glyphs stay outlines.
  bool CanFillMasks() const { return GDIPlus() && FGraphics != nullptr && !FVectorTarget; }
  // Masks are made with smoothed edges.
  bool SmoothEdges() const { return FSettings.Smoothing; }
  platform::GdiPlusMask* CreateCoverageMask(const TPDFOutlineRecorder& Outline, int32_t MaxSide, int32_t& Left,
                                            int32_t& Top, size_t& Bytes) const;
  // Paints the current fill (colour or pattern, alpha) through Mask with its
  // first pixel on (X, Y), within the clip. False, nothing painted, when the
  // canvas cannot: the shape must then be filled as a path.
  bool FillMask(const platform::GdiPlusMask* Mask, int32_t X, int32_t Y);

  // Drawing state.
  void SetFillColor(uint32_t Color);
  void SetFillColor(uint8_t Red, uint8_t Green, uint8_t Blue);
  void SetStrokeColor(uint32_t Color);
  void SetStrokeColor(uint8_t Red, uint8_t Green, uint8_t Blue);
  void SetFillAlpha(double NewFillAlpha) { FFillAlpha = NewFillAlpha; }
  void SetStrokeAlpha(double NewStrokeAlpha) { FStrokeAlpha = NewStrokeAlpha; }
  // Not owned; the colours stay as they are.
  void SetFillPattern(RADOPattern* Pattern) { FFillPattern = Pattern; }
  void SetStrokePattern(RADOPattern* Pattern) { FStrokePattern = Pattern; }
  void SetLineWidth(double NewWidth) { FLineWidth = NewWidth; }
  void SetLineCapStyle(int32_t Style) { FLineCapStyle = Style; }
  void SetLineJoinStyle(int32_t Style) { FLineJoinStyle = Style; }
  void SetMiterLimit(double Limit) { FMiterLimit = Limit; }
  // Lengths and phase in pen widths; an empty array draws solid lines.
  void SetLineDash(const TGPDashArray& DashArray, double Phase);
  void SetBlendMode(TPDFBlendMode NewBlendMode) { FBlendMode = NewBlendMode; }
  // Maps pattern space to device space for shading brushes.
  void SetCurrentXForm(const TPDFXForm& NewCurrentXForm) { FCurrentXForm = NewCurrentXForm; }
  void SetFillMode(TPDFFillMode NewMode);

  uint32_t FillColor() const { return FFillColor; }
  uint32_t StrokeColor() const { return FStrokeColor; }
  RADOPattern* FillPattern() const { return FFillPattern; }
  RADOPattern* StrokePattern() const { return FStrokePattern; }
  TPDFBlendMode BlendMode() const { return FBlendMode; }
  // Colour and alpha as 0xAARRGGBB.
  uint32_t FillARGB() const;
  uint32_t StrokeARGB() const;

  // Images. Parallelograms are given by their upper-left, upper-right and
  // lower-left corners. Encoded images are read from the stream's position;
  // one that cannot be read, or a degenerate parallelogram, draws nothing.
  // Only the drawing layer's model draws encoded images.
  void DrawImage(double Left, double Top, double Width, double Height, const platform::Bitmap& BM);
  void DrawImagePoints(const TPDFImageCorners& Corners, const platform::Bitmap& BM);
  void DrawBitmap(const platform::Bitmap& BM, double ULX, double ULY, double URX, double URY, double LLX,
                  double LLY) override;
  // BM, a 32-bit bitmap, taken over to be drawn by DrawPreparedImage; null
  // outside the drawing layer's model, which alone draws it (BM is then
  // left as it was), and without memory.
  TPDFPreparedImage PrepareBitmap(platform::Bitmap&& BM) const;
  // BM, an opaque 32-bit bitmap, shared (not copied) to be drawn by
  // DrawPreparedImage; null where PrepareBitmap gives null.
  TPDFPreparedImage PrepareSharedOpaqueBitmap(std::shared_ptr<const platform::Bitmap> BM) const;
  // Whether PrepareBitmap takes bitmaps: the drawing layer's model.
  bool PreparesImages() const { return GDIPlus(); }
  // Draws Image as DrawImagePoints draws the bitmap it was prepared from.
  void DrawPreparedImage(const TPDFImageCorners& Corners, platform::GdiPlusImage* Image);
  // Page (1-based) selects a frame of a multi-page image; 0 and 1 draw the first.
  void DrawAnyImage(double Left, double Top, double Width, double Height, platform::TStream& Stream, int32_t Page,
                    bool UseICM);
  void DrawAnyImagePoints(const TPDFImageCorners& Corners, platform::TStream& Stream);
  // Hides the pixels whose red, green and blue each lie between Min's and
  // Max's (0xAARRGGBB); Width x Height pixels of the image are drawn.
  void DrawAnyImagePointsChroma(const TPDFImageCorners& Corners, platform::TStream& Stream, int32_t Width,
                                int32_t Height, uint32_t Min, uint32_t Max);
  // Scales the image's alpha by Transparency (0 to 1).
  void DrawTransparentImage(const TPDFImageCorners& Corners, platform::TStream& Stream, double Transparency);
  void DrawAnyImageFast(int32_t Left, int32_t Top, int32_t Width, int32_t Height, platform::TStream& Stream);
  void DrawAnyImageAlign(double Left, double Top, double Width, double Height, double HDPI, double VDPI,
                         const TPDFPicassoImageAlign& Alignment, platform::TStream& Stream);

  // Quality switches around image drawing.
  void SmoothingOff();
  void SmoothingOn();
  void SetFastestMode();

  // Re-encoding; they need the drawing layer started by UseGDIPlusModel.
  bool ConvertStream(platform::TStream& InputStream, platform::TStream& OutputStream,
                     const platform::GdipGuid& Encoder);
  // A one-bit TIFF with CCITT Group 4 compression.
  bool ConvertStreamToG4(platform::TStream& InputStream, platform::TStream& OutputStream);
  bool ConvertFile(const std::u16string& InputFile, const std::u16string& OutputFile,
                   const platform::GdipGuid& Encoder);

 private:
  bool Drawing() const { return FModel != TPDFPicassoModel::pmUnknown; }
  void SetPoint(double X, double Y) {
    FX = X;
    FY = Y;
  }

  bool GDIPlus() const { return FModel == TPDFPicassoModel::pmGDIPlus; }
  bool LazyInit() const;
  bool StartGDIPlus();
  bool CreateGraphics();
  void StartMetafileRecording();
  // Completes the EMF+ file, when one is recorded.
  void EndMetafileRecording();
  void ApplyQuality();
  void ShutDownGDIPlus();

  // Null without a canvas; the integer model's functions then do nothing.
  platform::DeviceContext* GDIContext() const;
  // Paints the current path by the model in use.
  void Paint(bool Fill, bool Stroke);
  void GDIPaint(bool Fill, bool Stroke);
  void GDIPlusPaint(bool Fill, bool Stroke);
  void CompleteTwoPointPath();
  void RecordStep(TPathStep::TKind Kind, double X, double Y);
  // Rebuilds the path with its straight edges on the pixel grid for a
  // stroke (Stroke) or a fill; the stroke width to draw with.
  double AlignPathToPixels(bool Stroke);
  void ApplyPendingClip(bool Clip);
  // Adds the path to the text object's clip.
  void JoinTextClip();
  platform::GdiPlusPen* CreatePen(double Width) const;
  platform::GdiPlusBrush* CreateFillBrush() const;
  platform::GdiPlusBrush* CreatePatternBrush(RADOPattern& Pattern) const;
  platform::GdiPlusBrush* CreateAxialBrush(RADOPattern& Pattern) const;
  void ExtendedAxis(const TPDFDoublePoint& P0, const TPDFDoublePoint& P1, bool ExtendStart, bool ExtendEnd,
                    double& Start, double& End) const;
  platform::GdiPlusBrush* CreateTileBrush(RADOPattern& Pattern) const;
  void DrawImageInto(const TPDFImageCorners& Corners, platform::GdiPlusImage* Image,
                     const platform::GdiPlusImageAttributes* Attributes, float Width, float Height);

  void HTML5Write(const std::string& Statement);
  void HTML5FillStatements();

  double FX = 0.0;
  double FY = 0.0;
  TGDIPlusSettings FSettings;
  uint32_t FFillColor = 0;
  uint32_t FStrokeColor = 0;
  double FLineWidth = 0.0;
  int32_t FLineCapStyle = 0;
  int32_t FLineJoinStyle = 0;
  double FMiterLimit = 0.0;
  TGPDashArray FLineDashArray;
  double FLineDashPhase = 0.0;
  TPDFPicassoModel FModel = TPDFPicassoModel::pmUnknown;
  double FStrokeAlpha = 1.0;
  double FFillAlpha = 1.0;
  TPDFBlendMode FBlendMode = TPDFBlendMode::bmNormal;
  TPDFFillMode FFillMode = TPDFFillMode::pfUnknown;
  bool FIsClippingPath = false;
  bool FNeedClipRegion = true;
  // The pending clip is a show's glyphs, and the glyphs the text object's
  // shows gave as a clip so far (null when none did).
  bool FTextClipping = false;
  platform::GdiPlusPath* FTextClip = nullptr;
  RADOPattern* FFillPattern = nullptr;
  RADOPattern* FStrokePattern = nullptr;
  double FPageHeight = 0.0;
  TPDFXForm FCurrentXForm{1, 0, 0, 1, 0, 0};
  platform::TCanvas* FCanvas = nullptr;
  TPDFMetafileInfo FMetafileInfo;
  TPDFDeviceContextInfo FDeviceContextInfo;
  platform::GdiPlusGraphics* FGraphics = nullptr;
  bool FVectorTarget = false;
  // The cairo model: the numbers of the drawing states saved, 0 for a save
  // the layer refused.
  bool FKeepsStates = false;
  std::vector<uint32_t> FSavedStates;
  uintptr_t FToken = 0;
  platform::GdiPlusPath* FPath = nullptr;
  // The brush of the last mask painted, kept while the fill it was made for stays.
  platform::GdiPlusBrush* FMaskBrush = nullptr;
  uint32_t FMaskBrushARGB = 0;
  RADOPattern* FMaskBrushPattern = nullptr;
  TPDFXForm FMaskBrushXForm;
  // The path being built while it has only straight segments and few steps.
  std::vector<TPathStep> FStraightSteps;
  bool FStraightPath = false;
  platform::GdipFillMode FPathFillMode = platform::GdipFillMode::Alternate;
  // The regions handed out and not yet freed, oldest first.
  std::vector<platform::GdiPlusRegion*> FClipRegions;
  platform::GdiPlusRegion* FLastClipRegion = nullptr;
  platform::GdipGuid FBMPEncoderGUID;
  platform::GdipGuid FPNGEncoderGUID;
  platform::TStream* FHTML5Target = nullptr;
  platform::GdiplusStartupOutput FGDIPlusStartupOutput;
  uintptr_t FGDIPlusThreadToken = 0;
};

// The number text of the script: at most three decimals.
std::string HTML5Number(double Value);

}  // namespace pdf
