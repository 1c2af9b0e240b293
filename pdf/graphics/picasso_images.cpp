// Images on the raster canvas and the re-encoding of image files.
#include <algorithm>
#include <cmath>
#include <memory>

#include "pdf/graphics/picasso.h"
#include "pdf/graphics/picasso_internal.h"

namespace pdf {

using namespace platform;

namespace {

struct ImageDeleter {
  void operator()(GdiPlusImage* Image) const { GdipDisposeImage(Image); }
};
using ImagePtr = std::unique_ptr<GdiPlusImage, ImageDeleter>;

struct AttributesDeleter {
  void operator()(GdiPlusImageAttributes* Attributes) const { GdipDisposeImageAttributes(Attributes); }
};
using AttributesPtr = std::unique_ptr<GdiPlusImageAttributes, AttributesDeleter>;

ImagePtr LoadImage(TStream& Stream, bool UseICM = false) {
  GdiPlusImage* Image = nullptr;
  const GdipStatus Status =
      UseICM ? GdipLoadImageFromStreamICM(&Stream, &Image) : GdipLoadImageFromStream(&Stream, &Image);
  return ImagePtr(Status == GdipStatus::Ok ? Image : nullptr);
}

ImagePtr ImageOfBitmap(const Bitmap& BM) {
  GdiPlusImage* Image = nullptr;
  if (BM.Empty() || GdipCreateBitmapFromHBITMAP(&BM, &Image) != GdipStatus::Ok) return nullptr;
  return ImagePtr(Image);
}

// A parallelogram that covers an area and whose corners are numbers; any
// other would hand the layer a singular image matrix.
bool Drawable(const TPDFImageCorners& C) {
  if (!AllFinite({C.ULX, C.ULY, C.URX, C.URY, C.LLX, C.LLY})) return false;
  const double Cross = (C.URX - C.ULX) * (C.LLY - C.ULY) - (C.URY - C.ULY) * (C.LLX - C.ULX);
  return std::isfinite(Cross) && Cross != 0;
}

bool DrawableRect(double Left, double Top, double Width, double Height) {
  return AllFinite({Left, Top, Width, Height}) && Width != 0 && Height != 0;
}

double HorizontalOffset(TPDFPicassoHorzAlign Align, double Space) {
  switch (Align) {
    case TPDFPicassoHorzAlign::haCenter:
      return Space / 2;
    case TPDFPicassoHorzAlign::haRight:
      return Space;
    default:
      return 0;
  }
}

double VerticalOffset(TPDFPicassoVertAlign Align, double Space) {
  switch (Align) {
    case TPDFPicassoVertAlign::vaCenter:
      return Space / 2;
    case TPDFPicassoVertAlign::vaBottom:
      return Space;
    default:
      return 0;
  }
}

bool SaveImage(GdiPlusImage* Image, TStream& Output, const GdipGuid& Encoder,
               const GdipEncoderParameters* Parameters = nullptr) {
  return Image != nullptr && GdipSaveImageToStream(Image, &Output, &Encoder, Parameters) == GdipStatus::Ok;
}

}  // namespace

TPDFImageCorners LayoutAlignedImage(double PixelWidth, double PixelHeight, double HRes, double VRes, double Left,
                                    double Top, double Width, double Height, double HDPI, double VDPI,
                                    const TPDFPicassoImageAlign& Align) {
  double IW = PixelWidth / HRes, IH = PixelHeight / VRes;
  const double BX = Left / HDPI, BY = Top / VDPI, BW = Width / HDPI, BH = Height / VDPI;
  const bool Turned =
      Align.RotateMatchAspec != TPDFPicassoRotateAspect::raNone && ((IW > IH && !(BW >= BH)) || (IW < IH && BW > BH));
  if (Turned) std::swap(IW, IH);
  double S = 1;
  if (Align.ShrinkLargeImages && (BW < IW || BH < IH)) S = std::min(BW / IW, BH / IH);
  const bool Smaller = BW > IW && BH > IH;
  if (Align.ExpandSmallImages && S == 1 && Smaller) S = std::min(BW / IW, BH / IH);
  const bool UseSmall = !Align.ExpandSmallImages && Smaller;
  const double W = IW * S, H = IH * S;
  const double X0 =
      BX + HorizontalOffset(UseSmall ? Align.SmallHorizontalAlignment : Align.HorizontalAlignment, BW - W);
  const double Y0 = BY + VerticalOffset(UseSmall ? Align.SmallVerticalAlignment : Align.VerticalAlignment, BH - H);
  const double X1 = X0 + W, Y1 = Y0 + H;
  TPDFImageCorners C{X0, Y0, X1, Y0, X0, Y1};
  if (Turned && Align.RotateMatchAspec == TPDFPicassoRotateAspect::raClockwise) C = {X1, Y0, X1, Y1, X0, Y0};
  if (Turned && Align.RotateMatchAspec == TPDFPicassoRotateAspect::raAntiClockwise) C = {X0, Y1, X0, Y0, X1, Y1};
  return {C.ULX * HDPI, C.ULY * VDPI, C.URX * HDPI, C.URY * VDPI, C.LLX * HDPI, C.LLY * VDPI};
}

void TPDFPicasso::DrawImage(double Left, double Top, double Width, double Height, const Bitmap& BM) {
  if (!DrawableRect(Left, Top, Width, Height) || BM.Empty()) return;
  if (FModel == TPDFPicassoModel::pmGDI) {
    if (FCanvas == nullptr) return;
    const TRect Rect{GDICoord(Left), GDICoord(Top), GDICoord(Left + Width), GDICoord(Top + Height)};
    FCanvas->StretchDraw(Rect, BM);
    return;
  }
  if (!GDIPlus()) return;
  if (ImagePtr Image = ImageOfBitmap(BM)) {
    GdipDrawImageRect(FGraphics, Image.get(), DeviceCoord(Left), DeviceCoord(Top), DeviceCoord(Width),
                      DeviceCoord(Height));
  }
}

void TPDFPicasso::DrawImagePoints(const TPDFImageCorners& Corners, const Bitmap& BM) {
  if (!GDIPlus() || !Drawable(Corners)) return;
  if (ImagePtr Image = ImageOfBitmap(BM)) DrawImageInto(Corners, Image.get(), nullptr, 0, 0);
}

TPDFPreparedImage TPDFPicasso::PrepareBitmap(Bitmap&& BM) const {
  if (!GDIPlus()) return nullptr;
  GdiPlusImage* Image = nullptr;
  if (GdipCreateBitmapTakingBitmap(std::move(BM), &Image) != GdipStatus::Ok) return nullptr;
  return TPDFPreparedImage(Image, ImageDeleter());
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
  const GdipPointF Points[3] = {{DeviceCoord(Corners.ULX), DeviceCoord(Corners.ULY)},
                                {DeviceCoord(Corners.URX), DeviceCoord(Corners.URY)},
                                {DeviceCoord(Corners.LLX), DeviceCoord(Corners.LLY)}};
  SmoothingOff();
  if (Width > 0 && Height > 0) {
    GdipDrawImagePointsRect(FGraphics, Image, Points, 3, 0, 0, Width, Height, GdipUnit::Pixel, Attributes);
  } else {
    GdipDrawImagePoints(FGraphics, Image, Points, 3);
  }
  SmoothingOn();
}

void TPDFPicasso::DrawAnyImage(double Left, double Top, double Width, double Height, TStream& Stream, int32_t Page,
                               bool UseICM) {
  if (!GDIPlus() || !DrawableRect(Left, Top, Width, Height)) return;
  ImagePtr Image = LoadImage(Stream, UseICM);
  if (!Image) return;
  if (Page > 1 && SelectImageFrame(Image.get(), static_cast<uint32_t>(Page)) != GdipStatus::Ok) return;
  GdipDrawImageRect(FGraphics, Image.get(), DeviceCoord(Left), DeviceCoord(Top), DeviceCoord(Width),
                    DeviceCoord(Height));
}

void TPDFPicasso::DrawAnyImagePoints(const TPDFImageCorners& Corners, TStream& Stream) {
  if (!GDIPlus() || !Drawable(Corners)) return;
  if (ImagePtr Image = LoadImage(Stream)) DrawImageInto(Corners, Image.get(), nullptr, 0, 0);
}

void TPDFPicasso::DrawAnyImagePointsChroma(const TPDFImageCorners& Corners, TStream& Stream, int32_t Width,
                                           int32_t Height, uint32_t Min, uint32_t Max) {
  if (!GDIPlus() || !Drawable(Corners) || Width <= 0 || Height <= 0) return;
  ImagePtr Image = LoadImage(Stream);
  GdiPlusImageAttributes* Attributes = nullptr;
  if (!Image || GdipCreateImageAttributes(&Attributes) != GdipStatus::Ok) return;
  AttributesPtr Owned(Attributes);
  if (GdipSetImageAttributesColorKeys(Attributes, GdipColorAdjustType::Bitmap, true, Min, Max) != GdipStatus::Ok) {
    return;
  }
  DrawImageInto(Corners, Image.get(), Attributes, static_cast<float>(Width), static_cast<float>(Height));
}

void TPDFPicasso::DrawTransparentImage(const TPDFImageCorners& Corners, TStream& Stream, double Transparency) {
  if (!GDIPlus() || !Drawable(Corners)) return;
  ImagePtr Image = LoadImage(Stream);
  GdiPlusImageAttributes* Attributes = nullptr;
  if (!Image || GdipCreateImageAttributes(&Attributes) != GdipStatus::Ok) return;
  AttributesPtr Owned(Attributes);
  GdipColorMatrix Matrix;
  for (int I = 0; I < 5; ++I) Matrix.M[I][I] = 1;
  Matrix.M[3][3] = static_cast<float>(std::isfinite(Transparency) ? std::clamp(Transparency, 0.0, 1.0) : 1.0);
  if (GdipSetImageAttributesColorMatrix(Attributes, GdipColorAdjustType::Default, true, &Matrix, nullptr,
                                        GdipColorMatrixFlags::Default) != GdipStatus::Ok) {
    return;
  }
  // The whole image, whatever its size.
  uint32_t Width = 0, Height = 0;
  GdipGetImageWidth(Image.get(), &Width);
  GdipGetImageHeight(Image.get(), &Height);
  DrawImageInto(Corners, Image.get(), Attributes, static_cast<float>(Width), static_cast<float>(Height));
}

void TPDFPicasso::DrawAnyImageFast(int32_t Left, int32_t Top, int32_t Width, int32_t Height, TStream& Stream) {
  if (!GDIPlus()) return;
  if (ImagePtr Image = LoadImage(Stream)) GdipDrawImageRectI(FGraphics, Image.get(), Left, Top, Width, Height);
}

void TPDFPicasso::DrawAnyImageAlign(double Left, double Top, double Width, double Height, double HDPI, double VDPI,
                                    const TPDFPicassoImageAlign& Alignment, TStream& Stream) {
  if (!GDIPlus()) return;
  ImagePtr Image = LoadImage(Stream);
  if (!Image) return;
  uint32_t PixelWidth = 0, PixelHeight = 0;
  float HRes = 0, VRes = 0;
  GdipGetImageWidth(Image.get(), &PixelWidth);
  GdipGetImageHeight(Image.get(), &PixelHeight);
  GdipGetImageHorizontalResolution(Image.get(), &HRes);
  GdipGetImageVerticalResolution(Image.get(), &VRes);
  const TPDFImageCorners Corners =
      LayoutAlignedImage(PixelWidth, PixelHeight, HRes, VRes, Left, Top, Width, Height, HDPI, VDPI, Alignment);
  if (Drawable(Corners)) {
    const GdipPointF Points[3] = {{DeviceCoord(Corners.ULX), DeviceCoord(Corners.ULY)},
                                  {DeviceCoord(Corners.URX), DeviceCoord(Corners.URY)},
                                  {DeviceCoord(Corners.LLX), DeviceCoord(Corners.LLY)}};
    GdipDrawImagePoints(FGraphics, Image.get(), Points, 3);
  }
}

void TPDFPicasso::SmoothingOff() {
  if (!GDIPlus() || FSettings.SmoothImages) return;
  GdipSetSmoothingMode(FGraphics, GdipSmoothingMode::None);
  GdipSetInterpolationMode(FGraphics, GdipInterpolationMode::NearestNeighbor);
  GdipSetPixelOffsetMode(FGraphics, GdipPixelOffsetMode::Half);
}

void TPDFPicasso::SmoothingOn() {
  if (GDIPlus()) ApplyQuality();
}

void TPDFPicasso::SetFastestMode() {
  if (!GDIPlus()) return;
  GdipSetCompositingMode(FGraphics, GdipCompositingMode::SourceCopy);
  GdipSetCompositingQuality(FGraphics, GdipCompositingQuality::HighSpeed);
  GdipSetSmoothingMode(FGraphics, GdipSmoothingMode::None);
  GdipSetInterpolationMode(FGraphics, GdipInterpolationMode::Default);
  GdipSetPixelOffsetMode(FGraphics, GdipPixelOffsetMode::HighSpeed);
}

bool TPDFPicasso::ConvertStream(TStream& InputStream, TStream& OutputStream, const GdipGuid& Encoder) {
  return SaveImage(LoadImage(InputStream).get(), OutputStream, Encoder);
}

bool TPDFPicasso::ConvertStreamToG4(TStream& InputStream, TStream& OutputStream) {
  GdipGuid Encoder;
  if (!GetGDIPlusEncoderClsid(u"image/tiff", Encoder)) return false;
  const uint32_t Compression = static_cast<uint32_t>(GdipEncoderValue::CompressionCCITT4);
  const uint32_t Depth = 1;
  const GdipEncoderParameter Items[2] = {{EncoderCompression, 1, GdipEncoderParameterValueType::Long, &Compression},
                                         {EncoderColorDepth, 1, GdipEncoderParameterValueType::Long, &Depth}};
  const GdipEncoderParameters Parameters{2, Items};
  return SaveImage(LoadImage(InputStream).get(), OutputStream, Encoder, &Parameters);
}

bool TPDFPicasso::ConvertFile(const std::u16string& InputFile, const std::u16string& OutputFile,
                              const GdipGuid& Encoder) {
  GdiPlusImage* Image = nullptr;
  if (GdipLoadImageFromFile(InputFile.c_str(), &Image) != GdipStatus::Ok) return false;
  const ImagePtr Owned(Image);
  return GdipSaveImageToFile(Image, OutputFile.c_str(), &Encoder, nullptr) == GdipStatus::Ok;
}

}  // namespace pdf
