// Images on the raster canvas and the re-encoding of image files.
#include <algorithm>
#include <cmath>
#include <memory>

#include "pdf/graphics/picasso.h"
#include "pdf/graphics/picasso_internal.h"

namespace pdf {

using namespace platform;

namespace {

// Draws bitmaps and encoded images on the canvas and re-encodes image files. A drawing method
// first checks the model and usually the target shape, then obtains an image handle, and hands it
// to the drawing layer with device coordinates. Most parallelograms pass through DrawImageInto,
// which switches smoothing off and on again around the drawing. Handles are held by owning
// pointers, so every early return frees them. Apart from DrawImage, which also serves the GDI
// model, the drawing methods do nothing outside the drawing layer's model. The conversions only
// load and save, without touching the canvas.
struct ImageDeleter {
  void operator()(GdiPlusImage* Image) const { GdipDisposeImage(Image); }
};
using ImagePtr = std::unique_ptr<GdiPlusImage, ImageDeleter>;

struct AttributesDeleter {
  void operator()(GdiPlusImageAttributes* Attributes) const { GdipDisposeImageAttributes(Attributes); }
};
using AttributesPtr = std::unique_ptr<GdiPlusImageAttributes, AttributesDeleter>;

ImagePtr LoadImage(TStream& Stream, bool UseICM = false) {
  GdiPlusImage* image = nullptr;
  const GdipStatus status = UseICM ? GdipLoadImageFromStreamICM(&Stream, &image)
                                   : GdipLoadImageFromStream(&Stream, &image);
  // A failed load gives an empty pointer, so callers need only test the result; the deleter does
  // not run for null.
  return ImagePtr(status == GdipStatus::Ok ? image : nullptr);
}

ImagePtr ImageOfBitmap(const Bitmap& BM) {
  GdiPlusImage* image = nullptr;
  if (BM.Empty() || GdipCreateBitmapFromHBITMAP(&BM, &image) != GdipStatus::Ok) return nullptr;
  return ImagePtr(image);
}

// A parallelogram that covers an area and whose corners are numbers; any
// other would hand the layer a singular image matrix.
bool Drawable(const TPDFImageCorners& C) {
  if (!AllFinite({C.ULX, C.ULY, C.URX, C.URY, C.LLX, C.LLY})) return false;
  // Twice the signed area of the triangle between the corners. Corners (0,0), (10,0), (0,5) give
  // 10 * 5 - 0 * 0 = 50; with the third at (20,0) all lie on one line and it is 0. A negative
  // result is a mirrored image and is accepted.
  const double cross = (C.URX - C.ULX) * (C.LLY - C.ULY) - (C.URY - C.ULY) * (C.LLX - C.ULX);
  // Finite corners can still overflow in the products, so the result is tested as well.
  return std::isfinite(cross) && cross != 0;
}

bool DrawableRect(double Left, double Top, double Width, double Height) {
  // Negative sizes pass; only zero and values that are not finite are refused.
  return AllFinite({Left, Top, Width, Height}) && Width != 0 && Height != 0;
}

// Space is negative when the image is wider than the box: centring with -4 gives -2, so the image
// overhangs equally on both sides.
double HorizontalOffset(TPDFPicassoHorzAlign Align, double Space) {
  switch (Align) {
    case TPDFPicassoHorzAlign::haCenter: return Space / 2;
    case TPDFPicassoHorzAlign::haRight: return Space;
    default: return 0;
  }
}

double VerticalOffset(TPDFPicassoVertAlign Align, double Space) {
  switch (Align) {
    case TPDFPicassoVertAlign::vaCenter: return Space / 2;
    case TPDFPicassoVertAlign::vaBottom: return Space;
    default: return 0;
  }
}

bool SaveImage(GdiPlusImage* Image, TStream& Output, const GdipGuid& Encoder,
               const GdipEncoderParameters* Parameters = nullptr) {
  // Accepts null so that the result of LoadImage can be passed on untested; an unreadable input
  // then reports false.
  return Image != nullptr && GdipSaveImageToStream(Image, &Output, &Encoder, Parameters) == GdipStatus::Ok;
}

}  // namespace

// Works in inches, since image and device may differ in resolution and the device's two axes may
// too. An image of 600 x 300 pixels at 300 per inch is 2 x 1 inches; a box of 100 x 200 pixels at
// 100 per inch is 1 x 2. With raClockwise the image is turned and fills the box at scale 1: with
// the box at (0,0), the corners are (100,0), (100,200) and (0,0).
TPDFImageCorners LayoutAlignedImage(double PixelWidth, double PixelHeight, double HRes, double VRes, double Left,
                                    double Top, double Width, double Height, double HDPI, double VDPI,
                                    const TPDFPicassoImageAlign& Align) {
  double iw = PixelWidth / HRes, ih = PixelHeight / VRes;
  const double bx = Left / HDPI, by = Top / VDPI, bw = Width / HDPI, bh = Height / VDPI;
  // Turns only when one of image and box is wide and the other high; a square image or a square
  // box is left as it is.
  const bool turned = Align.RotateMatchAspec != TPDFPicassoRotateAspect::raNone &&
                      ((iw > ih && !(bw >= bh)) || (iw < ih && bw > bh));
  // From here on the sizes are those of the turned image, so scaling and alignment need no special
  // case.
  if (turned) std::swap(iw, ih);
  double s = 1;
  // The smaller ratio makes both sides fit and keeps the proportions: 4 x 2 inches in a 2 x 2 box
  // gives min(0.5, 1) = 0.5, hence 2 x 1.
  if (Align.ShrinkLargeImages && (bw < iw || bh < ih)) s = std::min(bw / iw, bh / ih);
  const bool smaller = bw > iw && bh > ih;
  if (Align.ExpandSmallImages && s == 1 && smaller) s = std::min(bw / iw, bh / ih);
  // The small alignments apply only to an image that is smaller both ways and not to be expanded.
  // One that equals the box in either direction takes the normal alignments.
  const bool useSmall = !Align.ExpandSmallImages && smaller;
  const double w = iw * s, h = ih * s;
  const double x0 = bx +
                    HorizontalOffset(useSmall ? Align.SmallHorizontalAlignment : Align.HorizontalAlignment, bw - w);
  const double y0 = by + VerticalOffset(useSmall ? Align.SmallVerticalAlignment : Align.VerticalAlignment, bh - h);
  const double x1 = x0 + w, y1 = y0 + h;
  TPDFImageCorners c{x0, y0, x1, y0, x0, y1};
  // The image's upper-left corner goes to the upper right of the area, its upper-right to the
  // lower right and its lower-left to the upper left.
  if (turned && Align.RotateMatchAspec == TPDFPicassoRotateAspect::raClockwise) c = {x1, y0, x1, y1, x0, y0};
  // The opposite turn: upper-left goes to the lower left, upper-right to the upper left and
  // lower-left to the lower right.
  if (turned && Align.RotateMatchAspec == TPDFPicassoRotateAspect::raAntiClockwise) c = {x0, y1, x0, y0, x1, y1};
  return {c.ULX * HDPI, c.ULY * VDPI, c.URX * HDPI, c.URY * VDPI, c.LLX * HDPI, c.LLY * VDPI};
}

void TPDFPicasso::DrawImage(double Left, double Top, double Width, double Height, const Bitmap& BM) {
  if (!DrawableRect(Left, Top, Width, Height) || BM.Empty()) return;
  if (FModel == TPDFPicassoModel::pmGDI) {
    if (FCanvas == nullptr) return;
    // The far edges are converted from the sums, not from the rounded size, so an image that
    // starts where this one ends gets the same edge.
    const TRect rect{GDICoord(Left), GDICoord(Top), GDICoord(Left + Width), GDICoord(Top + Height)};
    FCanvas->StretchDraw(rect, BM);
    return;
  }
  if (!GDIPlus()) return;
  if (ImagePtr image = ImageOfBitmap(BM)) {
    GdipDrawImageRect(FGraphics, image.get(), DeviceCoord(Left), DeviceCoord(Top), DeviceCoord(Width),
                      DeviceCoord(Height));
  }
}

void TPDFPicasso::DrawImagePoints(const TPDFImageCorners& Corners, const Bitmap& BM) {
  if (!GDIPlus() || !Drawable(Corners)) return;
  // The zero sizes ask DrawImageInto for the whole image.
  if (ImagePtr image = ImageOfBitmap(BM)) DrawImageInto(Corners, image.get(), nullptr, 0, 0);
}

TPDFPreparedImage TPDFPicasso::PrepareBitmap(Bitmap&& BM) const {
  // Must come before the move, so that BM keeps its pixels when the model cannot take it.
  if (!GDIPlus()) return nullptr;
  GdiPlusImage* image = nullptr;
  if (GdipCreateBitmapTakingBitmap(std::move(BM), &image) != GdipStatus::Ok) return nullptr;
  // The deleter travels with the shared pointer, so the image is disposed of when its last holder
  // lets go.
  return TPDFPreparedImage(image, ImageDeleter());
}

TPDFPreparedImage TPDFPicasso::PrepareSharedOpaqueBitmap(std::shared_ptr<const Bitmap> BM) const {
  if (!GDIPlus()) return nullptr;
  GdiPlusImage* image = nullptr;
  if (GdipCreateBitmapSharingOpaque(std::move(BM), &image) != GdipStatus::Ok) return nullptr;
  return TPDFPreparedImage(image, ImageDeleter());
}

void TPDFPicasso::DrawPreparedImage(const TPDFImageCorners& Corners, GdiPlusImage* Image) {
  if (!GDIPlus() || !Drawable(Corners) || Image == nullptr) return;
  DrawImageInto(Corners, Image, nullptr, 0, 0);
}

void TPDFPicasso::DrawBitmap(const Bitmap& BM, double ULX, double ULY, double URX, double URY, double LLX, double LLY) {
  DrawImagePoints({ULX, ULY, URX, URY, LLX, LLY}, BM);
}

// Smoothing is off around the drawing unless images are to be smoothed. A
// Width of 0 draws the whole image, otherwise that many pixels of it.
void TPDFPicasso::DrawImageInto(const TPDFImageCorners& Corners, GdiPlusImage* Image,
                                const GdiPlusImageAttributes* Attributes, float Width, float Height) {
  const GdipPointF points[3] = {{DeviceCoord(Corners.ULX), DeviceCoord(Corners.ULY)},
                                {DeviceCoord(Corners.URX), DeviceCoord(Corners.URY)},
                                {DeviceCoord(Corners.LLX), DeviceCoord(Corners.LLY)}};
  SmoothingOff();
  // Attributes reach the layer only in this branch, so a caller that passes them must also give a
  // positive size.
  if (Width > 0 && Height > 0) {
    GdipDrawImagePointsRect(FGraphics, Image, points, 3, 0, 0, Width, Height, GdipUnit::Pixel, Attributes);
  } else {
    GdipDrawImagePoints(FGraphics, Image, points, 3);
  }
  // Applies the quality settings afresh; modes set by hand before the call are not remembered.
  SmoothingOn();
}

void TPDFPicasso::DrawAnyImage(double Left, double Top, double Width, double Height, TStream& Stream, int32_t Page,
                               bool UseICM) {
  if (!GDIPlus() || !DrawableRect(Left, Top, Width, Height)) return;
  ImagePtr image = LoadImage(Stream, UseICM);
  if (!image) return;
  // A page that cannot be selected draws nothing, rather than the first frame in its place.
  if (Page > 1 && SelectImageFrame(image.get(), static_cast<uint32_t>(Page)) != GdipStatus::Ok) return;
  GdipDrawImageRect(FGraphics, image.get(), DeviceCoord(Left), DeviceCoord(Top), DeviceCoord(Width),
                    DeviceCoord(Height));
}

void TPDFPicasso::DrawAnyImagePoints(const TPDFImageCorners& Corners, TStream& Stream) {
  if (!GDIPlus() || !Drawable(Corners)) return;
  if (ImagePtr image = LoadImage(Stream)) DrawImageInto(Corners, image.get(), nullptr, 0, 0);
}

void TPDFPicasso::DrawAnyImagePointsChroma(const TPDFImageCorners& Corners, TStream& Stream, int32_t Width,
                                           int32_t Height, uint32_t Min, uint32_t Max) {
  if (!GDIPlus() || !Drawable(Corners) || Width <= 0 || Height <= 0) return;
  ImagePtr image = LoadImage(Stream);
  GdiPlusImageAttributes* attributes = nullptr;
  if (!image || GdipCreateImageAttributes(&attributes) != GdipStatus::Ok) return;
  // Takes ownership at once, so that the return below frees the attributes too.
  AttributesPtr owned(attributes);
  if (GdipSetImageAttributesColorKeys(attributes, GdipColorAdjustType::Bitmap, true, Min, Max) != GdipStatus::Ok) {
    return;
  }
  DrawImageInto(Corners, image.get(), attributes, static_cast<float>(Width), static_cast<float>(Height));
}

void TPDFPicasso::DrawTransparentImage(const TPDFImageCorners& Corners, TStream& Stream, double Transparency) {
  if (!GDIPlus() || !Drawable(Corners)) return;
  ImagePtr image = LoadImage(Stream);
  GdiPlusImageAttributes* attributes = nullptr;
  if (!image || GdipCreateImageAttributes(&attributes) != GdipStatus::Ok) return;
  AttributesPtr owned(attributes);
  GdipColorMatrix matrix;
  for (int i = 0; i < 5; ++i) matrix.M[i][i] = 1;
  // This entry multiplies alpha while the rest of the diagonal leaves the colours alone. Despite
  // the name, 1 is opaque and 0 invisible: 0.5 turns alpha 200 into 100. Values out of range are
  // clamped, and one that is not finite counts as 1.
  matrix.M[3][3] = static_cast<float>(std::isfinite(Transparency) ? std::clamp(Transparency, 0.0, 1.0) : 1.0);
  if (GdipSetImageAttributesColorMatrix(attributes, GdipColorAdjustType::Default, true, &matrix, nullptr,
                                        GdipColorMatrixFlags::Default) != GdipStatus::Ok) {
    return;
  }
  // The whole image, whatever its size.
  uint32_t width = 0, height = 0;
  // The size is needed because DrawImageInto ignores the attributes when given zeros.
  GdipGetImageWidth(image.get(), &width);
  GdipGetImageHeight(image.get(), &height);
  DrawImageInto(Corners, image.get(), attributes, static_cast<float>(width), static_cast<float>(height));
}

void TPDFPicasso::DrawAnyImageFast(int32_t Left, int32_t Top, int32_t Width, int32_t Height, TStream& Stream) {
  if (!GDIPlus()) return;
  // Whole device pixels go straight to the layer, without DeviceCoord or a change of smoothing.
  if (ImagePtr image = LoadImage(Stream)) GdipDrawImageRectI(FGraphics, image.get(), Left, Top, Width, Height);
}

void TPDFPicasso::DrawAnyImageAlign(double Left, double Top, double Width, double Height, double HDPI, double VDPI,
                                    const TPDFPicassoImageAlign& Alignment, TStream& Stream) {
  if (!GDIPlus()) return;
  ImagePtr image = LoadImage(Stream);
  if (!image) return;
  uint32_t pixelWidth = 0, pixelHeight = 0;
  float hRes = 0, vRes = 0;
  GdipGetImageWidth(image.get(), &pixelWidth);
  GdipGetImageHeight(image.get(), &pixelHeight);
  GdipGetImageHorizontalResolution(image.get(), &hRes);
  GdipGetImageVerticalResolution(image.get(), &vRes);
  const TPDFImageCorners corners = LayoutAlignedImage(pixelWidth, pixelHeight, hRes, vRes, Left, Top, Width, Height,
                                                      HDPI, VDPI, Alignment);
  // Also catches a layout that failed: a resolution of 0 makes the size infinite or not a number,
  // and a box without area can shrink the image to nothing.
  if (Drawable(corners)) {
    const GdipPointF points[3] = {{DeviceCoord(corners.ULX), DeviceCoord(corners.ULY)},
                                  {DeviceCoord(corners.URX), DeviceCoord(corners.URY)},
                                  {DeviceCoord(corners.LLX), DeviceCoord(corners.LLY)}};
    GdipDrawImagePoints(FGraphics, image.get(), points, 3);
  }
}

void TPDFPicasso::SmoothingOff() {
  // With smooth images wanted, the modes in force stay untouched.
  if (!GDIPlus() || FSettings.SmoothImages) return;
  GdipSetSmoothingMode(FGraphics, GdipSmoothingMode::None);
  GdipSetInterpolationMode(FGraphics, GdipInterpolationMode::NearestNeighbor);
  // Samples at pixel centres; without it, nearest-neighbour scaling would shift the image by half
  // a source pixel.
  GdipSetPixelOffsetMode(FGraphics, GdipPixelOffsetMode::Half);
}

void TPDFPicasso::SmoothingOn() {
  if (GDIPlus()) ApplyQuality();
}

void TPDFPicasso::SetFastestMode() {
  if (!GDIPlus()) return;
  // Source pixels replace those beneath instead of blending, so translucent ones no longer mix
  // with the background.
  GdipSetCompositingMode(FGraphics, GdipCompositingMode::SourceCopy);
  GdipSetCompositingQuality(FGraphics, GdipCompositingQuality::HighSpeed);
  GdipSetSmoothingMode(FGraphics, GdipSmoothingMode::None);
  GdipSetInterpolationMode(FGraphics, GdipInterpolationMode::Default);
  GdipSetPixelOffsetMode(FGraphics, GdipPixelOffsetMode::HighSpeed);
}

bool TPDFPicasso::ConvertStream(TStream& InputStream, TStream& OutputStream, const GdipGuid& Encoder) {
  // The temporary image pointer lives until the end of the full expression, hence through the
  // save.
  return SaveImage(LoadImage(InputStream).get(), OutputStream, Encoder);
}

bool TPDFPicasso::ConvertStreamToG4(TStream& InputStream, TStream& OutputStream) {
  GdipGuid encoder;
  // Looked up before loading, so that a missing encoder leaves the input stream unread.
  if (!GetGDIPlusEncoderClsid(u"image/tiff", encoder)) return false;
  const uint32_t compression = static_cast<uint32_t>(GdipEncoderValue::CompressionCCITT4);
  const uint32_t depth = 1;
  // The items hold pointers to the two local values, which must therefore outlive the save below.
  const GdipEncoderParameter items[2] = {{EncoderCompression, 1, GdipEncoderParameterValueType::Long, &compression},
                                         {EncoderColorDepth, 1, GdipEncoderParameterValueType::Long, &depth}};
  const GdipEncoderParameters parameters{2, items};
  return SaveImage(LoadImage(InputStream).get(), OutputStream, encoder, &parameters);
}

bool TPDFPicasso::ConvertFile(const std::u16string& InputFile, const std::u16string& OutputFile,
                              const GdipGuid& Encoder) {
  GdiPlusImage* image = nullptr;
  if (GdipLoadImageFromFile(InputFile.c_str(), &image) != GdipStatus::Ok) return false;
  // Frees the image on return, after the save has finished with it.
  const ImagePtr owned(image);
  return GdipSaveImageToFile(image, OutputFile.c_str(), &Encoder, nullptr) == GdipStatus::Ok;
}

}  // namespace pdf
