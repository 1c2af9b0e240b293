/*
 * Sends path building, colours and graphics state to one of three back ends: the GDI calls of a
 * canvas, a GDI+ graphics object, or HTML5 canvas script. A target is set up first, then a model
 * is chosen; choosing GDI+ starts the library and creates the graphics object, and falls back to
 * GDI if either step fails. The path methods then switch on the model and share the current point,
 * from which the next segment starts. For GDI+ they also keep a list of straight steps beside the
 * real path, given up once a curve or too many steps arrive. The destructor releases GDI+ objects
 * before shutting the library down.
 */
#include "pdf/graphics/picasso.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "pdf/graphics/picasso_internal.h"
#include "platform/runtime/checked_number.h"

namespace pdf {

using namespace platform;

namespace {

// Alpha 0..1 as a byte, halves to even; a value that is not a number is opaque.
uint32_t AlphaByte(double Alpha) {
  // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it is caught
  // first.
  if (std::isnan(Alpha)) return 255;
  // 0.5 gives 127.5, which rounds to the even 128; 2.0 is clamped to 1.0 and gives 255.
  return static_cast<uint32_t>(std::nearbyint(std::clamp(Alpha, 0.0, 1.0) * 255.0));
}

// Color holds red in its low byte, while the result wants red in bits 16 to 23, so the channels
// are swapped: 0x0000FF at alpha 1 becomes 0xFFFF0000.
uint32_t ARGB(uint32_t Color, double Alpha) {
  return AlphaByte(Alpha) << 24 | static_cast<uint32_t>(GetRValue(Color)) << 16 |
         static_cast<uint32_t>(GetGValue(Color)) << 8 | GetBValue(Color);
}

}  // namespace

int32_t GDICoord(double Value) { return platform::RoundClamped(Value, -kMaxDeviceCoordinate, kMaxDeviceCoordinate); }

// Any mode other than pfWinding, pfUnknown included, becomes Alternate.
GdipFillMode LayerFillMode(TPDFFillMode Mode) {
  return Mode == TPDFFillMode::pfWinding ? GdipFillMode::Winding : GdipFillMode::Alternate;
}

// The path methods drop a whole step when one coordinate is NaN or infinite, leaving the path and
// the current point as they were.
bool AllFinite(std::initializer_list<double> Values) {
  return std::all_of(Values.begin(), Values.end(), [](double V) { return std::isfinite(V); });
}

// Clamping comes before the narrowing to float. NaN would pass through the clamp, so callers check
// with AllFinite first.
float DeviceCoord(double Value) {
  return static_cast<float>(std::clamp(Value, -kMaxDeviceCoordinate, kMaxDeviceCoordinate));
}

TPDFPicasso::TPDFPicasso() = default;

TPDFPicasso::~TPDFPicasso() {
  if (!GDIPlus()) return;
  if (FPath != nullptr) GdipDeletePath(FPath);
  if (FTextClip != nullptr) GdipDeletePath(FTextClip);
  if (FMaskBrush != nullptr) GdipDeleteBrush(FMaskBrush);
  for (GdiPlusRegion* region : FClipRegions) GdipDeleteRegion(region);
  // The graphics object draws into the metafile, so it goes before the metafile image is disposed
  // of; the library shutdown has to come last because no GDI+ call is valid after it.
  GdipDeleteGraphics(FGraphics);
  EndMetafileRecording();
  ShutDownGDIPlus();
}

// Only stores the request. CreateGraphics acts on it, so this must precede UseGDIPlusModel.
void TPDFPicasso::SetupMetafile(int32_t Width, int32_t Height, TStream* Target) {
  FMetafileInfo = {true, Width, Height, Target, nullptr, nullptr};
}

// A failure shows when the graphics object is made on the metafile.
void TPDFPicasso::StartMetafileRecording() {
  const GdipRectF frame{0, 0, static_cast<float>(FMetafileInfo.Width), static_cast<float>(FMetafileInfo.Height)};
  if (GdipRecordMetafileStream(FMetafileInfo.Adapter, FMetafileInfo.MetafileDC, GdipEmfType::EmfPlusOnly, &frame,
                               GdipMetafileFrameUnit::Pixel, nullptr, &FMetafileInfo.MetafileHandle) != GdipStatus::Ok)
    FMetafileInfo.MetafileHandle = nullptr;
}

// Clearing both handles makes a repeated call harmless, and a recording that failed halfway
// releases just what it had obtained.
void TPDFPicasso::EndMetafileRecording() {
  if (FMetafileInfo.MetafileHandle != nullptr) GdipDisposeImage(FMetafileInfo.MetafileHandle);
  if (FMetafileInfo.MetafileDC != nullptr) DeleteDC(FMetafileInfo.MetafileDC);
  FMetafileInfo.MetafileHandle = nullptr;
  FMetafileInfo.MetafileDC = nullptr;
}

void TPDFPicasso::SetupDeviceContext(int32_t Width, int32_t Height, DeviceContext* TargetDC) {
  FDeviceContextInfo = {true, Width, Height, TargetDC};
}

void TPDFPicasso::UseGDIModel(TCanvas* Canvas) {
  FCanvas = Canvas;
  FModel = TPDFPicassoModel::pmGDI;
}

void TPDFPicasso::UseGDIPlusModel(TCanvas* Canvas, const TGDIPlusSettings& Settings) {
  FSettings = Settings;
  FCanvas = Canvas;
  FModel = TPDFPicassoModel::pmGDIPlus;
  FToken = 0;
  FGraphics = nullptr;
  // The order matters: CreateGraphics calls into the library that StartGDIPlus loads and starts.
  if (StartGDIPlus() && CreateGraphics()) {
    ApplyQuality();
    GdipSetPageUnit(FGraphics, GdipUnit::Pixel);
    return;
  }
  // Undoes whatever part succeeded, the metafile while the library is still running, and leaves
  // the object in the plain GDI model.
  EndMetafileRecording();
  ShutDownGDIPlus();
  FGraphics = nullptr;
  FToken = 0;
  FModel = TPDFPicassoModel::pmGDI;
}

void TPDFPicasso::UseCairoModel(TCanvas* Canvas, const TGDIPlusSettings& Settings) {
  TGDIPlusSettings settings = Settings;
  settings.UseGDIPlus = true;
  UseGDIPlusModel(Canvas, settings);
  // Set only if GDI+ really came up; after the fallback to GDI, SaveState and RestoreState do
  // nothing.
  FKeepsStates = GDIPlus();
}

void TPDFPicasso::SaveState() {
  if (!FKeepsStates) return;
  uint32_t state = 0;
  // A failed save is still pushed, as 0, so that each later RestoreState pops the entry of its own
  // SaveState.
  if (GdipSaveGraphics(FGraphics, &state) != GdipStatus::Ok) state = 0;
  FSavedStates.push_back(state);
}

void TPDFPicasso::RestoreState() {
  if (!FKeepsStates || FSavedStates.empty()) return;
  const uint32_t state = FSavedStates.back();
  FSavedStates.pop_back();
  // A 0 marks a save that failed: its entry is consumed but the graphics state stays untouched.
  if (state != 0) GdipRestoreGraphics(FGraphics, state);
}

bool TPDFPicasso::StartGDIPlus() {
  if (GDIPlusStatus() == 0) {
    LoadGDIPlus(FSettings.FileName.empty() ? u"gdiplus.dll" : FSettings.FileName.c_str());
  }
  if (GDIPlusStatus() != 3) return false;
  // In the LazyInit case nothing is started here and FToken stays 0, so ShutDownGDIPlus leaves the
  // library running.
  if (!LazyInit()) {
    // The third field suppresses the GDI+ background thread; in return the caller must run the
    // notification hook itself, and the unhook before shutdown.
    const GdiplusStartupInput input{1, nullptr, true, false};
    if (GdiplusStartup(&FToken, &input, &FGDIPlusStartupOutput) != GdipStatus::Ok) {
      FToken = 0;
      return false;
    }
    if (FGDIPlusStartupOutput.NotificationHook != nullptr &&
        FGDIPlusStartupOutput.NotificationHook(&FGDIPlusThreadToken) != GdipStatus::Ok) {
      return false;
    }
  }
  // A missing encoder is not a startup failure; its identifier is just zeroed.
  if (!GetGDIPlusEncoderClsid(u"image/bmp", FBMPEncoderGUID)) FBMPEncoderGUID = {};
  if (!GetGDIPlusEncoderClsid(u"image/png", FPNGEncoderGUID)) FPNGEncoderGUID = {};
  return true;
}

bool TPDFPicasso::CreateGraphics() {
  // A metafile wins over an explicit device context, which wins over the canvas.
  if (FMetafileInfo.UseMetafile) {
    FMetafileInfo.MetafileDC = CreateCompatibleDC(nullptr);
    StartMetafileRecording();
    if (GdipGetImageGraphicsContext(FMetafileInfo.MetafileHandle, &FGraphics) == GdipStatus::Ok) return true;
    FGraphics = nullptr;
    return false;
  }
  DeviceContext* dc = nullptr;
  if (FDeviceContextInfo.UseDeviceContext) {
    dc = FDeviceContextInfo.TargetDC;
  } else if (FCanvas != nullptr) {
    dc = FCanvas->Handle();
  }
  FVectorTarget = IsVectorContext(dc);
  if (GdipCreateFromHDC(dc, &FGraphics) == GdipStatus::Ok) return true;
  FGraphics = nullptr;
  return false;
}

void TPDFPicasso::ApplyQuality() {
  if (FSettings.Smoothing) {
    GdipSetSmoothingMode(FGraphics, GdipSmoothingMode::AntiAlias);
    GdipSetInterpolationMode(FGraphics, GdipInterpolationMode::Bicubic);
  } else {
    GdipSetSmoothingMode(FGraphics, GdipSmoothingMode::None);
    GdipSetInterpolationMode(FGraphics, GdipInterpolationMode::NearestNeighbor);
  }
  GdipSetPixelOffsetMode(FGraphics, GdipPixelOffsetMode::Half);
}

void TPDFPicasso::ShutDownGDIPlus() {
  // A zero token means this object has no startup to undo, so a second call returns here.
  if (FToken == 0 || LazyInit()) return;
  if (FGDIPlusStartupOutput.NotificationUnhook != nullptr)
    FGDIPlusStartupOutput.NotificationUnhook(FGDIPlusThreadToken);
  GdiplusShutdown(FToken);
  FToken = 0;
}

bool TPDFPicasso::LazyInit() const { return FSettings.FileName == u"LazyInit"; }

DeviceContext* TPDFPicasso::GDIContext() const { return FCanvas != nullptr ? FCanvas->Handle() : nullptr; }

void TPDFPicasso::Flush() {
  if (FCanvas != nullptr) FCanvas->Flush();
}

void TPDFPicasso::BeginPath() {
  switch (FModel) {
    case TPDFPicassoModel::pmGDI: platform::BeginPath(GDIContext()); break;
    case TPDFPicassoModel::pmGDIPlus:
      if (FPath != nullptr) GdipDeletePath(FPath);
      FPath = nullptr;
      // Taken from the fill mode in force now; SetFillMode can still change it while the path is
      // open.
      FPathFillMode = LayerFillMode(FFillMode);
      if (GdipCreatePath(FPathFillMode, &FPath) != GdipStatus::Ok) FPath = nullptr;
      // Each path starts a new record, straight until a curve or the step limit says otherwise.
      FStraightSteps.clear();
      FStraightPath = true;
      break;
    case TPDFPicassoModel::pmHTML5: HTML5Write("ctx.beginPath();"); break;
    case TPDFPicassoModel::pmUnknown: break;
  }
}

void TPDFPicasso::MoveTo(double NewX, double NewY) {
  if (!AllFinite({NewX, NewY})) return;
  SetPoint(NewX, NewY);
  switch (FModel) {
    case TPDFPicassoModel::pmGDI: MoveToEx(GDIContext(), GDICoord(NewX), GDICoord(NewY), nullptr); break;
    case TPDFPicassoModel::pmGDIPlus:
      // Starting a figure passes no coordinates; the point reaches GDI+ as the start of the next
      // segment, through FX and FY.
      if (FPath != nullptr) GdipStartPathFigure(FPath);
      RecordStep(TPathStep::TKind::Move, NewX, NewY);
      break;
    case TPDFPicassoModel::pmHTML5:
      HTML5Write("ctx.moveTo(" + HTML5Number(NewX) + "," + HTML5Number(NewY) + ");");
      break;
    case TPDFPicassoModel::pmUnknown: break;
  }
}

void TPDFPicasso::AddLineToPath(double EndX, double EndY) {
  if (!AllFinite({EndX, EndY})) return;
  switch (FModel) {
    case TPDFPicassoModel::pmGDI: LineTo(GDIContext(), GDICoord(EndX), GDICoord(EndY)); break;
    case TPDFPicassoModel::pmGDIPlus:
      if (FPath != nullptr) {
        // FX and FY are still the segment's start here, which is why SetPoint comes last. After
        // MoveTo(10, 20), a line to (30, 20) adds (10, 20) to (30, 20).
        GdipAddPathLine(FPath, DeviceCoord(FX), DeviceCoord(FY), DeviceCoord(EndX), DeviceCoord(EndY));
      }
      RecordStep(TPathStep::TKind::Line, EndX, EndY);
      break;
    case TPDFPicassoModel::pmHTML5:
      HTML5Write("ctx.lineTo(" + HTML5Number(EndX) + "," + HTML5Number(EndY) + ");");
      break;
    case TPDFPicassoModel::pmUnknown: break;
  }
  SetPoint(EndX, EndY);
}

void TPDFPicasso::AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) {
  if (!AllFinite({CtAX, CtAY, CtBX, CtBY, EndX, EndY})) return;
  switch (FModel) {
    case TPDFPicassoModel::pmGDI: {
      const TPoint points[3] = {
          {GDICoord(CtAX), GDICoord(CtAY)}, {GDICoord(CtBX), GDICoord(CtBY)}, {GDICoord(EndX), GDICoord(EndY)}};
      // Three points suffice because GDI starts the curve at the context's own current position.
      PolyBezierTo(GDIContext(), points, 3);
      break;
    }
    case TPDFPicassoModel::pmGDIPlus:
      if (FPath != nullptr) {
        GdipAddPathBezier(FPath, DeviceCoord(FX), DeviceCoord(FY), DeviceCoord(CtAX), DeviceCoord(CtAY),
                          DeviceCoord(CtBX), DeviceCoord(CtBY), DeviceCoord(EndX), DeviceCoord(EndY));
      }
      // From here RecordStep ignores further steps until the next BeginPath.
      FStraightPath = false;
      break;
    case TPDFPicassoModel::pmHTML5:
      HTML5Write("ctx.bezierCurveTo(" + HTML5Number(CtAX) + "," + HTML5Number(CtAY) + "," + HTML5Number(CtBX) + "," +
                 HTML5Number(CtBY) + "," + HTML5Number(EndX) + "," + HTML5Number(EndY) + ");");
      break;
    case TPDFPicassoModel::pmUnknown: break;
  }
  SetPoint(EndX, EndY);
}

// Only HTML5 has a quadratic call. Elsewhere, from (0, 0) with Q (30, 60) and end (60, 0), the
// cubic controls become (20, 40) and (40, 40).
void TPDFPicasso::AddQBezierToPath(double QX, double QY, double EndX, double EndY) {
  if (!AllFinite({QX, QY, EndX, EndY})) return;
  if (FModel == TPDFPicassoModel::pmHTML5) {
    HTML5Write("ctx.quadraticCurveTo(" + HTML5Number(QX) + "," + HTML5Number(QY) + "," + HTML5Number(EndX) + "," +
               HTML5Number(EndY) + ");");
    SetPoint(EndX, EndY);
    return;
  }
  // The same curve as a cubic: controls two thirds of the way to Q.
  AddBezierToPath(FX + (QX - FX) * 2.0 / 3.0, FY + (QY - FY) * 2.0 / 3.0, QX + (EndX - QX) / 3.0,
                  QY + (EndY - QY) / 3.0, EndX, EndY);
}

void TPDFPicasso::ClosePath() {
  switch (FModel) {
    case TPDFPicassoModel::pmGDI: CloseFigure(GDIContext()); break;
    case TPDFPicassoModel::pmGDIPlus:
      if (FPath != nullptr) GdipClosePathFigure(FPath);
      RecordStep(TPathStep::TKind::Close, FX, FY);
      break;
    case TPDFPicassoModel::pmHTML5: HTML5Write("ctx.closePath();"); break;
    case TPDFPicassoModel::pmUnknown: break;
  }
}

void TPDFPicasso::RecordStep(TPathStep::TKind Kind, double X, double Y) {
  if (!FStraightPath) return;
  // A line without a move starts where the current point is.
  if (FStraightSteps.empty() && Kind != TPathStep::TKind::Move)
    FStraightSteps.push_back({TPathStep::TKind::Move, FX, FY});
  // With the current point at (10, 20), a first line to (30, 20) is stored as two steps: a move to
  // (10, 20), then the line.
  FStraightSteps.push_back({Kind, X, Y});
  // Past the limit the list no longer covers the whole path, so the flag is dropped; the GDI+ path
  // itself goes on growing.
  if (FStraightSteps.size() > kMaxSnappedSteps) FStraightPath = false;
}

// A plain colour replaces any pattern set before it.
void TPDFPicasso::SetFillColor(uint32_t Color) {
  FFillColor = Color;
  FFillPattern = nullptr;
}

void TPDFPicasso::SetFillColor(uint8_t Red, uint8_t Green, uint8_t Blue) { SetFillColor(RGB(Red, Green, Blue)); }

void TPDFPicasso::SetStrokeColor(uint32_t Color) {
  FStrokeColor = Color;
  FStrokePattern = nullptr;
}

void TPDFPicasso::SetStrokeColor(uint8_t Red, uint8_t Green, uint8_t Blue) { SetStrokeColor(RGB(Red, Green, Blue)); }

void TPDFPicasso::SetLineDash(const TGPDashArray& DashArray, double Phase) {
  FLineDashArray = DashArray;
  FLineDashPhase = Phase;
}

void TPDFPicasso::SetFillMode(TPDFFillMode NewMode) {
  FFillMode = NewMode;
  // pfUnknown is remembered but leaves an open path's mode alone; a path begun afterwards gets
  // Alternate.
  if (!GDIPlus() || FPath == nullptr || NewMode == TPDFFillMode::pfUnknown) return;
  FPathFillMode = LayerFillMode(NewMode);
  GdipSetPathFillMode(FPath, FPathFillMode);
}

// Colour and alpha are joined at each call, so they may be set in either order.
uint32_t TPDFPicasso::FillARGB() const { return ARGB(FFillColor, FFillAlpha); }

uint32_t TPDFPicasso::StrokeARGB() const { return ARGB(FStrokeColor, FStrokeAlpha); }

}  // namespace pdf
