#include "pdf/render/band_images.h"

#include <iterator>

namespace pdf {

namespace {

bool SameCorners(const TPDFImageCorners& A, const TPDFImageCorners& B) {
  return A.ULX == B.ULX && A.ULY == B.ULY && A.URX == B.URX && A.URY == B.URY && A.LLX == B.LLX && A.LLY == B.LLY;
}

}  // namespace

bool TPDFBandImages::TKey::operator==(const TKey& Other) const {
  return Decoder == Other.Decoder && Fill == Other.Fill && Width == Other.Width && Height == Other.Height &&
         SameCorners(Corners, Other.Corners);
}

void TPDFBandImages::StartBand(int32_t Top, int32_t Bottom, int32_t PageHeight) {
  FNext = 0;
  FTop = Top;
  FBottom = Bottom;
  FPageHeight = PageHeight;
  for (auto it = FKept.begin(); it != FKept.end();) {
    it = it->second.MaxY + kBleedRows < Top ? FKept.erase(it) : std::next(it);
  }
}

TPDFBandImages::TStep TPDFBandImages::Meet(const TKey& Key, double MinY, double MaxY, TKept*& Kept) {
  Kept = nullptr;
  const size_t draw = FNext++;
  // Comparisons that a corner which is not a number fails: such an image
  // is drawn in every band, as the whole page would draw it.
  const bool onPage = MaxY + kBleedRows >= 0 && MinY - kBleedRows <= FPageHeight;
  const bool inBand = MaxY + kBleedRows >= FTop && MinY - kBleedRows <= FBottom;
  // An image the page shows but this band does not is drawn by another band:
  // its warnings, if any, are told there.
  if (onPage && !inBand) return TStep::Skip;
  // Nothing later needs an image that ends within this band: one made in an
  // earlier band is drawn a last time (the next band lets it go), any other
  // is made for this draw alone.
  const bool last = !onPage || MaxY + kBleedRows < FBottom;
  const auto kept = FKept.find(draw);
  if (kept != FKept.end() && (kept->second.Kept.Image != nullptr || kept->second.Kept.Photo != nullptr) &&
      kept->second.Key == Key) {
    Kept = &kept->second.Kept;
    return TStep::Draw;
  }
  if (last) {
    if (kept != FKept.end()) FKept.erase(kept);
    return TStep::Make;
  }
  TEntry& entry = FKept[draw];
  entry.Key = Key;
  entry.MaxY = MaxY;
  entry.Kept = TKept();
  Kept = &entry.Kept;
  return TStep::Make;
}

}  // namespace pdf
