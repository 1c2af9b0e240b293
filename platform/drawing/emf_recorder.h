// The recorder of enhanced metafiles made of GDI records. Coordinates are
// recorded in sixteenths of a pixel under an anisotropic mapping, so that
// glyph outlines keep their shape; pens and brushes are created, selected
// and deleted as the paint changes; the clip is rebuilt from clip paths;
// shape calls become the format's shape records; pictures become
// device-independent bitmaps. A translucent fill blends one
// opaque pixel of its colour, at the colour's alpha, within its path.
#pragma once

#include "platform/drawing/emf_writer.h"
#include "platform/drawing/metafile_recorder.h"

namespace platform {

class TEmfRecorder : public TMetafileRecorder {
 public:
  TEmfRecorder(int32_t Width, int32_t Height);

  bool TranslucentFills() const override { return true; }
  bool TranslucentStrokes() const override { return false; }
  bool FillPath(const PathData& Path, GdipFillMode Fill, GdipARGB Color) override;
  bool StrokePath(const PathData& Path, const TRecordedPen& Pen) override;
  bool SetClip(const RegionData& Clip) override;
  bool DrawImage(cairo_surface_t* Pixels, const TPictureRect& Rect) override;
  bool TextOut(double X, double Y, const std::u16string& Text, const TFont& Font) override;
  bool RecordsShapes() const override { return true; }
  bool Shape(const TRecordedShape& S) override;
  std::string Finish() override;

 private:
  struct TPenKey {
    uint32_t Style = 0;
    uint32_t Width = 0;
    uint32_t Color = 0;
    std::vector<uint32_t> Dash;
    bool operator==(const TPenKey&) const = default;
  };

  bool Ok() const { return !FFinished && !FFailed; }
  void Add(uint32_t Type, const TRecordBytes& Payload);
  int32_t Logical(double Pixels) const;
  void AddPath(const PathData& Path);
  void AddPoints(uint32_t Type, uint32_t Type16, const std::vector<double>& XY);
  // Style and hatch as the brush record has them; solid at first.
  void SelectBrush(uint32_t Color, uint32_t Style = 0, uint32_t Hatch = 0);
  void SelectShapePen(const TPen& Pen);
  void SelectShapeBrush(const TBrush& Brush);
  void AddPolyPolygon(const TRecordedShape& S);
  void SelectPen(const TPenKey& Key);
  void SelectFont(const TFont& Font);
  void SetFillMode(GdipFillMode Fill);
  void AddClipSteps(const RegionData& Clip);
  void PathBounds(const PathData& Path, double Margin);
  void FillTranslucent(const PathData& Path, GdipARGB Color);

  TEmfWriter FWriter;
  bool FFinished = false;
  bool FFailed = false;
  uint32_t FBrush = 0;  // object slot of the selected brush, 0 when a stock one
  uint32_t FBrushColor = 0;
  uint32_t FBrushStyle = 0;
  uint32_t FBrushHatch = 0;
  uint32_t FPen = 0;
  TPenKey FPenKey;
  int32_t FFillMode = 0;
  int32_t FMiterLimit = 10;
  uint32_t FFont = 0;
  std::string FFontKey;
  uint32_t FTextColor = 0;
};

}  // namespace platform
