#include "pdf/render/image_list_sink.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

#include "pdf/core/nesting.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/graphics/pattern.h"
#include "pdf/images/image_decoder.h"
#include "pdf/render/tiled_picture.h"

namespace pdf {

namespace {

// The common part of two rectangles; false when they do not overlap.
bool Intersect(const TPDFPageArea& A, const TPDFPageArea& B, TPDFPageArea& Out) {
  Out = {std::max(A.Left, B.Left), std::max(A.Bottom, B.Bottom), std::min(A.Right, B.Right), std::min(A.Top, B.Top)};
  return Out.Left < Out.Right && Out.Bottom < Out.Top;
}

}  // namespace

TPDFSinkNeeds TPDFImageListSink::Needs() const {
  TPDFSinkNeeds needs;
  needs.ImageXObjects = true;
  needs.NativeImages = true;
  needs.CellImages = true;
  return needs;
}

void TPDFImageListSink::BeginPath() {
  FPath.Clear();
  FClipPending = false;
}

void TPDFImageListSink::EndPath() {
  ApplyPendingClip();
  FPath.Clear();
}

void TPDFImageListSink::ApplyPendingClip() {
  if (!FClipPending) return;
  FClipPending = false;
  TClip clip;
  TPDFPageArea path;
  clip.Rectangle = FPath.Box(path) && (FClip == nullptr || FClip->Rectangle);
  // A clip that shows nothing is an empty rectangle: nothing filled under it is listed.
  if (clip.Rectangle && FClip != nullptr && !Intersect(FClip->Box, path, clip.Box)) clip.Box = {};
  if (clip.Rectangle && FClip == nullptr) clip.Box = path;
  if (!clip.Rectangle || FClips.size() >= kMaxListedClips) {
    FClip = &FOtherShape;
    return;
  }
  FClips.push_back(clip);
  FClip = &FClips.back();
}

bool TPDFImageListSink::FilledArea(TPDFPageArea& Out) const {
  TPDFPageArea path;
  if (!FPath.Box(path)) return false;
  if (FClip != nullptr && (!FClip->Rectangle || !Intersect(FClip->Box, path, path))) return false;
  return Intersect(path, {FLeft, FBottom, FRight, FTop}, Out);
}

void TPDFImageListSink::PaintPath(const TPDFGraphicsState& State, const TPDFXForm& /*CTM*/, TPDFPathPaint Paint) {
  // The clip set with this path applies to what comes after it, not to this fill.
  const RADOPattern* pattern = State.FillPattern;
  TPDFPageArea area;
  if (FList != nullptr && Paint.Fill && pattern != nullptr && pattern->PatternType() == RADOPatternType::ptColorTile &&
      FilledArea(area)) {
    TPDFImageListItem item;
    if (TiledPicture(*pattern, area, FTiledPixelsLeft, item)) FList->AddImage(std::move(item));
  }
  if (FList != nullptr && Paint.Fill) ListPlainFill(State);
  EndPath();
}

void TPDFImageListSink::ListPlainFill(const TPDFGraphicsState& State) {
  const bool plain = State.FillPattern == nullptr && !State.FillColorSpace.starts_with("Pattern");
  const bool opaque = State.FillAlpha >= 1.0 && State.BlendMode == TPDFBlendMode::bmNormal;
  TPDFPageArea area;
  if (!plain || !opaque || FGlyphDepth > 0 || FList->FillCount() >= kMaxListedFills || !FilledArea(area)) return;
  TPDFListedFill fill;
  fill.Corners = {TPDFDoublePoint{area.Left, area.Top}, TPDFDoublePoint{area.Right, area.Top},
                  TPDFDoublePoint{area.Left, area.Bottom}, TPDFDoublePoint{area.Right, area.Bottom}};
  fill.Color = State.FillColor;
  FList->AddFill(fill);
}

void TPDFImageListSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  // Only Type 3 glyphs, whose procedures may show images, matter to the list.
  if (!Run.Type3 || !Run.Visible || !Run.Drawable) return;
  std::string scratch;
  for (const TPDFLaidGlyph& glyph : Run.Glyphs) {
    if (!glyph.IsGlyph) continue;
    const TNesting inGlyph(FGlyphDepth);
    Run.RunGlyphProcedure(glyph.X, glyph.Y, GlyphName(Run.GlyphNames, glyph, scratch));
  }
}

void TPDFImageListSink::ImageShownSize(const TPDFXForm& Matrix, double& Width, double& Height) const {
  // A listed picture is written no finer than this many pixels an inch of
  // the page it covers, finer than what prints it: a picture declared far
  // larger than that costs memory for nothing anyone sees.
  constexpr double kPixelsPerInch = 600;
  Width = std::max(1.0, std::hypot(Matrix.eM11, Matrix.eM12) * kPixelsPerInch / 72);
  Height = std::max(1.0, std::hypot(Matrix.eM21, Matrix.eM22) * kPixelsPerInch / 72);
}

std::shared_ptr<const std::string> TPDFImageListSink::SharedData(std::shared_ptr<const std::string> Data) {
  if (Data == nullptr || Data->empty()) return nullptr;
  if (Data == FLastData) return FLastShared;
  FLastData = Data;
  const size_t hash = std::hash<std::string_view>{}(*Data);
  const auto [first, last] = FListedData.equal_range(hash);
  for (auto listed = first; listed != last; ++listed)
    if (*listed->second == *Data) return FLastShared = listed->second;
  FListedData.emplace(hash, Data);
  return FLastShared = std::move(Data);
}

void TPDFImageListSink::DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) {
  // Images that did not decode have no data to hand out.
  if (FList == nullptr || !Decoder.ValidImage()) return;
  TPDFImageListItem item;
  const std::string& space = Decoder.ColorSpace();
  const int32_t bits = Decoder.BitsPerComponent();
  item.ColorSpaceType = space == "DeviceGray" ? 1 : space == "DeviceRGB" ? 2 : space == "DeviceCMYK" ? 3 : -1;
  item.BitsPerPixel = space == "DeviceGray"   ? bits
                      : space == "DeviceRGB"  ? 3 * bits
                      : space == "DeviceCMYK" ? 4 * bits
                                              : -1;
  double shownWidth = 0, shownHeight = 0;
  ImageShownSize(Matrix, shownWidth, shownHeight);
  if (!PlacePictureAsShown(Decoder, Matrix, Fill, {FLeft, FBottom, FRight, FTop}, FTurn, item, shownWidth,
                           shownHeight)) {
    item.ImageType = Decoder.NativeType() == TPDFImageListItemType::nitTIFF   ? TPDFImageListItemType::nitTIFF
                     : Decoder.NativeType() == TPDFImageListItemType::nitJPEG ? TPDFImageListItemType::nitJPEG
                                                                              : TPDFImageListItemType::nitBMP;
    item.ImageData = SharedData(Decoder.SharedNativeImageData());
    // A bitmap decoded smaller for the size it is written at has its own sides.
    const bool reduced = Decoder.ReductionX() > 1 || Decoder.ReductionY() > 1;
    const platform::Bitmap* bitmap = Decoder.Bitmap();
    item.PixelWidth = reduced && bitmap != nullptr ? bitmap->Width() : Decoder.Width();
    item.PixelHeight = reduced && bitmap != nullptr ? bitmap->Height() : Decoder.Height();
    item.Corners = ImageCorners(Matrix);
  }
  if (item.ImageData == nullptr && item.Picture == nullptr)
    AddWarning(Decoder.Source(), TPDFWarningKind::wkPictureLeftOut,
               "image of " + std::to_string(Decoder.Width()) + " x " + std::to_string(Decoder.Height()) +
                   " left out of the picture list: its data could not be made");
  FList->AddImage(std::move(item));
}

}  // namespace pdf
