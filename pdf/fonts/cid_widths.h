// The advance widths of a CID font: the default width and the widths of
// single CIDs, read from a W array or from the built-in width table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "pdf/core/pdf_objects.h"

namespace pdf {

// CIDs above this cannot be shown (codes are 16-bit): W ranges stop there.
inline constexpr int32_t MaxCIDWithWidth = 65535;
// Widths set one CID at a time while a W array is read; a longer walk is
// malformed data and ends the parse.
inline constexpr int64_t MaxCIDWidthSteps = int64_t{1} << 22;

// The "Default" and "CID:"n widths of a font in 1/1000 em. As in a list read
// front to back, the first width given for a CID is the one that counts, and
// so is the first default.
class TPDFCIDWidths {
 public:
  // Adds a "Default" item; InsertFirst puts it before any default given so far.
  void AddDefault(int32_t Width, bool InsertFirst = false);
  // Adds a "CID:"n item.
  void AddCID(int32_t CID, int32_t Width);

  // The first item of the CID, else the first default, else 1000.
  int32_t Width(int32_t CID) const;
  bool HasDefault() const { return FHasDefault; }
  int32_t Default() const { return FDefault; }
  // CIDs that have an item of their own.
  int32_t CIDCount() const { return static_cast<int32_t>(FWidths.size()); }
  // Items added, defaults included.
  int32_t Count() const { return FCount; }

 private:
  std::unordered_map<int32_t, int32_t> FWidths;
  int32_t FDefault = 1000;
  bool FHasDefault = false;
  int32_t FCount = 0;
};

// The object an entry stands for: a reference resolved, anything else as is.
using TPDFResolveEvent = std::function<TPDFObject*(TPDFObject* Obj)>;

// The widths of a W array, starting with "Default" := DefaultWidth. A
// malformed element ends the parse; what was read before stays. Resolve
// follows the references of the items that may be indirect.
TPDFCIDWidths ParseCIDWidths(const TPDFArray& W, int32_t DefaultWidth, const TPDFResolveEvent& Resolve);

// The vertical metrics of one CID (a W2 entry): the vertical advance w1 and
// the position vector (VX, VY) from the glyph's origin to the point where
// the pen stands, all in 1/1000 em.
struct TPDFCIDVerticalMetric {
  int32_t W1 = 0;
  int32_t VX = 0;
  int32_t VY = 0;
};
using TPDFCIDVerticalMetrics = std::unordered_map<int32_t, TPDFCIDVerticalMetric>;

// The vertical metrics of a W2 array: "c [w1 vx vy ...]" gives consecutive
// CIDs three numbers each, "first last w1 vx vy" a range one set; the first
// set given for a CID counts. A malformed element ends the parse, and the
// walk is bounded as that of a W array.
TPDFCIDVerticalMetrics ParseCIDVerticalMetrics(const TPDFArray& W2, const TPDFResolveEvent& Resolve);

// The widths of a packed table (a zlib stream of 513-byte pages: a high byte
// and 256 big-endian widths, 0 for none), starting with "Default" := 0.
TPDFCIDWidths LoadBuiltInCIDWidths(const std::string& Table);

}  // namespace pdf
