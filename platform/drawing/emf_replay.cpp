/*
 * Walks the records of a source metafile and writes them again through a TEmfWriter, with the
 * source's mapping records replaced by world transforms that lead straight to the new picture's
 * pixels. ReplayEnhMetafile settles the placement and feeds Play, where a mapping change updates
 * FMapping and emits a transform, device-pixel rectangles are moved, and other drawing records
 * keep their payload. FSaved follows the save and restore records so that FMapping matches the
 * state the source would have. Finish closes the output and comes last.
 */
#include "platform/drawing/emf_replay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/drawing/emf_format.h"
#include "platform/drawing/emf_reader.h"
#include "platform/drawing/emf_writer.h"
#include "platform/drawing/record_bytes.h"

namespace platform {

namespace {

// A world transform: x' = x * M11 + y * M21 + Dx, y' = x * M12 + y * M22 + Dy.
struct TXForm {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
};

// A then B.
TXForm Then(const TXForm& A, const TXForm& B) {
  // The order matters: doubling and then moving by 10 takes 3 to 16, while moving first and then
  // doubling takes it to 26.
  return {A.M11 * B.M11 + A.M12 * B.M21, A.M11 * B.M12 + A.M12 * B.M22,      A.M21 * B.M11 + A.M22 * B.M21,
          A.M21 * B.M12 + A.M22 * B.M22, A.Dx * B.M11 + A.Dy * B.M21 + B.Dx, A.Dx * B.M12 + A.Dy * B.M22 + B.Dy};
}

// Reads six floats in a row from byte At. X is assigned only once all six are present and finite,
// so a failed read leaves the caller's transform as it was.
bool ReadXForm(const TEmfRecord& R, size_t At, TXForm& X) {
  float v[6];
  for (size_t i = 0; i < 6; ++i)
    if (!R.F32(At + 4 * i, v[i]) || !std::isfinite(v[i])) return false;
  X = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

// What maps the source's logical coordinates onto its device, as the
// records set it.
struct TMapping {
  // Kept apart from the mode and extents because the source can change either without the other;
  // EmitTransform combines them anew each time.
  TXForm World;
  uint32_t Mode = MM_TEXT;
  TEmfPoint WindowOrigin, ViewportOrigin;
  TEmfPoint WindowExtent{1, 1}, ViewportExtent{1, 1};
};

// Rounds to the nearest integer and holds the result within 32 bits. The negated comparison also
// catches NaN, which becomes INT32_MIN instead of reaching lround.
int32_t ClampedInt(double V) {
  if (!(V > INT32_MIN)) return INT32_MIN;
  if (!(V < INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(std::lround(V));
}

// Overwrites four bytes in place, lowest byte first, whatever the byte order of the host; Bytes
// must already reach At + 4.
void PutI32(std::string& Bytes, size_t At, int32_t V) {
  for (size_t i = 0; i < 4; ++i) Bytes[At + i] = static_cast<char>((static_cast<uint32_t>(V) >> (8 * i)) & 0xFF);
}

class TReplay {
 public:
  TReplay(const TEmfHeader& Header, const TEmfPlace& Place, int32_t Width, int32_t Height, const TPictureRect& Dest)
      : FOut(Width, Height) {
    // These four numbers take a source device pixel to the new picture. With a place 200 wide
    // starting at 20 and a Dest from 50 to 150, the scale is 0.5 and the offset 50 - 20 * 0.5 =
    // 40, so pixel 20 lands on 50 and pixel 220 on 150.
    FScaleX = (Dest.Right - Dest.Left) / Place.Width;
    FScaleY = (Dest.Bottom - Dest.Top) / Place.Height;
    FOffsetX = Dest.Left - Place.Left * FScaleX;
    FOffsetY = Dest.Top - Place.Top * FScaleY;
    // A header without a usable device size falls back to 96 pixels per inch, about 3.78 per
    // millimetre, which also avoids a division by zero.
    const auto pixelsPerMillimetre = [](int32_t Pixels, int32_t Millimetres) {
      return Pixels > 0 && Millimetres > 0 ? double(Pixels) / Millimetres : 96.0 / 25.4;
    };
    FPixelsPerMillimetreX = pixelsPerMillimetre(Header.DeviceWidth, Header.DeviceMillimetresX);
    FPixelsPerMillimetreY = pixelsPerMillimetre(Header.DeviceHeight, Header.DeviceMillimetresY);
    // Copied records keep their object indexes, so the writer's table must cover all the source's
    // handles.
    FOut.ReserveObjects(Header.Handles);
    if (Width > 0 && Height > 0) FOut.AddBounds(0, 0, Width - 1, Height - 1);
    // Records that draw before the source sets any mapping need the placement too, so a transform
    // goes in ahead of them.
    EmitTransform();
  }

  // The source's header and end record are dropped because the writer makes its own. After a
  // restore the transform is written again behind the copied record, since playing that record
  // brings back an older one.
  void Play(const TEmfRecord& R) {
    switch (R.Type()) {
      case EMR_HEADER:
      case EMR_EOF: return;
      case EMR_SAVEDC: FSaved.push_back(FMapping); return Copy(R);
      case EMR_RESTOREDC:
        Restore(R);
        Copy(R);
        return EmitTransform();
      case EMR_EXTSELECTCLIPRGN: return CopyRegion(R);
      case EMR_BITBLT:
      case EMR_STRETCHBLT:
      case EMR_MASKBLT:
      case EMR_PLGBLT:
      case EMR_SETDIBITSTODEVICE:
      case EMR_STRETCHDIBITS:
      case EMR_ALPHABLEND:
      case EMR_TRANSPARENTBLT: return CopyWithBounds(R);
      default:
        if (SetMapping(R)) return EmitTransform();
        return Copy(R);
    }
  }

  std::string Finish() { return FOut.Finish(); }

 private:
  // Takes a record that changes the mapping; false for any other.
  bool SetMapping(const TEmfRecord& R) {
    TMapping& m = FMapping;
    TEmfPoint p;
    // Both fields are read before the switch, but p is used only when both reads succeeded; a
    // short record is still consumed and leaves the mapping unchanged.
    const bool pair = R.I32(8, p.X) && R.I32(12, p.Y);
    switch (R.Type()) {
      case EMR_SETWINDOWEXTEX:
        if (pair) m.WindowExtent = p;
        return true;
      case EMR_SETWINDOWORGEX:
        if (pair) m.WindowOrigin = p;
        return true;
      case EMR_SETVIEWPORTEXTEX:
        if (pair) m.ViewportExtent = p;
        return true;
      case EMR_SETVIEWPORTORGEX:
        if (pair) m.ViewportOrigin = p;
        return true;
      case EMR_SCALEWINDOWEXTEX: Scale(R, m.WindowExtent); return true;
      case EMR_SCALEVIEWPORTEXTEX: Scale(R, m.ViewportExtent); return true;
      case EMR_SETMAPMODE: {
        uint32_t mode = 0;
        if (!R.U32(8, mode)) return true;
        m.Mode = mode;
        // Text mode starts the mapping afresh, as the document engine's
        // metafile translation reads it.
        if (mode == MM_TEXT) {
          m.WindowOrigin = m.ViewportOrigin = {};
          m.WindowExtent = m.ViewportExtent = {1, 1};
        }
        return true;
      }
      case EMR_SETWORLDTRANSFORM: ReadXForm(R, 8, m.World); return true;
      case EMR_MODIFYWORLDTRANSFORM: {
        TXForm x;
        uint32_t mode = 0;
        if (!ReadXForm(R, 8, x) || !R.U32(32, mode)) return true;
        // Mode 1 resets to identity, 2 applies the new transform before the current one, 3 applies
        // it after, and other values replace the current one. The record must hold a readable
        // transform even for mode 1, or nothing changes.
        m.World = mode == 1 ? TXForm{} : mode == 2 ? Then(x, m.World) : mode == 3 ? Then(m.World, x) : x;
        return true;
      }
      default: return false;
    }
  }

  // The product is formed in double, so large extents don't overflow: 100 scaled by 3 / 2 gives
  // 150. A short record or a zero denominator leaves both axes alone.
  static void Scale(const TEmfRecord& R, TEmfPoint& Extent) {
    int32_t xNum = 0, xDenom = 0, yNum = 0, yDenom = 0;
    if (!R.I32(8, xNum) || !R.I32(12, xDenom) || !R.I32(16, yNum) || !R.I32(20, yDenom) || xDenom == 0 || yDenom == 0)
      return;
    Extent.X = ClampedInt(double(Extent.X) * xNum / xDenom);
    Extent.Y = ClampedInt(double(Extent.Y) * yNum / yDenom);
  }

  // A relative level counts back from the last state saved; an absolute one
  // from the first. A level that was never saved restores nothing.
  void Restore(const TEmfRecord& R) {
    int32_t level = 0;
    if (!R.I32(8, level) || level == 0) return;
    const int64_t size = static_cast<int64_t>(FSaved.size());
    // With three states saved, level -1 gives index 2 and level 1 gives index 0. The 64-bit
    // arithmetic keeps extreme levels from overflowing before the range check.
    const int64_t at = level < 0 ? size + level : int64_t{level} - 1;
    if (at < 0 || at >= size) return;
    FMapping = FSaved[static_cast<size_t>(at)];
    // The restored state leaves the stack together with those saved after it.
    FSaved.resize(static_cast<size_t>(at));
  }

  // Device pixels per logical unit of the map mode, on the source's device.
  void ModeScale(double& X, double& Y) const {
    const TMapping& m = FMapping;
    X = Y = 1;
    double millimetres = 0;
    switch (m.Mode) {
      case MM_ISOTROPIC:
      case MM_ANISOTROPIC:
        // A zero window extent keeps the scale at 1 instead of dividing by zero. A negative extent
        // is kept and mirrors the axis.
        if (m.WindowExtent.X != 0) X = double(m.ViewportExtent.X) / m.WindowExtent.X;
        if (m.WindowExtent.Y != 0) Y = double(m.ViewportExtent.Y) / m.WindowExtent.Y;
        return;
      case MM_LOMETRIC: millimetres = 0.1; break;
      case MM_HIMETRIC: millimetres = 0.01; break;
      case MM_LOENGLISH: millimetres = 0.254; break;
      case MM_HIENGLISH: millimetres = 0.0254; break;
      case MM_TWIPS: millimetres = 25.4 / 1440; break;
      default: return;
    }
    // The fixed modes count upwards.
    X = millimetres * FPixelsPerMillimetreX;
    // Device pixels count downwards, hence the minus sign.
    Y = -millimetres * FPixelsPerMillimetreY;
  }

  // World transform, then window to viewport, then the source's device onto
  // the new picture.
  void EmitTransform() {
    const TMapping& m = FMapping;
    double sx = 1, sy = 1;
    ModeScale(sx, sy);
    const double cx = sx * FScaleX, cy = sy * FScaleY;
    // The window origin must land on the viewport origin before the placement is applied. With
    // window origin 100, viewport origin 0, sx 0.5, FScaleX 2 and FOffsetX 10, cx is 1 and tx is
    // (0 - 50) * 2 + 10 = -90, so logical 100 lands on 10.
    const double tx = (m.ViewportOrigin.X - m.WindowOrigin.X * sx) * FScaleX + FOffsetX;
    const double ty = (m.ViewportOrigin.Y - m.WindowOrigin.Y * sy) * FScaleY + FOffsetY;
    const TXForm& w = m.World;
    TRecordBytes x;
    // A value past a float's range stays at its edge, not at infinity.
    constexpr double kLargest = std::numeric_limits<float>::max();
    // NaN is tested separately because std::clamp would pass it through.
    for (double v : {w.M11 * cx, w.M12 * cy, w.M21 * cx, w.M22 * cy, w.Dx * cx + tx, w.Dy * cy + ty})
      x.F32(static_cast<float>(std::isnan(v) ? 0.0 : std::clamp(v, -kLargest, kLargest)));
    FOut.Add(EMR_SETWORLDTRANSFORM, x);
  }

  // Drops the type and size fields, eight bytes, because the writer puts its own in front of the
  // payload.
  void Copy(const TEmfRecord& R) { Add(R.Type(), std::string(R.Bytes().substr(8))); }

  void Add(uint32_t Type, std::string Payload) {
    TRecordBytes bytes;
    bytes.Bytes(Payload);
    FOut.Add(Type, bytes);
  }

  // Moves the rectangle at At of Bytes (a whole record) from the source's
  // device onto the new picture; an empty one stays empty.
  void MoveRect(std::string& Bytes, size_t At) const {
    int32_t v[4];
    for (size_t i = 0; i < 4; ++i) {
      uint32_t u = 0;
      for (size_t b = 0; b < 4; ++b) u |= uint32_t(static_cast<uint8_t>(Bytes[At + 4 * i + b])) << (8 * b);
      v[i] = static_cast<int32_t>(u);
    }
    // Only inverted rectangles return here; one whose edges coincide is still moved.
    if (v[2] < v[0] || v[3] < v[1]) return;
    PutI32(Bytes, At, ClampedInt(v[0] * FScaleX + FOffsetX));
    PutI32(Bytes, At + 4, ClampedInt(v[1] * FScaleY + FOffsetY));
    PutI32(Bytes, At + 8, ClampedInt(v[2] * FScaleX + FOffsetX));
    PutI32(Bytes, At + 12, ClampedInt(v[3] * FScaleY + FOffsetY));
  }

  // These records carry their bounds right after the type and size. One too short to hold them is
  // copied unchanged.
  void CopyWithBounds(const TEmfRecord& R) {
    std::string bytes(R.Bytes());
    if (R.Fits(8, 1, 16)) MoveRect(bytes, 8);
    Add(R.Type(), bytes.substr(8));
  }

  // The region's bounds and rectangles, given in device pixels.
  void CopyRegion(const TEmfRecord& R) {
    constexpr size_t kRegionAt = 16, kHeaderSize = 32;
    std::string bytes(R.Bytes());
    uint32_t count = 0;
    // The count comes from the file, so the rectangles must fit in the record before the loop
    // touches the copy. If a check fails, nothing is moved and the record is copied as it stands.
    if (R.U32(kRegionAt + 8, count) && R.Fits(kRegionAt + 16, 1, 16) && R.Fits(kRegionAt + kHeaderSize, count, 16)) {
      MoveRect(bytes, kRegionAt + 16);
      for (size_t i = 0; i < count; ++i) MoveRect(bytes, kRegionAt + kHeaderSize + 16 * i);
    }
    Add(R.Type(), bytes.substr(8));
  }

  TEmfWriter FOut;
  TMapping FMapping;
  // The mappings at each save, oldest first; Restore cuts it back.
  std::vector<TMapping> FSaved;
  double FScaleX = 1, FScaleY = 1, FOffsetX = 0, FOffsetY = 0;
  double FPixelsPerMillimetreX = 1, FPixelsPerMillimetreY = 1;
};

}  // namespace

std::string ReplayEnhMetafile(std::string_view Source, int32_t Width, int32_t Height, const TPictureRect& Dest) {
  TEmfReader reader(Source);
  TEmfPlace place;
  if (!reader.Valid() || !EmfPicturePlace(reader.Header(), place)) return {};
  // The negated comparisons make a Dest with NaN edges count as empty too. Its own size then gives
  // a scale of 1 and only shifts the picture to the origin.
  const bool ownSize = !(Dest.Right > Dest.Left) || !(Dest.Bottom > Dest.Top);
  TReplay replay(reader.Header(), place, Width, Height, ownSize ? TPictureRect{0, 0, place.Width, place.Height} : Dest);
  TEmfRecord record;
  while (reader.Next(record)) replay.Play(record);
  return replay.Finish();
}

}  // namespace platform
