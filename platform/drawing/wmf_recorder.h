// The recorder of Windows metafiles. The format has 16-bit coordinates, no
// paths, no alpha and rectangular clips only: curves are flattened into
// polygons and polylines, the clip becomes its bounding rectangle, and
// pictures are laid on white.
#pragma once

#include <string>
#include <vector>

#include "platform/drawing/metafile_recorder.h"
#include "platform/drawing/record_bytes.h"

namespace platform {

class TWmfRecorder : public TMetafileRecorder {
 public:
  TWmfRecorder(int32_t Width, int32_t Height);

  bool TranslucentFills() const override { return false; }
  bool TranslucentStrokes() const override { return false; }
  bool FillPath(const PathData& Path, GdipFillMode Fill, GdipARGB Color) override;
  bool StrokePath(const PathData& Path, const TRecordedPen& Pen) override;
  bool SetClip(const RegionData& Clip) override;
  bool DrawImage(cairo_surface_t* Pixels, const TPictureRect& Rect) override;
  bool TextOut(double X, double Y, const std::u16string& Text, const TFont& Font) override;
  std::string Finish() override;

  // Logical units per device pixel: as many as 16-bit coordinates allow.
  int32_t Scale() const { return FScale; }

 private:
  struct TFigure {
    std::vector<int16_t> XY;
    bool Closed = false;
  };

  bool Ok() const { return !FFinished && !FFailed; }
  void Add(uint16_t Function, const TRecordBytes& Params);
  int16_t Logical(double Pixels) const;
  std::vector<TFigure> Flatten(const PathData& Path) const;
  // The object of one kind (pen, brush, font) in use.
  struct TSelection {
    int32_t Slot = -1;
    std::string Key;  // the parameters it was created from
    bool Selected = false;
  };
  // Selects the object that Function creates from Params: the one in use
  // when it was made from the same, else a new one, deleting the old.
  void Select(uint16_t Function, const TRecordBytes& Params, TSelection& In);
  uint16_t NewObject();

  int32_t FScale = 1;
  std::string FRecords;
  uint32_t FMaxRecordWords = 0;
  std::vector<bool> FSlots;
  TSelection FPen, FBrush, FFont;
  uint32_t FTextColor = 0;
  int32_t FFillMode = 0;
  bool FFinished = false;
  bool FFailed = false;
};

}  // namespace platform
