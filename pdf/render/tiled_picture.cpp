#include "pdf/render/tiled_picture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pdf {

namespace {

// One step of the lattice and the part of the cell that each tile shows
// (the step, or the box where that is smaller), in pattern space.
struct TLattice {
  double Left = 0, Bottom = 0;
  double StepX = 0, StepY = 0;
  double Width = 0, Height = 0;
};

bool ReadLattice(const RADOPattern& Pattern, TLattice& Out) {
  Out.Left = Pattern.GetBBox(0);
  Out.Bottom = Pattern.GetBBox(1);
  Out.StepX = std::abs(Pattern.GetStep(0));
  Out.StepY = std::abs(Pattern.GetStep(1));
  Out.Width = std::min(Out.StepX, Pattern.GetBBox(2) - Out.Left);
  Out.Height = std::min(Out.StepY, Pattern.GetBBox(3) - Out.Bottom);
  const double all[] = {Out.Left, Out.Bottom, Out.StepX, Out.StepY, Out.Width, Out.Height};
  return std::all_of(std::begin(all), std::end(all), [](double V) { return std::isfinite(V); }) && Out.StepX > 0 &&
         Out.StepY > 0 && Out.Width > 0 && Out.Height > 0;
}

// Pixels per point of the picture: the density of the image on the page
// within the bounds, lowered so that the picture keeps within MaxPixels.
void PictureSize(const TPDFCellImage& Image, const TPDFXForm& ImageToPage, double Width, double Height,
                 int64_t MaxPixels, int32_t& PixelWidth, int32_t& PixelHeight) {
  const double across = std::hypot(ImageToPage.eM11, ImageToPage.eM12);
  const double up = std::hypot(ImageToPage.eM21, ImageToPage.eM22);
  double density = std::max(Image.Pixels.Width() / across, Image.Pixels.Height() / up);
  if (!std::isfinite(density)) density = kMaxTiledPixelsPerPoint;
  density = std::clamp(density, kMinTiledPixelsPerPoint, kMaxTiledPixelsPerPoint);
  density = std::min(density, std::sqrt(double(MaxPixels) / (Width * Height)));
  PixelWidth = static_cast<int32_t>(
      std::clamp(std::nearbyint(Width * density), 1.0, std::min(double(MaxPixels), 32767.0)));
  PixelHeight = static_cast<int32_t>(std::clamp(std::nearbyint(Height * density), 1.0, 32767.0));
  // Rounding up may pass the bound by a few rows.
  PixelHeight = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(PixelHeight, MaxPixels / PixelWidth)));
}

// The image's pixel (32 bits, B G R A) at point Cell of pattern space, or
// transparent white where the image does not reach.
void SampleCell(const platform::Bitmap& Pixels, const TPDFXForm& CellToImage, const TPDFDoublePoint& Cell,
                uint8_t* Out) {
  const TPDFDoublePoint s = TransformPoint(CellToImage, Cell);
  if (!(s.X >= 0 && s.X < 1 && s.Y >= 0 && s.Y < 1)) {
    Out[0] = Out[1] = Out[2] = 255;
    Out[3] = 0;
    return;
  }
  const int32_t x = std::min(static_cast<int32_t>(s.X * Pixels.Width()), Pixels.Width() - 1);
  // Rows run from the top, the image's unit square from its bottom.
  const int32_t y = std::min(static_cast<int32_t>((1 - s.Y) * Pixels.Height()), Pixels.Height() - 1);
  const platform::TColor c = Pixels.Pixel(x, y);
  Out[0] = platform::GetBValue(c);
  Out[1] = platform::GetGValue(c);
  Out[2] = platform::GetRValue(c);
  Out[3] = Pixels.Alpha(x, y);
}

// The offset of Value into the lattice's period starting at Origin.
double InPeriod(double Value, double Origin, double Step) {
  const double steps = (Value - Origin) / Step;
  return (steps - std::floor(steps)) * Step;
}

// The picture without alpha when none of its pixels lets the page show through.
void DropOpaqueAlpha(platform::Bitmap& Picture) {
  for (int32_t y = 0; y < Picture.Height(); ++y) {
    const uint8_t* row = Picture.ScanLine(y);
    for (int32_t x = 0; x < Picture.Width(); ++x) {
      if (row[4 * x + 3] != 255) return;
    }
  }
  platform::Bitmap opaque;
  std::string error;
  if (!opaque.SetSize(Picture.Width(), Picture.Height(), platform::TPixelFormat::pf24bit, error)) return;
  for (int32_t y = 0; y < Picture.Height(); ++y) {
    const uint8_t* from = Picture.ScanLine(y);
    uint8_t* to = opaque.ScanLine(y);
    for (int32_t x = 0; x < Picture.Width(); ++x) std::copy_n(from + 4 * x, 3, to + 3 * x);
  }
  Picture = std::move(opaque);
}

}  // namespace

bool TiledPicture(const RADOPattern& Pattern, const TPDFPageArea& Area, int64_t& Budget, TPDFImageListItem& Item) {
  const TPDFCellImage& image = Pattern.CellImage();
  const double width = Area.Right - Area.Left, height = Area.Top - Area.Bottom;
  TLattice lattice;
  if (image.Pixels.Empty() || Budget < 1 || !(width > 0) || !(height > 0) || !std::isfinite(width * height) ||
      !ReadLattice(Pattern, lattice)) {
    return false;
  }
  const TPDFXForm patternToPage{Pattern.GetMatrix(0), Pattern.GetMatrix(1), Pattern.GetMatrix(2),
                                Pattern.GetMatrix(3), Pattern.GetMatrix(4), Pattern.GetMatrix(5)};
  TPDFXForm pageToPattern, cellToImage, imageToPage;
  if (!InvertXForm(patternToPage, pageToPattern) || !InvertXForm(image.Placement, cellToImage)) return false;
  MultiplyXForm(imageToPage, image.Placement, patternToPage);
  int32_t pixelWidth = 0, pixelHeight = 0;
  PictureSize(image, imageToPage, width, height, std::min(Budget, kMaxTiledPixels), pixelWidth, pixelHeight);
  platform::Bitmap picture;
  std::string error;
  if (!picture.SetSize(pixelWidth, pixelHeight, platform::TPixelFormat::pf32bit, error)) return false;
  // Each pixel shows the point of the page at its centre.
  for (int32_t y = 0; y < pixelHeight; ++y) {
    uint8_t* row = picture.ScanLine(y);
    const double pageY = Area.Top - (y + 0.5) * height / pixelHeight;
    for (int32_t x = 0; x < pixelWidth; ++x) {
      const TPDFDoublePoint p = TransformPoint(pageToPattern, {Area.Left + (x + 0.5) * width / pixelWidth, pageY});
      const double u = InPeriod(p.X, lattice.Left, lattice.StepX), v = InPeriod(p.Y, lattice.Bottom, lattice.StepY);
      if (u < lattice.Width && v < lattice.Height) {
        SampleCell(image.Pixels, cellToImage, {lattice.Left + u, lattice.Bottom + v}, row + 4 * x);
      } else {
        row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
        row[4 * x + 3] = 0;
      }
    }
  }
  Budget -= int64_t{pixelWidth} * pixelHeight;
  DropOpaqueAlpha(picture);
  Item.BitsPerPixel = 24;
  Item.ColorSpaceType = 2;
  SetMadePicture(Item, std::move(picture), ImageCorners({width, 0, 0, height, Area.Left, Area.Bottom}));
  return true;
}

}  // namespace pdf
