// TPDFImageDecoder: turns one PDF image (an image XObject or an inline image)
// into a bitmap with its mask for drawing, or into its "native" bytes for the
// page image list: JPEG bytes unchanged, fax data wrapped as TIFF, every other
// image as the BMP file of its decoded bitmap.
//
// One decoder serves one image: create, load once with its options (colour
// manager, events, decode mode, drawn size), then read its results. Text forms (colour-space names, filter
// lists, DecodeParms and Decode arrays) are kept as the object writer prints
// them; a Decode array counts as inverted when its text starts "[ 1 0".
//
// The decoder is the face of its parts: it loads the image and keeps its
// state; the samples part (image_samples.h) decodes raw samples and converts
// colours, the codecs part (image_codecs.h) decodes coded data, and the
// drawable part (image_drawable.h) makes the bitmap that is painted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/core/string_list.h"
#include "pdf/graphics/color_manager.h"
#include "pdf/graphics/color_spaces.h"
#include "pdf/images/drawable_rows.h"
#include "pdf/images/inline_image.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/color_transform_cache.h"

namespace pdf {

class TPDFStructure;

// The bytes of one entry of an Indexed lookup over Base, as the palette reads
// them; 0 for a base no palette is built for. DeviceN is the base's space
// when Base is "DeviceN".
size_t IndexedEntryBytes(const std::string& Base, const TPDFDeviceNColorSpace* DeviceN);

enum class TPDFImageDecodeMode { dmToBitmap, dmToNative };
// mtStencil: the image is a stencil painted in the fill colour; mtExplicit
// and mtSoft: MaskBitmap (white = shown); mtColorKey: MaskColor ranges.
enum class TPDFMaskType { mtNone, mtStencil, mtExplicit, mtSoft, mtColorKey };
// What ImageStream holds; also the item type of the page image list.
enum class TPDFImageListItemType { nitUnknown, nitJPEG, nitBMP, nitTIFF, nitPNG };

// Whether a Decode array's text starts with "[ 1 0".
bool DecodeInverted(std::string_view Decode);

// What the caller decides before an image is loaded.
struct TPDFImageDecodeOptions {
  TPDFImageDecodeMode DecodeMode = TPDFImageDecodeMode::dmToBitmap;
  // Resolves indirect references; unset, each reference's own lookup.
  TPDFFindObjectEvent OnFindObject;
  // Called with (stream, reference) before and after the decoder reads a
  // stream it reached through a reference.
  TPDFCryptStreamEvent OnDecrypt;
  TPDFCryptStreamEvent OnEncrypt;
  // The colour conversions (not owned); null keeps the decoder's own.
  TPDFColorManager* ColorManager = nullptr;
  // The profiles of the page, shared by its decoders; null takes each
  // image's transform from the process's own without the page's bound.
  platform::ColorProfileCache* ColorProfiles = nullptr;
  // The run's stop request: a long decoding ends early once it is made.
  std::stop_token Stop;
  // The device pixels the image's sides cover: an opaque image of samples
  // with at least twice as many is decoded smaller, each pixel the average
  // of a block (as DrawableBitmap makes it), so that its bitmap follows the
  // size it is shown at. 0 keeps the full size.
  double DrawnWidth = 0.0;
  double DrawnHeight = 0.0;
  // A JPEG photograph in plain RGB is decoded as 32 bits with every alpha
  // 255, which a drawing that takes images as they are (SharedOpaqueBitmap)
  // shares with the decoder: a page-sized picture is then held once.
  bool OpaqueFourBytes = false;
  // With OpaqueFourBytes, for a drawing in bands: such a photograph of a
  // megapixel or more, drawn no smaller than its pixels, keeps its JPEG
  // bytes in place of a bitmap (PhotoRows), and the drawing decodes the rows
  // each band shows: a page-sized picture is never held whole.
  bool PhotoRows = false;
  // The decoded bitmap is kept as it is rather than packed as PNG (see
  // Bitmap): for a drawing, which would only unpack the PNG again.
  bool KeepBitmapForDrawing = false;
};

class TPDFImageDecoder {
 public:
  TPDFImageDecoder();
  ~TPDFImageDecoder();
  TPDFImageDecoder(const TPDFImageDecoder&) = delete;
  TPDFImageDecoder& operator=(const TPDFImageDecoder&) = delete;

  // The options' OnFindObject when set, else the reference's own lookup.
  TPDFObject* FindObject(TPDFIndRef* IndRef) const;

  // Loads an image XObject: dictionary, colour space, masks, filters and the
  // decode path. Failures leave LoadException set (or the image invalid);
  // nothing is thrown.
  void LoadFromPDFStream(TPDFStream* Source, const TPDFImageDecodeOptions& Options = {});
  // Loads a parsed inline image; ParentStructure (may be null) resolves
  // references met by the filter parameters.
  void LoadFromInlineImage(const TPDFInlineImage& Img, TPDFStructure* ParentStructure,
                           const TPDFImageDecodeOptions& Options = {});

  // ImageStream's bytes when there are any, else ImageData.
  std::string NativeImageData() const;
  // The same bytes, made once for the decoder: an image shown many times
  // from one decoder is not made into its file again for each showing.
  std::shared_ptr<const std::string> SharedNativeImageData() const;
  // Bitmap as a BMP file; empty without a bitmap.
  std::string ImageData() const;
  std::string BitmapAsString() const { return ImageData(); }
  // The colour of the bitmap's centre pixel, (Width / 2, Height / 2) when
  // it has the declared size; 0 without a bitmap.
  platform::TColor GetCenterColor() const;
  // Bytes held: ImageStream's size, else the larger of the sample data's and
  // the bitmap's; the renderer's cache counts them.
  int64_t ImageDataSize() const;

  // The decoded image ready to be painted: a 32-bit bitmap whose alpha comes
  // from the mask (scaled to the larger of image and mask), a colour key, or
  // for a stencil the paint pixels in FillColor on transparency. False when
  // the image is not valid or nothing drawable was decoded. DrawnWidth and
  // DrawnHeight, the device pixels the image's sides cover, let an image
  // with many more pixels than that come out smaller, each pixel the
  // average of a block, never below the drawn size; 0 keeps the full size.
  bool DrawableBitmap(platform::TColor FillColor, platform::Bitmap& Out, double DrawnWidth = 0,
                      double DrawnHeight = 0) const;
  // The same pixels handed to Sink row by row, top row first.
  bool DrawableRows(platform::TColor FillColor, TPDFDrawableRowSink& Sink, double DrawnWidth = 0,
                    double DrawnHeight = 0) const;
  // The decoded image without its mask: Bitmap, else the encoded form
  // (JPEG, PNG, BMP or TIFF bytes) decoded into Decoded; null when neither
  // serves.
  const platform::Bitmap* SourceBitmap(platform::Bitmap& Decoded) const;
  // The decoded bitmap itself when it is what DrawableBitmap would make of
  // it at the drawn size (32 bits, all opaque, no mask, key or stencil, no
  // reduction), for the drawing to share in place of a copy; else null.
  std::shared_ptr<const platform::Bitmap> SharedOpaqueBitmap(double DrawnWidth, double DrawnHeight) const;
  // The JPEG bytes of a photograph left to be decoded by rows (the option
  // PhotoRows), when its rows are what SharedOpaqueBitmap would share at the
  // drawn size (OpenDCTRows reads them); else null.
  const std::string* PhotoRows(double DrawnWidth, double DrawnHeight) const;

  // Results of the load.
  bool ValidImage() const { return FValidImage; }
  bool LoadException() const { return FLoadException; }
  // The data failed part-way: the image holds what was decoded before the
  // damage, is drawn, and is reported as an error.
  bool DamagedData() const { return FDamagedData; }
  // The image XObject loaded; null for an inline image.
  const TPDFStream* Source() const { return FSource; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  const std::string& ColorSpace() const { return FColorSpace; }
  int32_t BitsPerComponent() const { return FBitsPerComponent; }
  const std::string& IndexedBaseColorSpace() const { return FIndexedBaseColorSpace; }
  int32_t IndexedHival() const { return FIndexedHival; }
  const std::string& IndexedData() const { return FIndexedData; }
  // Null after the conversion to PNG (dmToBitmap mode without mask, unless
  // the bitmap is kept for drawing).
  const platform::Bitmap* Bitmap() const { return FBitmap.get(); }
  TPDFMaskType MaskType() const { return FMaskType; }
  const platform::Bitmap* MaskBitmap() const { return FMaskBitmap.get(); }
  const std::vector<double>& MaskColor() const { return FMaskColor; }
  TPDFImageListItemType NativeType() const { return FNativeType; }
  // Encoded form (JPEG, TIFF or PNG bytes); absent when the bitmap is the image.
  const std::optional<std::string>& ImageStream() const { return FImageStream; }
  // The blocks the bitmap was decoded in: 1 x 1 for the full size.
  int32_t ReductionX() const { return FReductionX; }
  int32_t ReductionY() const { return FReductionY; }

 private:
  // The parts that decode and draw the image work on its state.
  friend class TPDFImageSamples;
  friend class TPDFImageCodecs;
  friend class TPDFImageDrawable;

  void UseOptions(const TPDFImageDecodeOptions& Options);
  TPDFObject* Resolve(TPDFObject* Obj) const;
  void LoadImageDict();
  void LoadMask(TPDFDictionary* Dict, const std::string& Key, TPDFMaskType Type);
  void LoadMatte(TPDFDictionary* MaskDict);
  void LoadColorSpace(TPDFObject* Value, std::string& Name, int32_t Depth = 0);
  void LoadIndexed(TPDFArray* Array, int32_t Depth);
  void LoadICCBased(TPDFArray* Array, std::string& Name);
  // The stream Value names, decoded, no more than MaxSize bytes of it.
  std::string StreamBytes(TPDFObject* Value, size_t MaxSize = SIZE_MAX);
  // Its first Used bytes, and a warning naming it What when it goes on.
  std::string UsedStreamBytes(TPDFObject* Value, size_t Used, std::string_view What);
  void ApplyFilters();
  // The bytes of samples the image declares, within what a stream may decode to.
  size_t DeclaredSampleBytes();
  void DecodeParmsToList(TPDFDictionary* Parms);

  TPDFImageDecodeOptions FOptions;
  std::unique_ptr<TPDFColorManager> FOwnColorManager;
  TPDFColorManager* FColorManager;
  TPDFStream* FSource = nullptr;
  TPDFStructure* FParentStructure = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::string FColorSpace;
  // Shared: a drawing may keep the decoded picture beyond the decoder.
  std::shared_ptr<platform::Bitmap> FBitmap;
  std::string FFilter;
  int32_t FBitsPerComponent = 0;
  std::string FIndexedBaseColorSpace;
  std::string FIndexedData;
  int32_t FIndexedHival = 0;
  std::string FImageData;
  // FImageData holds the samples still deflated: the samples part inflates
  // them as it reads their rows.
  bool FSamplesDeflated = false;
  std::string FDecodeParms;
  std::string FDecode;
  std::shared_ptr<platform::Bitmap> FMaskBitmap;
  std::string FMaskDecode;
  std::vector<double> FMaskColor;
  // The colour a soft mask's /Matte says the image was pre-blended with.
  std::optional<platform::TColor> FMatte;
  TPDFMaskType FMaskType = TPDFMaskType::mtNone;
  // This decoder reads the SMask or Mask image of another.
  bool FChildMask = false;
  TPDFImageListItemType FNativeType = TPDFImageListItemType::nitUnknown;
  int32_t FReductionX = 1;
  int32_t FReductionY = 1;
  std::optional<std::string> FImageStream;
  // What SharedNativeImageData made; none until asked for after a load.
  mutable std::shared_ptr<const std::string> FSharedNativeData;
  // The bitmap is 32 bits with every alpha 255 (see OpaqueFourBytes).
  bool FOpaqueFourBytes = false;
  // ImageStream holds a photograph's JPEG bytes, decoded by rows when drawn.
  bool FPhotoRows = false;
  std::string FICCProfile;
  std::unique_ptr<TPDFLabColorSpace> FLabColorSpace;
  std::unique_ptr<TPDFSeparationColorSpace> FSeparationColorSpace;
  std::unique_ptr<TPDFDeviceNColorSpace> FDeviceNColorSpace;
  bool FLoadException = false;
  bool FDamagedData = false;
  std::string FCodec;
  TPDFIndRef* FGlobalsRef = nullptr;
  TZadevOREStringList FParms;
  bool FValidImage = false;
};

}  // namespace pdf
