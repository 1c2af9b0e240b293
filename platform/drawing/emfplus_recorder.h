// The recorder of EMF+ metafiles: EMF+ records carried in comment records of
// an enhanced metafile that holds nothing else (no GDI drawing besides them).
// Colours keep their alpha; paths, pens and pictures are defined as objects
// just before the record that uses them. Only graphics objects record EMF+,
// and they draw text as shapes: text records are refused.
#pragma once

#include "platform/drawing/emf_writer.h"
#include "platform/drawing/metafile_recorder.h"

namespace platform {

class TEmfPlusRecorder : public TMetafileRecorder {
 public:
  TEmfPlusRecorder(int32_t Width, int32_t Height);

  bool TranslucentFills() const override { return true; }
  bool TranslucentStrokes() const override { return true; }
  bool FillPath(const PathData& Path, GdipFillMode Fill, GdipARGB Color) override;
  bool StrokePath(const PathData& Path, const TRecordedPen& Pen) override;
  bool SetClip(const RegionData& Clip) override;
  bool DrawImage(cairo_surface_t* Pixels, const TPictureRect& Rect) override;
  bool TextOut(double X, double Y, const std::u16string& Text, const TFont& Font) override;
  std::string Finish() override;

 private:
  bool Ok() const { return !FFinished && !FFailed; }
  // Appends one EMF+ record to the comment being gathered.
  void Record(uint16_t Type, uint16_t Flags, const TRecordBytes& Data);
  // Writes the gathered records as one comment record.
  void Flush();
  // Defines Path as an object; its object id.
  uint8_t DefinePath(const PathData& Path);
  uint8_t NextId();
  // Defines an object of ObjectType from Data; its object id.
  uint8_t DefineObject(uint16_t ObjectType, const TRecordBytes& Data);
  void AddClipSteps(const RegionData& Clip);

  TEmfWriter FWriter;
  TRecordBytes FComment;
  bool FFinished = false;
  bool FFailed = false;
  uint8_t FNextId = 0;
};

}  // namespace platform
