#include "pdf/render/image_list_sink.h"

#include "pdf/images/image_decoder.h"
#include "pdf/render/glyph_walk.h"
#include "pdf/render/listed_picture.h"

namespace pdf {

TPDFSinkNeeds TPDFImageListSink::Needs() const {
  TPDFSinkNeeds needs;
  needs.ImageXObjects = true;
  needs.NativeImages = true;
  return needs;
}

double TPDFImageListSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  return WalkGlyphs(Run, [&](double& X, double& Y, const std::string& Name) {
    if (Run.Type3 != nullptr) Run.RunGlyphProcedure(X, Y, Name);
  });
}

void TPDFImageListSink::DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) {
  // Images that did not decode have no data to hand out.
  if (FList == nullptr || !Decoder.ValidImage()) return;
  TPDFImageListItem item;
  const std::string& space = Decoder.FColorSpace;
  const int32_t bits = Decoder.FBitsPerComponent;
  item.ColorSpaceType = space == "DeviceGray" ? 1 : space == "DeviceRGB" ? 2 : space == "DeviceCMYK" ? 3 : -1;
  item.BitsPerPixel = space == "DeviceGray"   ? bits
                      : space == "DeviceRGB"  ? 3 * bits
                      : space == "DeviceCMYK" ? 4 * bits
                                              : -1;
  if (!PlacePictureAsShown(Decoder, Matrix, Fill, {FLeft, FBottom, FRight, FTop}, FTurn, item)) {
    item.ImageType = Decoder.FNativeType == TPDFImageListItemType::nitTIFF   ? TPDFImageListItemType::nitTIFF
                     : Decoder.FNativeType == TPDFImageListItemType::nitJPEG ? TPDFImageListItemType::nitJPEG
                                                                             : TPDFImageListItemType::nitBMP;
    item.ImageData = Decoder.NativeImageData();
    item.PixelWidth = Decoder.FWidth;
    item.PixelHeight = Decoder.FHeight;
    item.Corners = ImageCorners(Matrix);
  }
  FList->AddImage(item);
}

}  // namespace pdf
