#include "platform/drawing/metafile_recorder.h"

#include <algorithm>
#include <cmath>

#include "platform/codecs/cairo_pixels.h"

#include "platform/drawing/emf_recorder.h"
#include "platform/drawing/emfplus_recorder.h"
#include "platform/drawing/text_extent.h"
#include "platform/drawing/wmf_recorder.h"

namespace platform {

TPictureRect PathBox(const PathData& Path) {
  TPictureRect B;
  for (const PathData::Step& S : Path.Steps) {
    const int N = S.K == PathData::Kind::Curve ? 3 : (S.K == PathData::Kind::Close ? 0 : 1);
    for (int I = 0; I < N; ++I) {
      const double X = ClampCoordinate(S.X[I]), Y = ClampCoordinate(S.Y[I]);
      B = B.Empty() ? TPictureRect{X, Y, X, Y}
                    : TPictureRect{std::min(B.Left, X), std::min(B.Top, Y), std::max(B.Right, X), std::max(B.Bottom, Y)};
    }
  }
  return B;
}

bool RecordPicture(TMetafileRecorder& Recorder, cairo_surface_t* Pixels, const cairo_matrix_t& M) {
  const double W = cairo_image_surface_get_width(Pixels), H = cairo_image_surface_get_height(Pixels);
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  const double CX[4] = {0, W, 0, W}, CY[4] = {0, 0, H, H};
  for (int I = 0; I < 4; ++I) {
    double X = CX[I], Y = CY[I];
    cairo_matrix_transform_point(&M, &X, &Y);
    X = ClampCoordinate(X);
    Y = ClampCoordinate(Y);
    X0 = I == 0 ? X : std::min(X0, X);
    Y0 = I == 0 ? Y : std::min(Y0, Y);
    X1 = I == 0 ? X : std::max(X1, X);
    Y1 = I == 0 ? Y : std::max(Y1, Y);
  }
  if (!(X1 > X0) || !(Y1 > Y0) || W < 1 || H < 1) return true;  // nothing shows
  if (M.xy == 0 && M.yx == 0 && M.xx > 0 && M.yy > 0) return Recorder.DrawImage(Pixels, {X0, Y0, X1, Y1});
  const bool Permuting = (M.xy == 0 && M.yx == 0) || (M.xx == 0 && M.yy == 0);
  double Width = M.xx == 0 ? H : W, Height = M.xx == 0 ? W : H;
  if (!Permuting) {
    X0 = std::max(std::floor(X0), 0.0);
    Y0 = std::max(std::floor(Y0), 0.0);
    X1 = std::min(std::ceil(X1), static_cast<double>(Recorder.Width()));
    Y1 = std::min(std::ceil(Y1), static_cast<double>(Recorder.Height()));
    if (X1 <= X0 || Y1 <= Y0) return true;
    Width = X1 - X0;
    Height = Y1 - Y0;
  }
  if (Width * Height > static_cast<double>(kMaxRecordedPixels)) return false;
  SurfacePtr Upright = NewSurface(static_cast<int32_t>(Width), static_cast<int32_t>(Height));
  if (!Upright) return false;
  // The picture's pixels onto the new picture, which fills the box.
  cairo_matrix_t ToBox, P;
  cairo_matrix_init(&ToBox, Width / (X1 - X0), 0, 0, Height / (Y1 - Y0), -X0 * Width / (X1 - X0),
                    -Y0 * Height / (Y1 - Y0));
  cairo_matrix_multiply(&P, &M, &ToBox);
  cairo_t* Cr = cairo_create(Upright.get());
  cairo_set_matrix(Cr, &P);
  cairo_set_source_surface(Cr, Pixels, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(Cr), Permuting ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_rectangle(Cr, 0, 0, W, H);
  cairo_fill(Cr);
  const bool Failed = cairo_status(Cr) != CAIRO_STATUS_SUCCESS;
  cairo_destroy(Cr);
  if (Failed) return false;
  cairo_surface_flush(Upright.get());
  return Recorder.DrawImage(Upright.get(), {X0, Y0, X1, Y1});
}

std::vector<int32_t> CharacterAdvances(const TFont& Font, const std::u16string& Text) {
  // The screen sums rounded advances without kerning: each character's own
  // extent is its advance.
  std::vector<int32_t> Advances;
  Advances.reserve(Text.size());
  for (char16_t C : Text) Advances.push_back(TextExtent(Font, std::u16string(1, C)).cx);
  return Advances;
}

std::unique_ptr<TMetafileRecorder> NewMetafileRecorder(TMetafileKind Kind, int32_t Width, int32_t Height) {
  switch (Kind) {
    case TMetafileKind::mkEMFPlus: return std::make_unique<TEmfPlusRecorder>(Width, Height);
    case TMetafileKind::mkWMF: return std::make_unique<TWmfRecorder>(Width, Height);
    default: return std::make_unique<TEmfRecorder>(Width, Height);
  }
}

}  // namespace platform
